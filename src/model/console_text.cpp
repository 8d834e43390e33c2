/*
 * Escapes text byte by byte, without regard to its encoding.
 */
#include "model/console_text.h"

namespace dialset {

std::string ConsoleText(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  // Unsigned, so 0xE9 stays 233 and indexes kHex with 14 and 9.
  for (const unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
      continue;
    }
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
  return out;
}

}  // namespace dialset
