// report_picture [--ward] OUT.pdf: made-up work kept by a history of its own
// (a temporary folder) and its report, for the README's pictures.
// Without --ward: one verified STORE of a room and its commissioning report.
// With --ward: a ward of five rooms (three verified STOREs, one failed, one
// waiting) and its ward report.
#include <QDateTime>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstring>
#include <iostream>
#include <optional>

#include "history/history_store.h"
#include "historyreport/report.h"
#include "model/defaults.h"
#include "model/parameter_list.h"
#include "wardreport/ward_report.h"

namespace {

using namespace dialset;

// Keeps a verified STORE of `unit` in `history`; the event as kept.
std::optional<StoredEvent> KeepVerifiedStore(HistoryStore& history, const UnitConfiguration& unit,
                                             int port) {
  ParameterList list;
  PackParameterList(unit, list);
  DeviceEvent event;
  event.command = DeviceCommandKind::Store;
  event.endedAt = std::chrono::system_clock::now();
  event.port = port;
  event.portTarget = "/dev/ttyUSB0";
  event.unitVersion = "Version 24.2";
  // The list is read from index 1, so sent[0] holds list[1] and sent[23] holds list[24]. Copying
  // sent into received below makes the answer match what was sent, in keeping with the Verified
  // outcome.
  for (int record = 1; record <= 24; ++record) event.sent.push_back(list[record]);
  event.received = event.sent;
  event.sentCount = 24;
  event.outcome = EventOutcome::Verified;
  history.Record(event);
  const auto events = history.Events();
  // An empty history is how a failed Record shows up here: the reason goes to stderr and the
  // caller gets nullopt.
  if (events.empty()) {
    std::cerr << "report_picture: the history kept nothing: " << history.Problem() << "\n";
    return std::nullopt;
  }
  // The ward report keeps three STOREs in one history, so taking the front as the event just
  // recorded relies on Events() listing the newest first.
  return events.front();
}

// Returns an empty text on success and otherwise the reason, which main prints before it exits
// with 1. Fields not set here keep the Green Area defaults for the given date.
std::string CommissioningReport(HistoryStore& history, const char* out) {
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
  const auto stored = KeepVerifiedStore(history, unit, 3);
  return stored ? WriteReport(*stored, out) : "no event";
}

// The index decides a room's fate: 0 to 2 get a STORE of their own in the history, 3 is failed,
// and 4 keeps the default state and no time, which makes it the waiting one. A STORE that cannot
// be kept ends the work before any PDF is written.
std::string WardReportOfFiveRooms(HistoryStore& history, const char* out) {
  WardReport report;
  report.planName = "ward-7-north.csv";
  report.facility = "StMary";
  report.technician = "Ada O'Neil";
  report.written = "2026-12-14 11:20";
  const char* rooms[] = {"701", "702", "703", "704", "705"};
  for (int i = 0; i < 5; ++i) {
    WardReportRoom room;
    // Rooms 701 to 705 get rows 2 to 6 and serials SN-071 to SN-075.
    room.row = i + 2;
    room.room = rooms[i];
    room.serial = "SN-07" + std::to_string(i + 1);
    if (i < 3) {
      UnitConfiguration unit = GreenAreaDefaults({2026, 12, 14});
      unit.FacilityName = report.facility;
      unit.RoomNr = room.room;
      unit.SerialNr = room.serial;
      unit.Source(CallSource::CallButt).PhNr1 = "0123456789";
      unit.Source(CallSource::CodeBlue).PhNr1 = "5550100";
      room.store = KeepVerifiedStore(history, unit, 1);
      if (!room.store) return "no event";
      room.state = RowState::Verified;
      // Read from the clock just after the STORE was recorded, so it stays close to the event's
      // endedAt; the failed room's time and the report's own date are fixed texts.
      room.time = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString();
      room.unitVersion = room.store->event.unitVersion;
      room.technician = report.technician;
    } else if (i == 3) {
      room.state = RowState::Failed;
      room.reason = "TIMEOUT! Check Serial Connection! (Device Soft Version)";
      room.time = "2026-12-14 11:02:41";
      room.technician = report.technician;
    }
    report.rooms.push_back(room);
  }
  return WriteWardReportPdf(report, out);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const bool ward = argc == 3 && std::strcmp(argv[1], "--ward") == 0;
  if (argc != 2 && !ward) {
    std::cerr << "usage: report_picture [--ward] OUT.pdf\n";
    return 2;
  }
  // Declared before the history so that it is destroyed after it: the folder and its contents are
  // deleted once the history is gone.
  QTemporaryDir folder;
  HistoryStore history(folder.path().toStdString());
  // The output path is the last argument in both forms, argv[1] without --ward and argv[2] with
  // it.
  const char* out = argv[argc - 1];
  const std::string why =
      ward ? WardReportOfFiveRooms(history, out) : CommissioningReport(history, out);
  if (!why.empty()) {
    std::cerr << "report_picture: " << why << "\n";
    return 1;
  }
  return 0;
}
