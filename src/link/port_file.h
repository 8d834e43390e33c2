#pragma once
#include <filesystem>
#include <optional>

namespace dialset {

// The file "CommPort" in the working folder keeps the chosen port number
// from one run to the next: one line, the number in decimal digits, CR LF.
inline const std::filesystem::path kPortFileName = "CommPort";

// The number the file holds; 0 when it is empty or holds no 16-bit whole
// number; nothing when the file does not exist.
std::optional<int> ReadPortFile(const std::filesystem::path& folder);

// Writes the number through a temporary file renamed over the old one, so a
// failed write never leaves a damaged file. Returns false on failure.
bool WritePortFile(const std::filesystem::path& folder, int port);

}  // namespace dialset
