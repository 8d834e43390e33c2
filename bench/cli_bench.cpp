// dialset-cli store against a unit that lets every character take its
// 9600-baud time (dialsim --baud-pace): the wall time of the whole program,
// from its start to its exit, beside the time the line itself needs for the
// store, the read-back and Verify.
// Usage: cli_bench DIALSET_CLI [store cycles (5)]
#include <unistd.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QProcess>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench_figures.h"
#include "model/defaults.h"
#include "plan/config_json.h"
#include "store_line.h"

namespace {

using namespace dialset;
using namespace dialset::bench;
namespace fs = std::filesystem;

int StoreCycles(const QString& cli, int cycles) {
  const sim::DeviceOptions unit;  // the pauses dialsim keeps when not told otherwise
  const fs::path folder =
      fs::temp_directory_path() / ("dialset_bench_cli_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  test::DialsimProcess dialsim(DIALSIM_PATH, folder);
  if (!StartPacedDialsim(dialsim, unit)) return 1;
  const double wire = WireSeconds(ExpectedStoreTraffic(), unit);
  const double lineTime = wire + kPauseAfterLastRecord;
  std::printf("dialset-cli store against dialsim --baud-pace (%d cycles); the line needs %.3f s\n",
              cycles, lineTime);

  std::vector<double> durations, punctual;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    // Something new for the unit every time, so each cycle really stores.
    UnitConfiguration green = GreenAreaDefaults({2019, 3, 4});
    green.RoomNr = std::to_string(100 + cycle);
    green.Source(CallSource::CallButt).PhNr1 = "0044123456";
    green.FacilityName = "Bench";
    std::ofstream(folder / "unit.json") << QJsonDocument(GreenAreaToJson(green)).toJson().data();

    QProcess program;
    program.setWorkingDirectory(QString::fromStdString(folder.string()));
    const double start = Now();
    program.start(cli, {"store", "--port", "COM1", "unit.json"});
    const bool finished = program.waitForFinished(120000);
    const double end = Now();
    const double seconds = end - start;
    const bool verified =
        finished && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
    const Turns turns = TurnsOf(dialsim.Log(), start, end);
    std::printf(
        "  cycle %d: %.3f s = %.3f of the line's time, %s; the PC's turns %.3f s (start-up "
        "and the fixed pause included), the unit's %.3f s\n",
        cycle + 1, seconds, seconds / lineTime, verified ? "verified" : "NOT verified",
        turns.pcSeconds, turns.unitSeconds);
    PrintLongTurns(turns);
    if (!verified) {
      std::printf("    exit %d: %s\n", program.exitCode(),
                  program.readAllStandardError().right(400).constData());
      continue;
    }
    durations.push_back(seconds);
    // The unit's turns beyond the line's time are dialsim waking late.
    punctual.push_back(seconds - (turns.unitSeconds - wire));
  }
  dialsim.Stop();
  fs::remove_all(folder);
  std::printf("\n");

  const char* goal = "within 2 % of the line's time";
  const std::string figure =
      "dialset-cli store at 9600 baud (start to exit: store, read-back, Verify)";
  if (durations.empty()) {
    PrintRow(figure, "no cycle verified", goal);
    return 1;
  }
  char detail[160];
  const Spread s = SpreadOf(durations);
  const int failed = cycles - static_cast<int>(durations.size());
  std::snprintf(detail, sizeof detail, "; %+.1f %% over the line's time (%.3f s)%s",
                100.0 * (s.median / lineTime - 1), lineTime,
                failed == 0 ? "" : ("; " + std::to_string(failed) + " more not verified").c_str());
  PrintRow(figure, Describe(s, "s", "cycle", 3) + detail, goal);
  const Spread p = SpreadOf(punctual);
  std::snprintf(detail, sizeof detail, "; %+.1f %% over the line's time",
                100.0 * (p.median / lineTime - 1));
  PrintRow("dialset-cli store less the simulator's lateness (as with a punctual unit)",
           Describe(p, "s", "cycle", 3) + detail, goal);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: cli_bench DIALSET_CLI [store cycles]\n");
    return 2;
  }
  // The program runs in a folder of its own.
  const QString cli = QString::fromStdString(fs::absolute(argv[1]).string());
  return StoreCycles(cli, argc > 2 ? std::atoi(argv[2]) : 5);
}
