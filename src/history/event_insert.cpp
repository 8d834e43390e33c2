/*
 * Writes an event in three stages on one database: the event row, then its records, then the note
 * on its unit. Insert rebuilds the configuration from the records before anything is written,
 * since facility, room and serial are taken from it. KeepTeamRows runs one writer over a batch and
 * stops at the first failure.
 */
#include "history/event_insert.h"

#include <QStringList>
#include <cstring>

#include "history/event_configuration.h"
#include "history/event_records.h"
#include "history/unit_summary.h"
#include "history/unit_text.h"

namespace dialset {

EventWriter::EventWriter(QSqlDatabase& db) : event_(db), records_(db), unit_(db) {
  QStringList names, marks;
  for (const EventColumn& column : EventColumns()) {
    if (std::strcmp(column.name, "id") == 0) continue;  // the file numbers its events
    // A column's place in written_ is also the number of its placeholder, so written_, names and
    // marks must grow together.
    written_.push_back(&column);
    names << QLatin1String(column.name);
    marks << QStringLiteral("?");
  }
  event_.prepare(QStringLiteral("INSERT OR IGNORE INTO events (%1) VALUES (%2)")
                     .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
  PrepareEventRecords(records_);
  PrepareUnitEvent(unit_);
}

void EventWriter::Bind(const char* name, const QVariant& value) {
  for (size_t at = 0; at < written_.size(); ++at)
    if (std::strcmp(written_[at]->name, name) == 0) event_.bindValue(static_cast<int>(at), value);
}

bool EventWriter::Insert(const EventRow& row, EventSource source, bool& fresh, QSqlError& error,
                         AddedEvent* added) {
  fresh = false;
  DeviceEvent records;
  records.command = row.command == "STORE" ? DeviceCommandKind::Store : DeviceCommandKind::Read;
  records.received = row.received;
  records.sent = row.sent;
  records.sentCount = row.sentCount;
  const UnitConfiguration unit = ConfigurationOf(records);
  const bool team = source == EventSource::Team;

  // The row's own values go in first and the Bind calls below then replace some of them, so those
  // calls must stay after this loop.
  for (size_t at = 0; at < written_.size(); ++at)
    event_.bindValue(static_cast<int>(at), EventColumnValue(row, *written_[at]));
  Bind("facility", UnitText(unit.FacilityName));
  Bind("room", UnitText(unit.RoomNr));
  Bind("serial", UnitText(unit.SerialNr));
  // Where the event comes from is the writer's to say, never the row's.
  Bind("sent_by", team ? QString::fromStdString(row.sentBy) : QString(QLatin1String("")));
  Bind("arrived_utc", team ? UnitText(row.arrivedUtc) : QString(QLatin1String("")));
  Bind("origin", team ? QStringLiteral("team") : QStringLiteral("here"));
  Bind("synced", team ? 1 : 0);
  if (!event_.exec()) {
    error = event_.lastError();
    return false;
  }
  // INSERT OR IGNORE passes over a duplicate without an error and changes no row; returning here
  // keeps its records and its unit's note from being written a second time.
  if (event_.numRowsAffected() != 1) return true;  // the file has it already
  const long long id = event_.lastInsertId().toLongLong();
  event_.finish();
  fresh = true;
  if (added)
    *added = {id,          row.uuid,          records.command, row.planUuid,
              row.planRow, unit.FacilityName, unit.RoomNr,     unit.SerialNr};
  const std::string orderTime =
      UnitOrderTime(team ? "team" : "here", row.timeUtc, team ? row.arrivedUtc : std::string());
  // The unit is noted only when the records were written. If either fails, the event row is
  // already inserted and fresh is already true, so the caller must check the result first and roll
  // back its transaction.
  return WriteEventRecords(records_, id, row.sent, row.received, error) &&
         NoteUnitEvent(unit_, id, UnitText(unit.FacilityName), UnitText(unit.RoomNr),
                       UnitText(unit.SerialNr), UnitText(orderTime),
                       row.command == "STORE" && row.outcome == "verified", error);
}

bool KeepTeamRows(QSqlDatabase& db, const std::vector<EventRow>& rows, int& kept,
                  std::string& error, std::vector<AddedEvent>* added) {
  kept = 0;
  EventWriter writer(db);
  for (const EventRow& row : rows) {
    bool fresh = false;
    QSqlError failure;
    AddedEvent event;
    if (!writer.Insert(row, EventSource::Team, fresh, failure, &event)) {
      error = failure.text().toStdString();
      return false;
    }
    kept += fresh ? 1 : 0;
    if (fresh && added) added->push_back(std::move(event));
  }
  return true;
}

}  // namespace dialset
