/*
 * Writes timestamped lines to a file that is emptied on opening, running the characters through an
 * escape that keeps a piece on one line and that a matching reverse turns back into the original
 * bytes.
 */
#include "trace_log.h"

#include <cstdlib>

namespace dialset::sim {

TraceLog::TraceLog(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}

TraceLog::~TraceLog() {
  if (file_) std::fclose(file_);
}

void TraceLog::Write(double seconds, std::string_view what, std::string_view bytes) {
  if (!file_) return;
  std::fprintf(file_, "%.6f %.*s %s\n", seconds, static_cast<int>(what.size()), what.data(),
               Escape(bytes).c_str());
  // Flushed after the line, so the log can be followed while the program runs and survives a kill.
  std::fflush(file_);
}

std::string TraceLog::Escape(std::string_view bytes) {
  std::string out;
  // Unsigned, so byte 0x80 compares as 128 and prints as \x80 instead of a sign-extended number.
  for (unsigned char c : bytes) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c < 32 || c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else
      out += static_cast<char>(c);
  }
  return out;
}

std::string TraceLog::Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char kind = text[++i];
    if (kind == 'r')
      out += '\r';
    else if (kind == 'n')
      out += '\n';
    else if (kind == 'x' && i + 2 < text.size()) {
      // Here i stands on the x and two more characters follow: \x1b gives byte 27, while a cut-off
      // \x1 falls through to the plain text x1.
      out +=
          static_cast<char>(std::strtol(std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16));
      i += 2;
    } else
      out += kind;
  }
  return out;
}

}  // namespace dialset::sim
