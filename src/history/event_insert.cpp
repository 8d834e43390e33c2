#include "history/event_insert.h"

#include <QVariant>
#include <iterator>

#include "history/event_configuration.h"
#include "history/event_records.h"
#include "history/unit_summary.h"
#include "history/unit_text.h"

namespace dialset {

EventWriter::EventWriter(QSqlDatabase& db) : event_(db), records_(db), unit_(db) {
  event_.prepare(QStringLiteral(
      "INSERT OR IGNORE INTO events (time_utc, time_local, command, port, port_target,"
      " unit_version, facility, room, serial, sent_count, outcome, outcome_text, messages, uuid,"
      " pc, technician, plan_uuid, plan_row, sent_by, arrived_utc, origin, synced)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  PrepareEventRecords(records_);
  PrepareUnitEvent(unit_);
}

bool EventWriter::Insert(const SyncRow& row, EventSource source, bool& fresh, QSqlError& error) {
  fresh = false;
  DeviceEvent records;
  records.command = row.command == "STORE" ? DeviceCommandKind::Store : DeviceCommandKind::Read;
  records.received = row.received;
  records.sent = row.sent;
  records.sentCount = row.sentCount;
  const UnitConfiguration unit = ConfigurationOf(records);
  const bool team = source == EventSource::Team;

  const QVariant values[] = {UnitText(row.timeUtc),
                             UnitText(row.timeLocal),
                             QString::fromStdString(row.command),
                             row.port,
                             QString::fromStdString(row.portTarget),
                             UnitText(row.unitVersion),
                             UnitText(unit.FacilityName),
                             UnitText(unit.RoomNr),
                             UnitText(unit.SerialNr),
                             row.sentCount,
                             QString::fromStdString(row.outcome),
                             UnitText(row.outcomeText),
                             UnitText(row.messages),
                             UnitText(row.uuid),
                             QString::fromStdString(row.pc),
                             QString::fromStdString(row.technician),
                             UnitText(row.planUuid),
                             row.planRow,
                             team ? QString::fromStdString(row.sentBy) : QString(QLatin1String("")),
                             team ? UnitText(row.arrivedUtc) : QString(QLatin1String("")),
                             team ? QStringLiteral("team") : QStringLiteral("here"),
                             team ? 1 : 0};
  for (int i = 0; i < static_cast<int>(std::size(values)); ++i) event_.bindValue(i, values[i]);
  if (!event_.exec()) {
    error = event_.lastError();
    return false;
  }
  if (event_.numRowsAffected() != 1) return true;  // the file has it already
  const long long id = event_.lastInsertId().toLongLong();
  event_.finish();
  fresh = true;
  const std::string orderTime =
      UnitOrderTime(team ? "team" : "here", row.timeUtc, team ? row.arrivedUtc : std::string());
  return WriteEventRecords(records_, id, row.sent, row.received, error) &&
         NoteUnitEvent(unit_, id, UnitText(unit.FacilityName), UnitText(unit.RoomNr),
                       UnitText(unit.SerialNr), UnitText(orderTime),
                       row.command == "STORE" && row.outcome == "verified", error);
}

}  // namespace dialset
