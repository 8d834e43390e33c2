// dialset-cli store --plan --each-unit over ten units that let every
// character take its 9600-baud time (dialsim --baud-pace), swapped behind an
// adapter that stays plugged in (dialsim's SIGUSR1 pulls a unit, SIGUSR2
// plugs in the next, as a technician carries the laptop from room to room).
// Each unit's wall time runs from pulling the unit before it to its own
// line. It is two parts: the swap, from the pull until the program has
// noticed the new unit (it asks for its records), and the unit's work, from
// there to its line, which is set beside the time the line needs for the
// look that tells the unit apart and the store with read-back and Verify.
// The swap itself is the time unplugged, the wait for the next poll, and how
// soon after the unit's first answer the program notices it.
// Usage: plan_bench DIALSET_CLI [units (10)] [unplugged seconds (0.5)]
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "bench_figures.h"
#include "model/defaults.h"
#include "palettes/palette_record.h"
#include "store_line.h"

namespace {

using namespace dialset;
using namespace dialset::bench;
namespace fs = std::filesystem;

// The look that tells a unit apart: a poll and the upload of its records.
StoreTraffic LookTraffic() {
  StoreTraffic t;
  t.pcCharacters = 1 /* ? */ + 1 /* > */;
  t.unitCharacters = 1 /* ! */ + (kRecordCount + 1) * kRecordLength;
  t.answerPauses = 1;
  t.gapPauses = kRecordCount + 1;
  return t;
}

// The time of the first line `what` in the log from `after` on, holding
// `byte` when it is given; -1 when none.
double First(const std::vector<test::DialsimProcess::LogLine>& log, const char* what, double after,
             char byte = 0) {
  for (const auto& line : log)
    if (line.what == what && line.at >= after &&
        (byte == 0 || line.bytes.find(byte) != std::string::npos))
      return line.at;
  return -1;
}
int Run(const QString& cli, int units, double unplugged) {
  const sim::DeviceOptions unit;  // the pauses dialsim keeps when not told otherwise
  const fs::path folder =
      fs::temp_directory_path() / ("dialset_bench_plan_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);

  UnitConfiguration t = GreenAreaDefaults({2019, 3, 4});
  t.Source(CallSource::CallButt).PhNr1 = "0044123456";
  t.FacilityName = "Bench";
  std::ofstream(folder / "palette_3", std::ios::binary) << FormatPaletteRecord(t);
  {
    std::ofstream plan(folder / "ward.csv", std::ios::binary);
    // Every unit comes with the same records: the serial numbers are the plan's.
    plan << "RoomNr,SerialNr\r\n";
    for (int r = 1; r <= units; ++r) plan << 100 + r << ",SN-" << 100 + r << "\r\n";
  }

  const double lineTime = WireSeconds(LookTraffic(), unit) +
                          WireSeconds(ExpectedStoreTraffic(), unit) + kPauseAfterLastRecord;
  // The poll that finds the unit ends the swap; the line's time from the
  // request for its records on is the unit's work.
  const double pollSeconds = 2 * kCharacterSeconds + unit.answerSeconds;
  const double workLineTime = lineTime - pollSeconds;
  std::printf(
      "dialset-cli store --plan over %d units against dialsim --baud-pace, %.1f s unplugged "
      "between units; the line needs %.3f s a unit (look and store), %.3f s of it after the "
      "poll that finds the unit\n",
      units, unplugged, lineTime, workLineTime);

  test::DialsimProcess dialsim(DIALSIM_PATH, folder);
  if (!StartPacedDialsim(dialsim, unit)) return 1;
  const pid_t unitPid = static_cast<pid_t>(dialsim.ProcessId());
  QProcess program;
  program.setWorkingDirectory(QString::fromStdString(folder.string()));
  std::string printed;
  size_t linesSeen = 0;
  // Samples of the units after the first, whose wall time starts at a pull.
  std::vector<double> excess, swaps, pluggedToLine, pluggedExcess, answerExcess, answered, noticed,
      started;
  bool ok = true;
  double pulled = -1;
  for (int u = 1; u <= units && ok; ++u) {
    if (u > 1) ::kill(unitPid, SIGUSR2);
    const double plugged = Now();
    if (u == 1)
      program.start(cli, {"store", "--port", "COM1", "--plan", "ward.csv", "--template",
                          "palette_3", "--each-unit"});
    // Up to this unit's line.
    double lineAt = -1;
    while (lineAt < 0) {
      if (!program.waitForReadyRead(120000) && program.state() == QProcess::NotRunning) break;
      printed += program.readAllStandardOutput().toStdString();
      size_t lines = 0;
      for (const char c : printed) lines += c == '\n';
      if (lines > linesSeen) {
        linesSeen = lines;
        lineAt = Now();
      }
    }
    if (lineAt < 0) {
      std::printf("  unit %d: no line; the program ended\n", u);
      ok = false;
      break;
    }
    const auto log = dialsim.Log();
    const double firstAnswer = First(log, "out", plugged);
    const double asked = First(log, "in", firstAnswer, '>');
    const double storing = First(log, "in", firstAnswer, '<');
    const std::string line = printed.substr(0, printed.size() - 1);
    const std::string last =
        line.substr(line.rfind('\n') == std::string::npos ? 0 : line.rfind('\n') + 1);
    if (last.find("\tverified\t") == std::string::npos) ok = false;
    const double work = lineAt - asked;
    if (u == 1) {
      std::printf(
          "  unit 1 (the program's start, not counted): line %.3f s after the start; its work "
          "%.3f s = %+.1f %% over the line's time: %s\n",
          lineAt - plugged, work, 100.0 * (work / workLineTime - 1), last.c_str());
    } else {
      const double wall = lineAt - pulled;
      const double swap = asked - pulled;
      std::printf(
          "  unit %d: %.3f s from the pull before it to its line = swap %.3f s (unplugged %.3f, "
          "first answer %.3f s after plugging in, noticed %.3f s after it) + work %.3f s, "
          "%+.1f %% over the line's time; storing %.3f s after its first answer: %s\n",
          u, wall, swap, plugged - pulled, firstAnswer - plugged, asked - firstAnswer, work,
          100.0 * (work / workLineTime - 1), storing - firstAnswer, last.c_str());
      excess.push_back(100.0 * (wall - swap - workLineTime) / workLineTime);
      swaps.push_back(swap);
      pluggedToLine.push_back(lineAt - plugged);
      pluggedExcess.push_back(100.0 * ((lineAt - plugged) / lineTime - 1));
      answered.push_back(firstAnswer - plugged);
      answerExcess.push_back(100.0 * ((lineAt - firstAnswer) / workLineTime - 1));
      noticed.push_back(asked - firstAnswer);
      started.push_back(storing - firstAnswer);
    }
    pulled = Now();
    ::kill(unitPid, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::duration<double>(unplugged));
  }
  dialsim.Stop();
  program.waitForFinished(30000);
  if (program.state() != QProcess::NotRunning) program.kill(), program.waitForFinished(5000);
  fs::remove_all(folder);
  std::printf("\n");

  const std::string figure =
      "dialset-cli store --plan, a unit at 9600 baud: its wall time beyond the line's time and "
      "the swap";
  const char* goal = "within 2 % of the line's time plus the swap";
  if (excess.empty()) {
    PrintRow(figure, "no unit after the first stored", goal);
    return 1;
  }
  char detail[200];
  std::snprintf(detail, sizeof detail, " of the line's %.3f s; swap %s%s", workLineTime,
                Describe(SpreadOf(swaps), "s", "unit", 3).c_str(),
                ok ? "" : "; NOT every unit verified");
  PrintRow(figure, Describe(SpreadOf(excess), "%", "unit", 1) + detail, goal);
  std::snprintf(detail, sizeof detail, "; %+.1f %% over the line's whole %.3f s",
                100.0 * (SpreadOf(pluggedToLine).median / lineTime - 1), lineTime);
  PrintRow("dialset-cli store --plan, a unit from its plugging in to its line",
           Describe(SpreadOf(pluggedToLine), "s", "unit", 3) + detail, "");
  // The strict reading: the swap counts as noticed at the unit's first
  // answer, so all from its plugging in to its line is set beside the line's
  // time; what stands beyond it is told apart below.
  std::snprintf(detail, sizeof detail,
                " over the line's %.3f s; of it: first answer %.3f s after plugging in (the next "
                "poll), records asked %.3f s after it",
                lineTime, SpreadOf(answered).median, SpreadOf(noticed).median);
  PrintRow(
      "dialset-cli store --plan, a unit from its plugging in to its line, beyond the line's "
      "time",
      Describe(SpreadOf(pluggedExcess), "%", "unit", 1) + detail, "within 2 % of the line's time");
  // The same with the swap noticed at the unit's first answer: what stands
  // beyond the line's time is the program's alone, the wait for the next poll
  // left out.
  std::snprintf(detail, sizeof detail, " over the line's %.3f s after the poll that finds the unit",
                workLineTime);
  PrintRow(
      "dialset-cli store --plan, a unit from its first answer to its line, beyond the line's "
      "time",
      Describe(SpreadOf(answerExcess), "%", "unit", 1) + detail, "within 2 % of the line's time");
  PrintRow("dialset-cli store --plan: a unit's first answer to the request for its records",
           Describe(SpreadOf(noticed), "s", "unit", 3), "within 1 s");
  PrintRow("dialset-cli store --plan: a unit's first answer to the start of its download",
           Describe(SpreadOf(started), "s", "unit", 3), "");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: plan_bench DIALSET_CLI [units] [unplugged seconds]\n");
    return 2;
  }
  const QString cli = QString::fromStdString(fs::absolute(argv[1]).string());
  return Run(cli, argc > 2 ? std::atoi(argv[2]) : 10, argc > 3 ? std::atof(argv[3]) : 0.5);
}
