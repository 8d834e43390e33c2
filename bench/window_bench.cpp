// Figures for the whole program as a technician meets it: the real window
// (offscreen unless QT_QPA_PLATFORM says otherwise), the real serial link over
// a pseudo-terminal, dialsim as the unit.
//  1. STORE into Device with its read-back and Verify against a unit that lets
//     every character take its 9600-baud time (dialsim --baud-pace), beside
//     the time the line itself needs: the characters both ways, the unit's
//     own pauses and the fixed second after the last record;
//  2. the processor time of READ from Device on a silent unit, window and
//     indicators included, over its 10 s wait;
//  3. the processor time of the window shown with no command, 10 s a run;
//  4. the peak memory of this process, which runs the same window and link.
// Beside each processor time, one more run counts the pixels the window
// painted and prints in its log the widgets that painted the most.
// Usage: window_bench [store cycles (5)] [silent reads (2)] [idle runs (2)]
//   a count of 0 leaves that figure out.
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "bench_figures.h"
#include "bench_program.h"
#include "device_model.h"
#include "link/port_file.h"
#include "paint_count.h"
#include "store_line.h"
#include "support/dialsim_process.h"

namespace {

using namespace dialset;
using namespace dialset::bench;
namespace fs = std::filesystem;

fs::path FreshFolder(const char* name) {
  const fs::path folder = fs::temp_directory_path() /
                          (std::string("dialset_bench_") + name + "_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  WritePortFile(folder, 1);
  return folder;
}

int StoreCycles(int cycles) {
  const sim::DeviceOptions unit;  // the pauses dialsim keeps when not told otherwise
  const fs::path folder = FreshFolder("store");
  test::DialsimProcess dialsim(DIALSIM_PATH, folder);
  if (!StartPacedDialsim(dialsim, unit)) return 1;
  const StoreTraffic expected = ExpectedStoreTraffic();
  const double wire = WireSeconds(expected, unit);
  const double lineTime = wire + kPauseAfterLastRecord;
  std::printf(
      "STORE into Device with read-back and Verify, dialsim --baud-pace (%d cycles)\n"
      "  on the line: %d characters from the PC and %d from the unit at %.4f ms each = %.3f s,\n"
      "  %d answer pauses of %.0f ms and %d pauses of %.0f ms = %.3f s; with the fixed %.0f s\n"
      "  after the last record: %.3f s\n",
      cycles, expected.pcCharacters, expected.unitCharacters, kCharacterSeconds * 1000.0,
      (expected.pcCharacters + expected.unitCharacters) * kCharacterSeconds, expected.answerPauses,
      unit.answerSeconds * 1000.0, expected.gapPauses, unit.gapSeconds * 1000.0,
      expected.answerPauses * unit.answerSeconds + expected.gapPauses * unit.gapSeconds,
      kPauseAfterLastRecord, lineTime);

  std::vector<double> durations, pcTurns, unitTurns, punctual;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    Program program(folder);
    // Something new for the unit every time, so each cycle really stores.
    program.SetGreenText("TxtNewRoomNr", QString::number(100 + cycle));
    program.SetGreenText("TxtRedButtNewPhNr1", "0044123456");
    program.SetGreenText("TxtNewFacilityName", "Bench");
    const double logStart = program.host.Now();
    const double seconds = program.Click("CmdStoreNextValues");
    const double logEnd = program.host.Now();

    const Turns turns = TurnsOf(dialsim.Log(), logStart, logEnd);
    const bool verified =
        program.shown.size() == 2 &&
        program.shown[0].prompt == "  STORE in DEVICE !  Device Soft Version Is Correct !  " &&
        program.shown[1].prompt == "  VERIFY SUCEEDED !  " && program.shown[1].title == "Verify";
    std::printf(
        "  cycle %d: %.3f s = %.3f of the line's time, %s; %zu characters from the PC, %zu "
        "from the unit;\n    the PC's turns %.3f s (the fixed pause included), the unit's "
        "%.3f s\n",
        cycle + 1, seconds, seconds / lineTime, verified ? "verified" : "NOT verified",
        turns.pcCharacters, turns.unitCharacters, turns.pcSeconds, turns.unitSeconds);
    PrintLongTurns(turns);
    for (const auto& s : program.shown)
      if (!verified) std::printf("    shown: \"%s\" | \"%s\"\n", s.title.c_str(), s.prompt.c_str());
    if (verified) {
      durations.push_back(seconds);
      pcTurns.push_back(turns.pcSeconds - kPauseAfterLastRecord);
      unitTurns.push_back(turns.unitSeconds);
      // The unit's turns beyond the line's time are dialsim waking late.
      punctual.push_back(seconds - (turns.unitSeconds - wire));
    }
  }
  dialsim.Stop();
  fs::remove_all(folder);
  std::printf("\n");

  const std::string figure =
      "store cycle at 9600 baud (STORE, read-back, Verify; real window and link)";
  char line[96];
  std::snprintf(line, sizeof line, "%.3f s on the line + %.0f s pause = %.3f s", wire,
                kPauseAfterLastRecord, lineTime);
  PrintRow("store cycle: what the line needs (characters both ways, unit's pauses, 1 s pause)",
           line, "(reference)");
  if (durations.empty()) {
    PrintRow(figure, "no cycle verified", "within 5 % of the line's time");
    return 1;
  }
  const bench::Spread s = bench::SpreadOf(durations);
  char detail[160];
  const int failed = cycles - static_cast<int>(durations.size());
  std::snprintf(detail, sizeof detail, "; %+.1f %% over the line's time%s",
                100.0 * (s.median / lineTime - 1),
                failed == 0 ? "" : ("; " + std::to_string(failed) + " more not verified").c_str());
  PrintRow(figure, bench::Describe(s, "s", "cycle", 3) + detail, "within 5 % of the line's time");
  const bench::Spread late = bench::SpreadOf(unitTurns);
  std::snprintf(detail, sizeof detail, "%.3f s (the line's time %.3f s)", late.median, wire);
  PrintRow("store cycle: the unit's turns, median (the simulator's lateness on top of the line)",
           detail, "(reference)");
  const bench::Spread p = bench::SpreadOf(punctual);
  std::snprintf(detail, sizeof detail, "; %+.1f %% over the line's time; the PC's own turns %.3f s",
                100.0 * (p.median / lineTime - 1), bench::SpreadOf(pcTurns).median);
  PrintRow("store cycle less the simulator's lateness (as with a punctual unit)",
           bench::Describe(p, "s", "cycle", 3) + detail, "within 5 % of the line's time");
  return 0;
}

// The processor time of some runs, and apart from them what one more run
// painted: counting the paints costs time of its own.
struct WindowCost {
  std::vector<double> shares, wakeUps;
  double pixelsPerSecond = -1;

  // Keeps a run's processor time, or tells what the counted run painted.
  void Add(const std::optional<bench::PaintCount>& painted, double seconds, double share,
           double wakeUpsPerSecond) {
    if (!painted) {
      shares.push_back(share);
      wakeUps.push_back(wakeUpsPerSecond);
      return;
    }
    pixelsPerSecond = painted->pixels / seconds;
    std::printf("  counted: %.0f paints and %.0f pixels painted a second, most by\n",
                painted->events / seconds, pixelsPerSecond);
    painted->PrintLargest("    ", 6);
  }
  int PrintRow(const std::string& figure, const std::string& goal) const {
    char painted[80] = "";
    if (pixelsPerSecond >= 0)
      std::snprintf(painted, sizeof painted, "; %.0f pixels painted a second", pixelsPerSecond);
    return bench::PrintIdleRow(figure, shares, wakeUps, goal, painted);
  }
};

int SilentReads(int runs) {
  const fs::path folder = FreshFolder("silent");
  test::DialsimProcess dialsim(DIALSIM_PATH, folder);
  std::string error;
  if (!dialsim.Start({"--fault", "silent"}, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("READ from Device on a silent unit, the real window (%d runs and one counted)\n",
              runs);
  WindowCost cost;
  for (int run = 0; run <= runs; ++run) {
    Program program(folder);
    std::optional<bench::PaintCount> painted;
    if (run == runs) painted.emplace();
    const double cpuBefore = bench::ProcessorSeconds();
    const long wakeUpsBefore = program.host.wakeUps;
    const double seconds = program.Click("CmdReadDevice");
    const double share = 100.0 * (bench::ProcessorSeconds() - cpuBefore) / seconds;
    const double wakeUpsPerSecond = (program.host.wakeUps - wakeUpsBefore) / seconds;
    const bool timedOut =
        program.shown.size() == 1 &&
        program.shown[0].prompt == "  TIMEOUT! Check Serial Connection! (Device Soft Version)    ";
    std::printf("  read: %.3f s, %.0f wake-ups a second, %.3f %% of a core; %s\n", seconds,
                wakeUpsPerSecond, share,
                timedOut ? "ended with the time-out message" : "UNEXPECTED END");
    if (timedOut) cost.Add(painted, seconds, share, wakeUpsPerSecond);
  }
  dialsim.Stop();
  fs::remove_all(folder);
  std::printf("\n");
  return cost.PrintRow(
      "processor time while READ waits 10 s on a silent device (whole program, indicators running)",
      "under 0.5 % of a core");
}

// The window shown and left alone: no command runs, only its 100 ms tick.
int IdleWindow(int runs, double seconds) {
  const fs::path folder = FreshFolder("idle");
  std::printf("The window shown, no command (%d runs of %.0f s and one counted)\n", runs, seconds);
  WindowCost cost;
  for (int run = 0; run <= runs; ++run) {
    Program program(folder);
    std::optional<bench::PaintCount> painted;
    if (run == runs) painted.emplace();
    long wakeUps = 0;
    const QMetaObject::Connection counting = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakeUps; });
    const double cpuBefore = bench::ProcessorSeconds();
    const double start = program.host.Now();
    // The program's own event loop, as QApplication::exec runs it.
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = program.host.Now() - start;
    const double share = 100.0 * (bench::ProcessorSeconds() - cpuBefore) / elapsed;
    QObject::disconnect(counting);
    std::printf("  idle: %.3f s, %.0f wake-ups a second, %.3f %% of a core\n", elapsed,
                wakeUps / elapsed, share);
    cost.Add(painted, elapsed, share, wakeUps / elapsed);
  }
  fs::remove_all(folder);
  std::printf("\n");
  return cost.PrintRow(
      "processor time of the window shown with no command (whole program, its 100 ms tick)",
      "under 0.2 % of a core");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 5;
  const int silentReads = argc > 2 ? std::atoi(argv[2]) : 2;
  const int idleRuns = argc > 3 ? std::atoi(argv[3]) : 2;
  int failures = cycles > 0 ? StoreCycles(cycles) : 0;
  if (silentReads > 0) failures += SilentReads(silentReads);
  if (idleRuns > 0) failures += IdleWindow(idleRuns, 10.0);
  char peak[64];
  std::snprintf(peak, sizeof peak, "%.1f MB", bench::PeakMegabytes());
  PrintRow("peak memory of the window, link and commands after these runs (max RSS)", peak,
           "under 80 MB");
  return failures == 0 ? 0 : 1;
}
