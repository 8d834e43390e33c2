/*
 * Each ledger line becomes one room of the report, in the ledger's order. The history is asked
 * only for verified rows that name an event, and that event then supplies the room's time and
 * STORE.
 */
#include "wardreport/ward_lines.h"

#include <QDateTime>
#include <utility>

namespace dialset {

std::string LocalTimeText(const std::string& utc) {
  // Qt takes a text without "Z" or an offset as local time already, so such a time comes out
  // unshifted.
  const QDateTime time = QDateTime::fromString(QString::fromStdString(utc), Qt::ISODate);
  if (!time.isValid()) return utc;
  return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

WardReport WardReportOf(const Plan& plan, PlanLedger& ledger, HistoryStore& history,
                        const std::string& technician) {
  WardReport report;
  report.planName = plan.name;
  report.facility = plan.templateValues.FacilityName;
  report.technician = technician;
  report.written =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
  for (PlanReportLine& line : ledger.ReportLines()) {
    WardReportRoom room;
    room.row = line.row.number;
    room.room = line.row.room;
    room.serial = line.row.serial;
    room.state = line.row.state;
    room.reason = line.row.reason;
    room.time =
        line.row.state == RowState::Waiting ? std::string() : LocalTimeText(line.row.changedUtc);
    room.unitVersion = line.unitVersion;
    room.technician = line.technician;
    room.pc = line.pc;
    room.sentBy = line.sentBy;
    if (line.row.state == RowState::Verified && !line.row.eventUuid.empty()) {
      // The room narrows the search, the uuid decides. Without a match the room keeps the time
      // from changedUtc and store stays unassigned.
      for (StoredEvent& event : history.Events({{}, line.row.room, {}}))
        if (event.uuid == line.row.eventUuid) {
          room.time = LocalTimeText(event.timeUtc);
          // Moved last, since timeUtc is read from the event just before.
          room.store = std::move(event);
          break;
        }
    }
    report.rooms.push_back(std::move(room));
  }
  return report;
}

}  // namespace dialset
