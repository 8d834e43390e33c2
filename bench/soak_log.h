#pragma once
// The soak run's log: one line for each event, stamped with the monotonic
// clock in seconds, the clock of dialsim's --log, so that a line here can be
// matched to the line's traffic there:
//   <seconds> <kind> <text>
// What the process writes to stderr (the serial port's error lines among
// it) is taken into the same log, each line stamped as the log takes it in,
// which on a loaded machine can be some milliseconds after it was written,
// and still passed on to the terminal.
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace dialset::bench {

double MonotonicSeconds();

class SoakLog {
 public:
  explicit SoakLog(const std::filesystem::path& file);
  ~SoakLog();
  SoakLog(const SoakLog&) = delete;
  SoakLog& operator=(const SoakLog&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  void Write(std::string_view kind, std::string_view text);

  // Sends this process's stderr through the log from now on.
  bool CaptureStderr();
  // Gives stderr back and takes in what is left of it. Whatever still holds
  // the captured stderr (a child process) must have ended first.
  void ReleaseStderr();

  // Waits until every stderr line written before this call is in the log,
  // then hands over the lines that begin with `prefix` taken in since the
  // last call.
  std::vector<std::string> TakeStderrLines(std::string_view prefix);

 private:
  void WriteLocked(double at, std::string_view kind, std::string_view text);
  void ReadStderr();

  std::FILE* file_ = nullptr;
  std::mutex mutex_;
  std::condition_variable seen_;
  int terminal_ = -1;  // the stderr the process was given
  int pipeIn_ = -1;    // where the reader takes stderr from
  std::thread reader_;
  std::vector<std::string> stderrLines_;
  long markersSent_ = 0;
  long markersSeen_ = 0;
};

}  // namespace dialset::bench
