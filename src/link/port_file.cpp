#include "port_file.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

#include "model/plain_file.h"

namespace dialset {

std::optional<int> ReadPortFile(const std::filesystem::path& folder) {
  // Anything but a small regular file (a FIFO, a link to a device, a huge
  // file) is passed over as holding no number; only a missing file is
  // missing, and only that one is created afresh.
  const PlainFileRead file = ReadPlainFile(folder / kPortFileName, kLargestPortFile);
  if (file.state == PlainFileState::Missing) return std::nullopt;
  if (file.state != PlainFileState::Read) return 0;
  std::string line = file.bytes.substr(0, file.bytes.find('\n'));
  // The number ends at the line end or a comma; blanks around it do not count.
  line = line.substr(0, line.find_first_of(",\r"));
  const auto first = line.find_first_not_of(" \t");
  const auto last = line.find_last_not_of(" \t");
  if (first == std::string::npos) return 0;
  const std::string text = line.substr(first, last - first + 1);
  int value = 0;
  const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  if (value < std::numeric_limits<short>::min() || value > std::numeric_limits<short>::max())
    return 0;
  return value;
}

bool WritePortFile(const std::filesystem::path& folder, int port) {
  return !ReplacePlainFile(folder / kPortFileName, std::to_string(port) + "\r\n").has_value();
}

}  // namespace dialset
