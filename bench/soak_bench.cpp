// The soak run of bench/soak.sh: the whole program as a technician meets it
// (the real window, offscreen unless QT_QPA_PLATFORM says otherwise, the real
// serial link, dialsim --baud-pace over a pseudo-terminal as the unit) through
// many STORE cycles (store, read-back and Verify, every question answered Yes,
// a new room number each time so that something new is stored) and as many
// READs, one after the other, in one window that stays open throughout.
// soak.sh loads the machine and stops this process at random moments
// meanwhile.
//
// Prints how many cycles ran, were verified and failed, and every message
// each failure showed. Writes every message shown and every stderr line (the
// serial port's error lines among them), stamped with the monotonic clock,
// to <folder>/soak.log, beside dialsim's <folder>/dialsim.log on the same
// clock. It passes or fails nothing: the exit code is 1 only when the run
// could not start.
//
// Usage: soak_bench [cycles of each kind (100)] [folder (soak)]
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_program.h"
#include "device_model.h"
#include "device_state_file.h"
#include "link/port_file.h"
#include "model/parameter_list.h"
#include "soak_log.h"
#include "support/dialsim_process.h"

namespace {

using namespace dialset;
using bench::MonotonicSeconds;
using bench::Program;
using bench::Shown;
using bench::SoakLog;
namespace fs = std::filesystem;

constexpr const char* kSerialErrorPrefix = "serial port error";

struct Cycle {
  std::string kind;  // "STORE" or "READ"
  int number = 0;
  double start = 0;
  double end = 0;
  bool verified = false;
  std::string why;  // what else was wrong, beside the messages
  std::vector<Shown> shown;
  std::vector<std::string> serialErrors;
};

void Finish(Cycle& cycle, Program& program, SoakLog& log) {
  cycle.end = MonotonicSeconds();
  cycle.shown = program.shown;
  cycle.serialErrors = log.TakeStderrLines(kSerialErrorPrefix);
  char text[160];
  std::snprintf(text, sizeof text, "%s %d %s after %.3f s%s%s", cycle.kind.c_str(), cycle.number,
                cycle.verified ? "verified" : "FAILED", cycle.end - cycle.start,
                cycle.why.empty() ? "" : ": ", cycle.why.c_str());
  log.Write("end", text);
  std::printf("  %s\n", text);
  std::fflush(stdout);
}

Cycle Store(Program& program, SoakLog& log, int number) {
  Cycle cycle;
  cycle.kind = "STORE";
  cycle.number = number;
  program.shown.clear();
  // Something new for the unit every time, so each cycle really stores.
  program.SetGreenText("TxtNewRoomNr", QString::number(1000 + number));
  program.SetGreenText("TxtNewFacilityName", "Soak");
  log.Write("begin", "STORE " + std::to_string(number));
  cycle.start = MonotonicSeconds();
  program.Click("CmdStoreNextValues");
  const auto& shown = program.shown;
  cycle.verified = !shown.empty() && shown.back().prompt == "  VERIFY SUCEEDED !  " &&
                   shown.back().title == "Verify";
  Finish(cycle, program, log);
  return cycle;
}

// The records the unit holds: those of its last complete download, or the
// ones it starts with.
ParameterList UnitRecords(const fs::path& stateFile) {
  const auto stored = sim::LoadDeviceRecords(stateFile);
  const sim::DeviceRecords records = stored ? *stored : sim::DeviceModel::DefaultRecords();
  ParameterList list;
  for (int n = 1; n <= kRecordCount; ++n) list[n] = records[n - 1];
  return list;
}

Cycle Read(Program& program, SoakLog& log, int number, const fs::path& stateFile) {
  Cycle cycle;
  cycle.kind = "READ";
  cycle.number = number;
  program.shown.clear();
  // Emptied first, so that only this read can fill it.
  program.window.WriteArea(Area::Yellow, UnitConfiguration{});
  log.Write("begin", "READ " + std::to_string(number));
  cycle.start = MonotonicSeconds();
  program.Click("CmdReadDevice");
  const UnitConfiguration read = program.window.ReadArea(Area::Yellow);
  // What the Yellow Area shows when it holds what the unit holds.
  program.window.WriteArea(Area::Yellow, UnpackToYellowArea(UnitRecords(stateFile)));
  const bool filled = read == program.window.ReadArea(Area::Yellow);
  if (!filled) cycle.why = "the Yellow Area does not hold what the unit holds";
  cycle.verified = program.shown.empty() && filled;
  Finish(cycle, program, log);
  return cycle;
}

void PrintTable(const std::vector<Cycle>& cycles, int perKind) {
  auto row = [&](const char* kind, const char* label) {
    int verified = 0, run = 0;
    for (const auto& c : cycles) {
      if (c.kind != kind) continue;
      ++run;
      verified += c.verified ? 1 : 0;
    }
    std::printf("| %-38s | %4d | %8d | %6d |\n", label, run, verified, run - verified);
  };
  std::printf("\nSoak: %d STORE cycles and %d READs against dialsim --baud-pace\n\n", perKind,
              perKind);
  std::printf("| %-38s | %4s | %8s | %6s |\n", "cycles", "run", "verified", "failed");
  std::printf("|%s|%s|%s|%s|\n", std::string(40, '-').c_str(), std::string(6, '-').c_str(),
              std::string(10, '-').c_str(), std::string(8, '-').c_str());
  row("STORE", "STORE (store, read-back, Verify)");
  row("READ", "READ (Yellow Area filled, no message)");

  bool any = false;
  for (const auto& c : cycles) {
    if (c.verified) continue;
    if (!any) std::printf("\nFailures (seconds on the clock of soak.log and dialsim.log):\n");
    any = true;
    std::printf("  %s %d, %.6f to %.6f (%.3f s)%s%s\n", c.kind.c_str(), c.number, c.start, c.end,
                c.end - c.start, c.why.empty() ? "" : ": ", c.why.c_str());
    if (c.shown.empty()) std::printf("    no message\n");
    for (const auto& s : c.shown)
      std::printf("    \"%s\" | \"%s\"\n", s.title.c_str(), s.prompt.c_str());
    for (const auto& e : c.serialErrors) std::printf("    %s\n", e.c_str());
  }
  if (!any) std::printf("\nNo failures.\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int perKind = argc > 1 ? std::atoi(argv[1]) : 100;
  const fs::path folder = fs::absolute(argc > 2 ? argv[2] : "soak");
  fs::create_directories(folder);
  for (const char* stale : {"device.state", "dialsim.log", "soak.log", "dialsim.pid"})
    fs::remove(folder / stale);
  WritePortFile(folder, 1);

  SoakLog log(folder / "soak.log");
  if (!log.IsOpen() || !log.CaptureStderr()) {
    std::fprintf(stderr, "soak_bench: cannot write %s\n", (folder / "soak.log").c_str());
    return 1;
  }
  test::DialsimProcess dialsim(DIALSIM_PATH, folder);
  std::string error;
  if (!dialsim.Start({"--baud-pace"}, error)) {
    log.Write("error", error);
    std::fprintf(stderr, "soak_bench: %s\n", error.c_str());
    return 1;
  }
  // For soak.sh, which ends it should this process be killed.
  std::ofstream(folder / "dialsim.pid") << dialsim.ProcessId() << "\n";

  std::vector<Cycle> cycles;
  {
    Program program(folder);
    program.onShown = [&log](const Shown& s) { log.Write("shown", s.title + " | " + s.prompt); };
    log.TakeStderrLines(kSerialErrorPrefix);  // none belong to a cycle yet
    std::printf("Soak: %d STORE cycles and %d READs, one after the other; log %s\n", perKind,
                perKind, (folder / "soak.log").c_str());
    for (int n = 1; n <= perKind; ++n) {
      cycles.push_back(Store(program, log, n));
      cycles.push_back(Read(program, log, n, dialsim.StatePath()));
    }
  }
  dialsim.Stop();
  fs::remove(folder / "dialsim.pid");
  log.ReleaseStderr();
  PrintTable(cycles, perKind);
  return 0;
}
