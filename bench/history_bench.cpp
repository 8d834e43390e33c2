// Figures for the history of a team's years: a history file of many
// realistic events (bench/history_generator.h), and on it
//  0. the check for damage: a write that no longer waits for it, and the
//     whole file read through in the bounded steps the window's sync thread
//     and the console take (HistoryStore::CheckSomeMore);
//  1. the history window from its construction to its first rows shown,
//     with a history not opened yet on the window's thread (a new store)
//     and again (the store already open);
//  2. a filter by serial number typed into the open window, to its answer;
//  3. the fleet's view ("Units…") from its construction to its table shown;
//  4. reading every event with its records (what the CSV export reads).
// The window is offscreen unless QT_QPA_PLATFORM says otherwise. It prints
// figures only.
//  5. a STORE's history write (24 records sent and read back), on an open file.
// Usage: history_bench [events (100000)] [runs (5)] [FOLDER to keep the file in]
//        [units (events / 20)]
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "bench_figures.h"
#include "history_generator.h"
#include "historywindow/fleet_window.h"
#include "historywindow/history_window.h"
#include "model/defaults.h"
#include "model/parameter_list.h"
#include "support/recording_screen.h"
#include "window/area_commands.h"

namespace {

using namespace dialset;
using namespace dialset::bench;
namespace fs = std::filesystem;

double Milliseconds(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

std::unique_ptr<HistoryWindow> OpenWindow(HistoryStore& store, test::RecordingScreen& screen) {
  auto window =
      std::make_unique<HistoryWindow>(HistoryWindowDeps{store, screen, PastedGreenArea, {}, true});
  window->show();
  Settle();
  return window;
}

void Row(const char* figure, const std::vector<double>& samples, const char* goal) {
  if (samples.empty())
    PrintRow(figure, "no run completed", goal);
  else
    PrintRow(figure, Describe(SpreadOf(samples), "ms", "run", 1), goal);
}

}  // namespace

int main(int argc, char** argv) {
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const int events = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const bool keep = argc > 3;
  const int units = argc > 4 ? std::max(1, std::atoi(argv[4])) : std::max(1, events / 20);
  const fs::path folder =
      keep ? fs::path(argv[3])
           : fs::temp_directory_path() / ("dialset_bench_history_" + std::to_string(getpid()));
  fs::create_directories(folder);

  GeneratedHistory made;
  const fs::path file = folder / HistoryStore::kFileName;
  if (!fs::exists(file)) {
    QElapsedTimer timer;
    timer.start();
    HistoryShape shape;
    shape.events = events;
    shape.units = units;
    made = GenerateHistory(folder, shape);
    if (!made.problem.empty()) {
      std::fprintf(stderr, "history_bench: %s\n", made.problem.c_str());
      return 1;
    }
    std::printf("Generated %d events of %d units in %.1f s (%.0f MB)\n", made.events, made.units,
                Milliseconds(timer) / 1000.0, static_cast<double>(fs::file_size(file)) / 1e6);
  } else {
    // A kept file: its units are numbered as the generator numbers them.
    for (int u = 0; u < units; ++u) made.serials.push_back("SN" + std::to_string(100000 + u));
    std::printf("Using the history in %s\n", folder.c_str());
  }

  // A write needs nothing read first, whatever the file's size.
  QElapsedTimer ahead;
  ahead.start();
  double firstWriteMs = 0;
  {
    HistoryStore writer(folder);
    DeviceEvent event;
    event.command = DeviceCommandKind::Read;
    event.endedAt = std::chrono::system_clock::now();
    event.port = 1;
    event.outcome = EventOutcome::Read;
    writer.Record(event);
    firstWriteMs = Milliseconds(ahead);
  }
  // The whole file read through for damage, step after step.
  ahead.restart();
  int steps = 0;
  std::string aheadProblem;
  {
    HistoryStore checker(folder);
    for (HistoryStore::CheckProgress step; !step.whole && !step.damaged && steps < 100000; ++steps)
      step = checker.CheckSomeMore(HistoryStore::kCheckStep);
    aheadProblem = checker.Problem();
  }
  const double aheadMs = Milliseconds(ahead);
  std::printf(
      "  a program's first write: %.1f ms; the file read through: %.1f ms in %d steps%s%s\n",
      firstWriteMs, aheadMs, steps, aheadProblem.empty() ? "" : ", ", aheadProblem.c_str());

  // A STORE's write, as each command's: its own transaction on the open file.
  std::vector<double> storeWrites;
  {
    HistoryStore writer(folder);
    UnitConfiguration stored = GreenAreaDefaults({2026, 12, 14});
    stored.SerialNr = made.serials.front();
    ParameterList list;
    PackParameterList(stored, list);
    DeviceEvent event;
    event.command = DeviceCommandKind::Store;
    event.port = 1;
    for (int n = 1; n <= kRecordCount; ++n) event.sent.push_back(list[n]);
    event.received = event.sent;
    event.sentCount = kRecordCount;
    event.outcome = EventOutcome::Verified;
    for (int write = 0; write < 1 + runs; ++write) {
      event.endedAt = std::chrono::system_clock::now();
      QElapsedTimer timer;
      timer.start();
      writer.Record(event);
      // The first opens the file: a program's first write is measured above.
      if (write > 0) storeWrites.push_back(Milliseconds(timer));
    }
  }

  test::RecordingScreen screen;
  std::vector<double> firstOpen, laterOpen, filter, fleet, everything;
  std::mt19937 random(7);
  for (int run = 0; run < runs; ++run) {
    HistoryStore store(folder);  // a program's first look at the file
    QElapsedTimer timer;
    timer.start();
    auto window = OpenWindow(store, screen);
    firstOpen.push_back(Milliseconds(timer));
    const int shown =
        window->findChild<QTableWidget*>(QStringLiteral("TableHistoryEvents"))->rowCount();
    window.reset();

    timer.restart();
    window = OpenWindow(store, screen);
    laterOpen.push_back(Milliseconds(timer));

    auto* serial = window->findChild<QLineEdit*>(QStringLiteral("TxtHistorySerial"));
    const std::string& wanted = made.serials[random() % made.serials.size()];
    timer.restart();
    serial->setText(QString::fromStdString(wanted));  // the list follows each change
    Settle();
    filter.push_back(Milliseconds(timer));
    const int found =
        window->findChild<QTableWidget*>(QStringLiteral("TableHistoryEvents"))->rowCount();
    window.reset();

    timer.restart();
    {
      FleetWindow units(store);
      units.show();
      Settle();
      fleet.push_back(Milliseconds(timer));
      if (run == 0) std::printf("  fleet: %zu units\n", units.Units().units.size());
    }

    timer.restart();
    const size_t all = store.Events().size();
    everything.push_back(Milliseconds(timer));
    std::printf(
        "  run %d: first open %.1f ms (%d rows), again %.1f ms, serial %s %.1f ms (%d events), "
        "fleet %.1f ms, every event %.1f ms (%zu, %s)\n",
        run + 1, firstOpen.back(), shown, laterOpen.back(), wanted.c_str(), filter.back(), found,
        fleet.back(), everything.back(), all, store.LastReadWhole() ? "whole" : "NOT whole");
  }
  std::printf("\n");
  const std::string n = std::to_string(events / 1000) + "k events";
  Row(("a program's first write to the history (" + n + ")").c_str(), {firstWriteMs},
      "no whole-file read before it");
  Row(("history file read through for damage, in steps of 2 s at most (" + n + ")").c_str(),
      {aheadMs}, "off the commands' path");
  Row(("a STORE's history write, the file open (" + n + ")").c_str(), storeWrites, "under 20 ms");
  Row(("history window: first rows, first open in a program (" + n + ")").c_str(), firstOpen,
      "under 300 ms");
  Row(("history window: first rows, opened again (" + n + ")").c_str(), laterOpen, "under 300 ms");
  Row(("history window: filter by serial number (" + n + ")").c_str(), filter, "under 100 ms");
  Row(("fleet view (Units…): table shown (" + n + ")").c_str(), fleet, "under 300 ms");
  Row(("every event with its records, as the CSV export reads (" + n + ")").c_str(), everything,
      "");
  if (!keep) fs::remove_all(folder);
  return 0;
}
