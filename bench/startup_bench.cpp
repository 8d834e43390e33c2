// The time from starting the real dialset program to its first painted
// window, and the program's peak memory by then, beside the same for a bare
// Qt Widgets window of as many controls (bench/bare_window), started in turn
// with it: dialset, the bare window, dialset, ... so that a drift of the
// machine's speed moves both alike, and their ratio is taken pair by pair.
// Each run starts its program in a fresh working folder with
// DIALSET_FIRST_PAINT_PROBE set: the program then prints the monotonic clock
// once its window is first painted, and leaves.
// The window system is whatever QT_QPA_PLATFORM names (offscreen when unset);
// run under xvfb-run with QT_QPA_PLATFORM=xcb for an X display.
// With a HISTORY file (e.g. one that bench/history_gen wrote), each of
// dialset's folders holds it as its history of every unit.
// Usage: startup_bench DIALSET [runs (10)] [HISTORY]
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_figures.h"

namespace {

namespace fs = std::filesystem;
using dialset::bench::PrintRow;

constexpr int kGiveUpMilliseconds = 10000;

double MonotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Start {
  double secondsToFirstPaint = 0;
  double processorSeconds = 0;  // the program's own, user and system, by then
  double peakMegabytes = 0;
};

std::optional<Start> RunOnce(const char* program, const fs::path& folder, const fs::path& history) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  if (!history.empty()) {
    std::error_code linked;
    fs::create_hard_link(history, folder / "dialset-history.sqlite", linked);
    if (linked) fs::copy_file(history, folder / "dialset-history.sqlite");
  }
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  const double started = MonotonicSeconds();
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("DIALSET_FIRST_PAINT_PROBE", "1", 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string printed;
  const double giveUp = started + kGiveUpMilliseconds / 1000.0;
  for (;;) {
    const int left = static_cast<int>((giveUp - MonotonicSeconds()) * 1000.0);
    pollfd fd{out[0], POLLIN, 0};
    if (left <= 0 || poll(&fd, 1, left) <= 0) {
      std::fprintf(stderr, "%s showed no window within %d s\n", program,
                   kGiveUpMilliseconds / 1000);
      kill(child, SIGKILL);
      break;
    }
    char buffer[256];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    printed.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  fs::remove_all(folder);

  const auto at = printed.find("first-paint ");
  if (at == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s ended without its first-paint line (status %d)\n", program, status);
    return std::nullopt;
  }
  const double painted = std::atof(printed.c_str() + at + 12);
  const auto cpu = printed.find(" cpu ", at);
  const double processor = cpu == std::string::npos ? 0 : std::atof(printed.c_str() + cpu + 5);
  return Start{painted - started, processor, usage.ru_maxrss / 1024.0};
}

struct Samples {
  std::vector<double> milliseconds, processor, megabytes;
  void Add(const Start& start) {
    milliseconds.push_back(start.secondsToFirstPaint * 1000.0);
    processor.push_back(start.processorSeconds * 1000.0);
    megabytes.push_back(start.peakMegabytes);
  }
};

void PrintRun(const char* what, bool warmUp, const Start& start) {
  std::printf("  %s%s: %.1f ms, processor %.1f ms, peak %.1f MB\n", what,
              warmUp ? " (warm-up)" : "", start.secondsToFirstPaint * 1000.0,
              start.processorSeconds * 1000.0, start.peakMegabytes);
}

std::string Ratio(const std::vector<double>& ratios) {
  char text[160];
  const dialset::bench::Spread s = dialset::bench::SpreadOf(ratios);
  std::snprintf(text, sizeof text, "%.2f\u00d7 (%.2f to %.2f, %zu pairs)", s.median, s.least,
                s.most, s.count);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_bench DIALSET [runs] [HISTORY]\n");
    return 2;
  }
  // The programs start in folders of their own, so their paths must not be relative.
  const std::string absolute = fs::absolute(argv[1]).string();
  const char* program = absolute.c_str();
  const char* bare = BARE_WINDOW_PATH;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 10;
  const fs::path history = argc > 3 ? fs::absolute(argv[3]) : fs::path();
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string platform = getenv("QT_QPA_PLATFORM");
  const fs::path folder =
      fs::temp_directory_path() / ("dialset_bench_startup_" + std::to_string(getpid()));

  std::printf(
      "Start to first painted window, dialset and a bare window of as many controls in turn, on "
      "the %s platform (%d pairs after one to warm the caches)\n",
      platform.c_str(), runs);
  Samples dialset, yardstick;
  std::vector<double> ratios, processorRatios;
  for (int run = 0; run <= runs; ++run) {
    const bool warmUp = run == 0;
    const auto start = RunOnce(program, folder, history);
    if (start) PrintRun("dialset", warmUp, *start);
    const auto bareStart = RunOnce(bare, folder, fs::path());
    if (bareStart) PrintRun("bare window", warmUp, *bareStart);
    if (warmUp) continue;
    if (start) dialset.Add(*start);
    if (bareStart) yardstick.Add(*bareStart);
    if (start && bareStart) {
      ratios.push_back(start->secondsToFirstPaint / bareStart->secondsToFirstPaint);
      if (bareStart->processorSeconds > 0)
        processorRatios.push_back(start->processorSeconds / bareStart->processorSeconds);
    }
  }
  std::printf("\n");
  const std::string on =
      " (" + platform +
      (history.empty() ? std::string() : ", with " + history.filename().string()) + ")";
  using dialset::bench::Describe;
  using dialset::bench::SpreadOf;
  if (dialset.milliseconds.empty()) {
    PrintRow("start to first shown window" + on, "no run completed", "under 300 ms");
    return 1;
  }
  PrintRow("start to first shown window" + on,
           Describe(SpreadOf(dialset.milliseconds), "ms", "run", 1), "under 300 ms");
  // Less moved by other programs' load than the time on the clock.
  PrintRow("processor time to the first shown window" + on,
           Describe(SpreadOf(dialset.processor), "ms", "run", 1), "");
  PrintRow("peak memory at the first shown window" + on + " (max RSS)",
           Describe(SpreadOf(dialset.megabytes), "MB", "run", 1), "under 80 MB");
  if (ratios.empty()) {
    PrintRow("a bare window of as many controls, start to first shown window (" + platform + ")",
             "no run completed", "");
    return 1;
  }
  PrintRow("a bare window of as many controls, start to first shown window (" + platform + ")",
           Describe(SpreadOf(yardstick.milliseconds), "ms", "run", 1) + ", processor " +
               Describe(SpreadOf(yardstick.processor), "ms", "run", 1),
           "");
  PrintRow("dialset's start over the bare window's, run in turn" + on,
           Ratio(ratios) + "; processor time " + Ratio(processorRatios), "within 1.5\u00d7");
  return 0;
}
