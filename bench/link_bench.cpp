// Figures for the device link over a pseudo-terminal to dialsim, with the
// program's own QtHost and QtSerialLink, after one for the machine itself:
//  0. how late a 1 ms sleep wakes, the stalls of the machine beneath it all;
//  1. the processor time the waiting process uses while it polls a silent
//     device for 10 s (a loop that spins would use a whole core);
//  2. the delay from dialsim's "!" to the PC's next byte for the 24 records
//     of a download, over several downloads, as dialsim's own log times them.
// Usage: link_bench [idle seconds (10)] [downloads (8)] [idle runs (3)]
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "bench_figures.h"
#include "counting_host.h"
#include "link/protocol.h"
#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "support/dialsim_process.h"

namespace {

using namespace dialset;
using bench::PrintRow;
namespace fs = std::filesystem;

struct Bench {
  explicit Bench(const fs::path& folder) : folder(folder), link(folder) {
    ticker.setInterval(100);
    QObject::connect(&ticker, &QTimer::timeout, [this] { host.SetPollTick(); });
    ticker.start();
  }
  LinkContext Context() { return {link, host, list, observer}; }

  fs::path folder;
  QtSerialLink link;
  bench::CountingHost host;
  QTimer ticker;
  LinkObserver observer;  // the link alone is measured: nothing is shown
  ParameterList list;
};

fs::path FreshFolder(const char* name) {
  const fs::path folder = fs::temp_directory_path() /
                          (std::string("dialset_bench_") + name + "_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// The machine itself: how late a 1 ms sleep wakes. A shared or virtual
// machine that stalls now and then makes every delay here look worse; this
// tells how much of a worst case is the machine's.
void MachineStalls(double seconds) {
  std::vector<double> late;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    const auto before = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::chrono::duration<double, std::milli> slept =
        std::chrono::steady_clock::now() - before;
    late.push_back(slept.count() - 1.0);
  }
  const long over20 = std::count_if(late.begin(), late.end(), [](double ms) { return ms > 20; });
  const bench::Spread s = bench::SpreadOf(late);
  std::printf(
      "The machine: %zu sleeps of 1 ms woke %.3f ms late at the median, %.1f ms at worst, "
      "%ld times more than 20 ms\n\n",
      s.count, s.median, s.most, over20);
  char measured[96];
  std::snprintf(measured, sizeof measured,
                "median %.3f ms, worst %.1f ms; %ld over 20 ms in %.0f s", s.median, s.most, over20,
                seconds);
  PrintRow("the machine: how late a 1 ms sleep wakes (stalls no program can avoid)", measured,
           "(reference)");
}

struct IdleWait {
  double share = -1;  // of one core, in percent; negative when the run went wrong
  double wakeUpsPerSecond = 0;
};

IdleWait IdleWaitOnce(double seconds) {
  const fs::path folder = FreshFolder("idle");
  test::DialsimProcess dialsim(DIALSIM_PATH, folder);
  std::string error;
  if (!dialsim.Start({"--fault", "silent"}, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return {};
  }
  Bench bench(folder);
  if (bench.link.Open(1) != OpenResult::Ok) {
    std::fprintf(stderr, "cannot open the simulated port\n");
    return {};
  }
  LinkContext c = bench.Context();
  const double cpuBefore = bench::ProcessorSeconds();
  const double start = bench.host.Now();
  const ReadyResult result = WaitForReady(c, seconds);
  const double elapsed = bench.host.Now() - start;
  const double cpu = bench::ProcessorSeconds() - cpuBefore;
  bench.link.Close();
  const auto polls = dialsim.Received().size();
  dialsim.Stop();
  fs::remove_all(folder);

  const double share = 100.0 * cpu / elapsed;
  std::printf(
      "  silent wait: %s after %.3f s, %zu polls, %ld wake-ups, %.4f s of processor time = %.3f "
      "%%\n",
      result == ReadyResult::TimedOut ? "TimedOut" : "unexpected result", elapsed, polls,
      bench.host.wakeUps, cpu, share);
  if (result != ReadyResult::TimedOut) return {};
  return {share, bench.host.wakeUps / elapsed};
}

int IdleWaits(double seconds, int runs) {
  std::printf("Waiting for a silent device (WaitForReady, %.0f s limit), %d runs\n", seconds, runs);
  // The first wait of a process also pays for loading and first use of the
  // code it runs; that is start-up, not waiting.
  std::printf("  (warm-up, not counted)\n");
  IdleWaitOnce(1.0);
  std::vector<double> shares, wakeUps;
  for (int run = 0; run < runs; ++run) {
    const IdleWait wait = IdleWaitOnce(seconds);
    if (wait.share < 0) continue;
    shares.push_back(wait.share);
    wakeUps.push_back(wait.wakeUpsPerSecond);
  }
  std::printf("\n");
  char figure[96];
  std::snprintf(figure, sizeof figure,
                "processor time while waiting %.0f s on a silent device (link alone)", seconds);
  return bench::PrintIdleRow(figure, shares, wakeUps);
}

// The delays, in ms, from each "!" that asks for a record to the PC's next
// byte: one list per download, taken from dialsim's log.
std::vector<std::vector<double>> RecordMarkDelays(
    const std::vector<test::DialsimProcess::LogLine>& log) {
  std::vector<std::vector<double>> downloads;
  bool collecting = false;
  for (size_t i = 0; i + 1 < log.size(); ++i) {
    const auto& line = log[i];
    if (line.what == "in" && line.bytes.find('<') != std::string::npos) {
      downloads.emplace_back();
      collecting = true;
    } else if (collecting && line.what == "out" && line.bytes == "!" && log[i + 1].what == "in") {
      downloads.back().push_back((log[i + 1].at - line.at) * 1000.0);
      if (static_cast<int>(downloads.back().size()) == kRecordCount) collecting = false;
    }
  }
  return downloads;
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
    int sent = 0;
    if (DownloadParameterList(c, sent) == DownloadResult::Completed) ++completed;
  }
  const auto log = dialsim.Log();
  dialsim.Stop();
  fs::remove_all(folder);

  std::printf("From the device's \"!\" to the PC's next byte (%d of %d downloads completed)\n",
              completed, downloads);
  std::vector<double> medians, worsts;
  for (const auto& delays : RecordMarkDelays(log)) {
    if (static_cast<int>(delays.size()) != kRecordCount) continue;
    const bench::Spread s = bench::SpreadOf(delays);
    std::printf("  download: median %.3f ms, best %.3f ms, worst %.3f ms of %zu records\n",
                s.median, s.least, s.most, s.count);
    medians.push_back(s.median);
    worsts.push_back(s.most);
  }
  std::printf("\n");
  if (medians.empty()) {
    PrintRow("\"!\" to the PC's next byte, median of a download's 24", "no complete download",
             "median under 2 ms");
    return 1;
  }
  PrintRow("\"!\" to the PC's next byte, median of a download's 24",
           bench::Describe(bench::SpreadOf(medians), "ms", "download", 3), "median under 2 ms");
  PrintRow("\"!\" to the PC's next byte, worst of a download's 24",
           bench::Describe(bench::SpreadOf(worsts), "ms", "download", 3), "(none)");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const double idleSeconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int downloads = argc > 2 ? std::atoi(argv[2]) : 8;
  const int idleRuns = argc > 3 ? std::atoi(argv[3]) : 3;
  MachineStalls(10.0);
  int failures = IdleWaits(idleSeconds, idleRuns);
  failures += MarkToNextByte(downloads);
  return failures == 0 ? 0 : 1;
}
