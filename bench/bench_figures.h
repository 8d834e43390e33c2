#pragma once
// What the benchmark programs share: a few samples summed up as median and
// spread, and the rows of the table that bench/run_benchmarks.sh gathers.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace dialset::bench {

// Seconds on the steady clock, the clock dialsim's log keeps too.
inline double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Spread {
  double median = 0;
  double least = 0;
  double most = 0;
  size_t count = 0;
};

inline Spread SpreadOf(std::vector<double> samples) {
  if (samples.empty()) return {};
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  const double median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2.0;
  return {median, samples.front(), samples.back(), n};
}

// "0.98 % (0.91 to 1.30, 3 runs)": the median first, then the spread.
inline std::string Describe(const Spread& s, const char* unit, const char* what, int decimals) {
  char text[160];
  if (s.count == 1) {
    std::snprintf(text, sizeof text, "%.*f %s (1 %s)", decimals, s.median, unit, what);
  } else {
    std::snprintf(text, sizeof text, "%.*f %s (%.*f to %.*f, %zu %ss)", decimals, s.median, unit,
                  decimals, s.least, decimals, s.most, s.count, what);
  }
  return text;
}

// One row of the table: the script keeps the lines that begin with "| ".
inline void PrintRow(const std::string& figure, const std::string& measured,
                     const std::string& goal) {
  std::printf("| %s | %s | %s |\n", figure.c_str(), measured.c_str(), goal.c_str());
  std::fflush(stdout);
}

// The row of a silent wait: the share of a core it took, with its wake-ups a
// second and what else the caller adds. Returns the program's exit code: 1
// when no run completed.
inline int PrintIdleRow(const std::string& figure, const std::vector<double>& shares,
                        const std::vector<double>& wakeUps,
                        const std::string& goal = "under 1 % of a core",
                        const std::string& more = "") {
  if (shares.empty()) {
    PrintRow(figure, "no run completed", goal);
    return 1;
  }
  char wakes[64];
  std::snprintf(wakes, sizeof wakes, "; %.0f wake-ups a second", SpreadOf(wakeUps).median);
  PrintRow(figure, Describe(SpreadOf(shares), "% of a core", "run", 2) + wakes + more, goal);
  return 0;
}

inline double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The largest resident set this process has had, in megabytes.
inline double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

}  // namespace dialset::bench
