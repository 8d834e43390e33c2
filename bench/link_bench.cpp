// Figures for the device link over a pseudo-terminal to dialsim, with the
// program's own QtHost and QtSerialLink:
//  1. the processor time the waiting process uses while it polls a silent
//     device for 10 s (a loop that spins would use a whole core);
//  2. the delay from dialsim's "!" to the PC's next byte, over many
//     downloads, as dialsim's own log times them.
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "link/protocol.h"
#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "support/dialsim_process.h"
#include "support/recording_screen.h"

namespace {

using namespace dialset;
namespace fs = std::filesystem;

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Bench {
  explicit Bench(const fs::path& folder) : folder(folder), link(folder) {
    ticker.setInterval(100);
    QObject::connect(&ticker, &QTimer::timeout, [this] { host.SetPollTick(); });
    ticker.start();
  }
  LinkContext Context() { return {link, host, screen, list}; }

  fs::path folder;
  QtSerialLink link;
  QtHost host;
  QTimer ticker;
  test::RecordingScreen screen;
  ParameterList list;
};

fs::path FreshFolder(const char* name) {
  const fs::path folder = fs::temp_directory_path() /
                          (std::string("dialset_bench_") + name + "_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

int IdleWait(double seconds) {
  const fs::path folder = FreshFolder("idle");
  test::DialsimProcess dialsim(DIALSIM_PATH, folder);
  std::string error;
  if (!dialsim.Start({"--fault", "silent"}, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Bench bench(folder);
  if (bench.link.Open(1) != OpenResult::Ok) {
    std::fprintf(stderr, "cannot open the simulated port\n");
    return 1;
  }
  LinkContext c = bench.Context();
  const double cpuBefore = ProcessorSeconds();
  const double start = bench.host.Now();
  const ReadyResult result = WaitForReady(c, seconds);
  const double elapsed = bench.host.Now() - start;
  const double cpu = ProcessorSeconds() - cpuBefore;
  bench.link.Close();
  const auto polls = dialsim.Received().size();
  dialsim.Stop();
  fs::remove_all(folder);

  std::printf("Waiting for a silent device (WaitForReady, %.0f s limit)\n", seconds);
  std::printf("  result                 %s after %.3f s, %zu polls\n",
              result == ReadyResult::TimedOut ? "TimedOut" : "unexpected", elapsed, polls);
  std::printf("  processor time         %.4f s = %.3f %% of one core (goal: under 1 %%)\n\n", cpu,
              100.0 * cpu / elapsed);
  return 0;
}

int MarkToNextByte(int downloads) {
  const fs::path folder = FreshFolder("latency");
  test::DialsimProcess dialsim(DIALSIM_PATH, folder);
  std::string error;
  if (!dialsim.Start({}, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Bench bench(folder);
  for (int n = 1; n <= kRecordCount; ++n) bench.list[n] = std::string(kRecordLength, 'A' + n);
  int completed = 0;
  for (int run = 0; run < downloads; ++run) {
    if (bench.link.Open(1) != OpenResult::Ok) break;
    LinkContext c = bench.Context();
    if (DownloadParameterList(c) == DownloadResult::Completed) ++completed;
  }
  const auto log = dialsim.Log();
  dialsim.Stop();
  fs::remove_all(folder);

  std::vector<double> delays;
  for (size_t i = 0; i + 1 < log.size(); ++i)
    if (log[i].what == "out" && log[i].bytes == "!" && log[i + 1].what == "in")
      delays.push_back((log[i + 1].at - log[i].at) * 1000.0);
  std::sort(delays.begin(), delays.end());
  std::printf("From the device's \"!\" to the PC's next byte (%d of %d downloads completed)\n",
              completed, downloads);
  if (delays.empty()) {
    std::printf("  no samples\n");
    return 1;
  }
  auto at = [&](double q) { return delays[static_cast<size_t>(q * (delays.size() - 1))]; };
  std::printf("  samples                %zu\n", delays.size());
  std::printf("  median                 %.3f ms (goal: under 2 ms)\n", at(0.5));
  std::printf("  90th percentile        %.3f ms\n", at(0.9));
  std::printf("  worst                  %.3f ms\n", delays.back());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const double idleSeconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int downloads = argc > 2 ? std::atoi(argv[2]) : 8;
  int failures = IdleWait(idleSeconds);
  failures += MarkToNextByte(downloads);
  return failures == 0 ? 0 : 1;
}
