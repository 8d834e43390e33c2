#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>

namespace dialset {

// The file "CommPort" in the working folder keeps the chosen port number
// from one run to the next: one line, the number in decimal digits, CR LF.
inline const std::filesystem::path kPortFileName = "CommPort";

// The file holds a few bytes; more is no port setting and is not read.
constexpr std::size_t kLargestPortFile = 256;

// The number the file holds; 0 when it is empty or holds no 16-bit whole
// number, and when it is no small regular file (a link or a FIFO is never
// followed or opened); nothing when the file does not exist.
std::optional<int> ReadPortFile(const std::filesystem::path& folder);

// Writes the number into a fresh file renamed over the old entry, so a failed
// write never leaves a damaged file and nothing is written through a link.
// Returns false on failure.
bool WritePortFile(const std::filesystem::path& folder, int port);

}  // namespace dialset
