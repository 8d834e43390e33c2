// report_picture OUT.pdf: records one verified STORE of a made-up room in a
// history of its own (a temporary folder) and writes that event's report.
#include <QGuiApplication>
#include <QTemporaryDir>
#include <iostream>

#include "history/history_store.h"
#include "history/report.h"
#include "model/defaults.h"
#include "model/parameter_list.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::cerr << "usage: report_picture OUT.pdf\n";
    return 2;
  }
  using namespace dialset;

  UnitConfiguration unit = GreenAreaDefaults({2026, 12, 13});
  unit.FacilityName = "StMary";
  unit.RoomNr = "204";
  unit.SerialNr = "SN0042";
  unit.Source(CallSource::CallButt).PhNr1 = "0123456789";
  unit.Source(CallSource::CallButt).PhNr2 = "0198765432";
  unit.Source(CallSource::CallButt).Delay = "2";
  unit.Source(CallSource::BedButt).Light = "B";
  unit.Source(CallSource::Pendant).Light = "G";
  unit.Source(CallSource::CodeBlue).PhNr1 = "5550100";
  unit.Source(CallSource::CodeBlue).Prio = "1";
  unit.Source(CallSource::CodeBlue).Light = "R";
  unit.StaffInOutSilent = "Y";
  ParameterList list;
  PackParameterList(unit, list);

  DeviceEvent event;
  event.command = DeviceCommandKind::Store;
  event.endedAt = std::chrono::system_clock::now();
  event.port = 3;
  event.portTarget = "/dev/ttyUSB0";
  event.unitVersion = "Version 24.2";
  for (int record = 1; record <= 24; ++record) event.sent.push_back(list[record]);
  event.received = event.sent;
  event.sentCount = 24;
  event.outcome = EventOutcome::Verified;

  QTemporaryDir folder;
  HistoryStore history(folder.path().toStdString());
  history.Record(event);
  const auto events = history.Events();
  if (events.empty()) {
    std::cerr << "report_picture: the history kept nothing: " << history.Problem() << "\n";
    return 1;
  }
  const std::string why = WriteReport(events.front(), argv[1]);
  if (!why.empty()) {
    std::cerr << "report_picture: " << why << "\n";
    return 1;
  }
  return 0;
}
