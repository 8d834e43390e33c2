// ward_report_picture OUT.pdf: a made-up ward of five rooms (three verified
// STOREs kept by a history of its own in a temporary folder, one failed, one
// waiting) and its ward report.
#include <QDateTime>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <iostream>

#include "history/history_store.h"
#include "model/defaults.h"
#include "model/parameter_list.h"
#include "planwindow/ward_report.h"

int main(int argc, char** argv) {
  // Drawing text into a PDF needs Qt's font support, which requires this object to exist first. No
  // event loop is started, as the work runs straight through.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::cerr << "usage: ward_report_picture OUT.pdf\n";
    return 2;
  }
  using namespace dialset;
  // Must outlive the history that keeps its data inside; the destructor removes the folder, so a
  // run starts with an empty history.
  QTemporaryDir folder;
  HistoryStore history(folder.path().toStdString());

  WardReport report;
  report.planName = "ward-7-north.csv";
  report.facility = "StMary";
  report.technician = "Ada O'Neil";
  report.written = "2026-12-14 11:20";
  const char* rooms[] = {"701", "702", "703", "704", "705"};
  for (int i = 0; i < 5; ++i) {
    WardReportRoom room;
    room.row = i + 2;
    room.room = rooms[i];
    room.serial = "SN-07" + std::to_string(i + 1);
    // Rooms 701 to 703 are packed and recorded as STOREs, 704 fails below without an event, and
    // 705 matches neither branch, so its state stays at the default.
    if (i < 3) {
      UnitConfiguration unit = GreenAreaDefaults({2026, 12, 14});
      unit.FacilityName = report.facility;
      unit.RoomNr = room.room;
      unit.SerialNr = room.serial;
      unit.Source(CallSource::CallButt).PhNr1 = "0123456789";
      unit.Source(CallSource::CodeBlue).PhNr1 = "5550100";
      ParameterList list;
      PackParameterList(unit, list);
      DeviceEvent event;
      event.command = DeviceCommandKind::Store;
      event.endedAt = std::chrono::system_clock::now();
      event.port = 1;
      event.portTarget = "/dev/ttyUSB0";
      event.unitVersion = "Version 24.2";
      // Records count from 1 to 24 in the list but from 0 in sent; received then repeats them, so
      // both sides agree as a verified STORE requires.
      for (int record = 1; record <= 24; ++record) event.sent.push_back(list[record]);
      event.received = event.sent;
      event.sentCount = 24;
      event.outcome = EventOutcome::Verified;
      history.Record(event);
      const auto events = history.Events();
      if (events.empty()) {
        std::cerr << "ward_report_picture: the history kept nothing: " << history.Problem() << "\n";
        return 1;
      }
      // By the third room the history holds three events, so the front must be the latest one for
      // the room to get its own STORE.
      room.store = events.front();
      room.state = RowState::Verified;
      room.time = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString();
      room.unitVersion = event.unitVersion;
      room.technician = report.technician;
    } else if (i == 3) {
      room.state = RowState::Failed;
      room.reason = "TIMEOUT! Check Serial Connection! (Device Soft Version)";
      room.time = "2026-12-14 11:02:41";
      room.technician = report.technician;
    }
    report.rooms.push_back(room);
  }
  // An empty text means the PDF was written; anything else is the reason for the failure.
  const std::string why = WriteWardReportPdf(report, argv[1]);
  if (!why.empty()) {
    std::cerr << "ward_report_picture: " << why << "\n";
    return 1;
  }
  return 0;
}
