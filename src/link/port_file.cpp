#include "port_file.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>

namespace dialset {

std::optional<int> ReadPortFile(const std::filesystem::path& folder) {
  std::ifstream in(folder / kPortFileName, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);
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
  const auto target = folder / kPortFileName;
  auto temporary = target;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << port << "\r\n";
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace dialset
