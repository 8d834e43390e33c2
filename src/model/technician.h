#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dialset {

// Who did the work and on which PC: kept with every history event and printed
// on every report. The technician's name is asked once and kept in the
// working folder, in a file another program could have written.
inline constexpr const char* kTechnicianFileName = "Technician";
inline constexpr std::size_t kTechnicianNameLongest = 40;  // characters

// Why `name` cannot be a technician's name (empty, not UTF-8, a control
// character, longer than kTechnicianNameLongest characters, blanks around
// it); empty when it can.
std::string TechnicianNameProblem(std::string_view name);

// The name kept in `folder`'s file; empty when there is none or what stands
// there is no plain file or no name.
std::string ReadTechnicianName(const std::filesystem::path& folder);

// Keeps `name` in `folder`'s file. Returns why it could not.
std::optional<std::string> KeepTechnicianName(const std::filesystem::path& folder,
                                              std::string_view name);

// This PC's name: printable ASCII, at most 64 characters; "unknown PC" when
// the system gives none.
std::string PcName();

}  // namespace dialset
