#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace dialset::sim {

// One line for each piece of characters received or sent:
//   <monotonic seconds> <in|out|hang-up|unplugged|plugged> <characters>
// with backslash, CR, LF and other control characters written as \\, \r,
// \n and \xNN so that every line stays one line and trailing blanks survive.
class TraceLog {
 public:
  explicit TraceLog(const std::string& path);
  ~TraceLog();
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  void Write(double seconds, std::string_view what, std::string_view bytes);

  static std::string Escape(std::string_view bytes);
  static std::string Unescape(std::string_view text);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace dialset::sim
