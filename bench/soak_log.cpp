/*
 * Appends time-stamped lines to a file and, once capture is on, puts a pipe in place of the
 * process's stderr. A reader thread splits what comes through it into lines for the file, a list
 * in memory and the original stderr. Callers and reader share the file, the list and the marker
 * counts under one mutex. A caller that wants the lines so far sends a marker down the same pipe
 * and waits for the reader to meet it, which works because a pipe keeps its order.
 */
#include "soak_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

namespace dialset::bench {

namespace {
// A line the reader counts and leaves out of the log: everything written to
// stderr before it has been taken in.
constexpr std::string_view kMarker = "\x01soak-log-marker";
constexpr auto kMarkerPatience = std::chrono::seconds(2);
}  // namespace

double MonotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

SoakLog::SoakLog(const std::filesystem::path& file) : file_(std::fopen(file.c_str(), "w")) {}

SoakLog::~SoakLog() {
  ReleaseStderr();
  if (file_) std::fclose(file_);
}

void SoakLog::Write(std::string_view kind, std::string_view text) {
  std::lock_guard lock(mutex_);
  WriteLocked(MonotonicSeconds(), kind, text);
}

void SoakLog::WriteLocked(double at, std::string_view kind, std::string_view text) {
  if (!file_) return;
  std::fprintf(file_, "%.6f %.*s %.*s\n", at, static_cast<int>(kind.size()), kind.data(),
               static_cast<int>(text.size()), text.data());
  std::fflush(file_);
}

bool SoakLog::CaptureStderr() {
  int ends[2];
  // Child processes get the captured stderr, but neither end of the pipe.
  if (reader_.joinable() || pipe2(ends, O_CLOEXEC) != 0) return false;
  std::fflush(stderr);
  terminal_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  dup2(ends[1], STDERR_FILENO);
  // Leaves descriptor 2 as this process's only write end. With a second one open, ReleaseStderr
  // would wait in join for an end that never comes.
  close(ends[1]);
  // Set before the thread starts, because the reader uses it without the lock.
  pipeIn_ = ends[0];
  reader_ = std::thread([this] { ReadStderr(); });
  return true;
}

void SoakLog::ReleaseStderr() {
  if (!reader_.joinable()) return;
  std::fflush(stderr);
  // The last write end goes with this: the reader then finds the end.
  dup2(terminal_, STDERR_FILENO);
  // The reader still writes to terminal_ while it drains the pipe, so both descriptors stay open
  // until it has ended.
  reader_.join();
  close(terminal_);
  close(pipeIn_);
  terminal_ = pipeIn_ = -1;
}

void SoakLog::ReadStderr() {
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(pipeIn_, buffer, sizeof buffer);
    if (n <= 0) break;
    // Taken before the lock, so waiting for the mutex does not shift it. Lines completed by the
    // same read share this stamp.
    const double at = MonotonicSeconds();
    pending.append(buffer, static_cast<size_t>(n));
    std::lock_guard lock(mutex_);
    // After "ab\ncd" the line "ab" is handled and "cd" stays pending for the next read. The erase
    // also runs on continue.
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      const std::string line = pending.substr(0, end);
      if (line.starts_with(kMarker)) {
        ++markersSeen_;
        seen_.notify_all();
        continue;
      }
      WriteLocked(at, "stderr", line);
      stderrLines_.push_back(line);
      [[maybe_unused]] auto passed = write(terminal_, pending.data(), end + 1);
    }
  }
  if (!pending.empty()) {
    std::lock_guard lock(mutex_);
    WriteLocked(MonotonicSeconds(), "stderr", pending);
    stderrLines_.push_back(pending);
  }
}

std::vector<std::string> SoakLog::TakeStderrLines(std::string_view prefix) {
  std::unique_lock lock(mutex_);
  if (reader_.joinable()) {
    // Waiting for a number, not just a signal, keeps a late marker 1 from ending the wait for
    // marker 2.
    const long marker = ++markersSent_;
    const std::string line = std::string(kMarker) + "\n";
    std::fflush(stderr);
    [[maybe_unused]] auto sent = write(STDERR_FILENO, line.data(), line.size());
    seen_.wait_for(lock, kMarkerPatience, [&] { return markersSeen_ >= marker; });
  }
  std::vector<std::string> taken;
  for (const auto& line : stderrLines_)
    if (line.starts_with(prefix)) taken.push_back(line);
  // Lines without the prefix go too, so a later call with another prefix does not find them.
  stderrLines_.clear();
  return taken;
}

}  // namespace dialset::bench
