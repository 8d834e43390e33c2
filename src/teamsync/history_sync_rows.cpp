/*
 * Runs the local file's SQL for the sync: the events made here, and the state and refusals kept
 * for each server. WaitingRows hands out unsent events in batches, and MarkSynced sets the flag
 * that takes them out of both WaitingRows and CountWaiting. For events coming the other way,
 * TeamRowProblem checks a row and MissingUuids tells which ones the file lacks. The database
 * functions return false with the driver's words in `error`, and their output is then not to be
 * used.
 */
#include "teamsync/history_sync_rows.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "history/event_records.h"
#include "history/event_row_checks.h"
#include "history/unit_text.h"

namespace dialset {

namespace {

// Returns false itself, so that a caller can leave with it in one line. It must see the query
// before another exec replaces the error.
bool Failed(const QSqlQuery& query, std::string& error) {
  error = query.lastError().text().toStdString();
  return false;
}

// An event made more than a day after it reached the server is forged (or
// its PC's clock is wrong): it would stand as a unit's latest for ever.
bool TimeFitsArrival(const std::string& timeUtc, const std::string& arrivedUtc) {
  // A text Qt cannot parse gives an invalid time and fails the test. An event that arrives on
  // Monday at 10:00:00 may be timed up to Tuesday 10:00:00, that second included; an old time
  // passes however late it arrives.
  const QDateTime made = QDateTime::fromString(QString::fromStdString(timeUtc), Qt::ISODate);
  const QDateTime arrived = QDateTime::fromString(QString::fromStdString(arrivedUtc), Qt::ISODate);
  return made.isValid() && arrived.isValid() && made <= arrived.addDays(1);
}

}  // namespace

bool IsServerLogin(const std::string& login) {
  return !login.empty() && IsShownEventText(login, 63);
}

std::string TeamRowProblem(const EventRow& row) {
  if (!IsServerLogin(row.sentBy)) return "the server's login of it is not one";
  // Checked before the times are compared, so a malformed arrival gets its own reason and not the
  // one about the day.
  if (!IsEventUtcTime(row.arrivedUtc)) return "its arrival on the server is not a UTC time";
  if (const std::string problem = EventRowProblem(row); !problem.empty()) return problem;
  if (!TimeFitsArrival(row.timeUtc, row.arrivedUtc))
    return "its time is more than a day after it arrived on the server";
  return {};
}

// Pages by id and not by offset: the last id of one batch is the next `afterId`, so paging moves
// on even past events that stay unsynced. With 3, 7 and 9 waiting, afterId 3 and limit 1 give 7.
bool WaitingRows(QSqlDatabase& db, long long afterId, int limit, std::vector<EventRow>& rows,
                 std::string& error) {
  rows.clear();
  QSqlQuery query(db);
  query.setForwardOnly(true);
  query.prepare(QStringLiteral(
      "SELECT id, uuid, pc, technician, time_utc, time_local, command, port, port_target,"
      " unit_version, facility, room, serial, sent_count, outcome, outcome_text, messages,"
      " plan_uuid, plan_row FROM events WHERE synced = 0 AND origin = 'here' AND id > ?"
      " ORDER BY id LIMIT ?"));
  query.bindValue(0, afterId);
  query.bindValue(1, limit);
  if (!query.exec()) return Failed(query, error);
  const EventRowReader reader(query);
  while (query.next()) rows.push_back(reader.Read(query));
  // next() returns false at the end and on an error alike; without this test a broken read would
  // pass as a short batch.
  if (query.lastError().isValid()) return Failed(query, error);
  // Ends the select before ReadEventRecords uses the same connection.
  query.finish();

  for (size_t i = 0; i < rows.size(); ++i) {
    QSqlError failure;
    // One failure fails the whole batch, as a row without its records would look like an event
    // that had none.
    if (!ReadEventRecords(db, rows[i].localId, rows[i].sent, rows[i].received, failure)) {
      error = failure.text().toStdString();
      return false;
    }
  }
  return true;
}

bool CountWaiting(QSqlDatabase& db, int& waiting, std::string& error) {
  QSqlQuery query(db);
  query.setForwardOnly(true);
  // The condition has to stay the same as in WaitingRows, or the count would not match what is
  // handed out.
  if (!query.exec(
          QStringLiteral("SELECT count(*) FROM events WHERE synced = 0 AND origin = 'here'")) ||
      !query.next())
    return Failed(query, error);
  waiting = query.value(0).toInt();
  return true;
}

bool MarkSynced(QSqlDatabase& db, const std::vector<std::string>& uuids, std::string& error) {
  QSqlQuery mark(db);
  // A UUID that matches no row, or one already marked, is no error, so marking again does no harm.
  // The origin test leaves other PCs' events alone.
  mark.prepare(QStringLiteral("UPDATE events SET synced = 1 WHERE uuid = ? AND origin = 'here'"));
  for (const std::string& uuid : uuids) {
    mark.bindValue(0, UnitText(uuid));
    if (!mark.exec()) return Failed(mark, error);
  }
  return true;
}

bool MissingUuids(QSqlDatabase& db, const std::vector<std::string>& uuids,
                  std::vector<std::string>& missing, std::string& error) {
  missing.clear();
  QSqlQuery query(db);
  query.setForwardOnly(true);
  // No test of origin: an event counts as held whether it was made here or came from another PC.
  query.prepare(QStringLiteral("SELECT 1 FROM events WHERE uuid = ?"));
  for (const std::string& uuid : uuids) {
    query.bindValue(0, UnitText(uuid));
    if (!query.exec()) return Failed(query, error);
    if (!query.next()) missing.push_back(uuid);
    // A failed step also looks like a missing row above, so the error is checked before the answer
    // counts.
    if (query.lastError().isValid()) return Failed(query, error);
    query.finish();
  }
  return true;
}

bool ReadSyncState(QSqlDatabase& db, const std::string& server, SyncStateRow& state,
                   std::string& error) {
  // Cleared first, so a server without a row leaves the defaults and an empty cursor, and the call
  // still returns true.
  state = SyncStateRow{};
  state.server = server;
  QSqlQuery query(db);
  query.setForwardOnly(true);
  query.prepare(QStringLiteral(
      "SELECT cursor, last_success_utc, last_failure_utc, last_failure, failing_since_utc,"
      " refused, server_identity FROM sync_state WHERE server = ?"));
  query.bindValue(0, QString::fromStdString(server));
  if (!query.exec()) return Failed(query, error);
  if (query.next()) {
    state.cursor = PcBytes(query.value(0).toString());
    state.lastSuccessUtc = PcBytes(query.value(1).toString());
    state.lastFailureUtc = PcBytes(query.value(2).toString());
    state.lastFailure = PcBytes(query.value(3).toString());
    state.failingSinceUtc = PcBytes(query.value(4).toString());
    state.refused = query.value(5).toInt() == 1;
    state.serverIdentity = PcBytes(query.value(6).toString());
  }
  if (query.lastError().isValid()) return Failed(query, error);
  return true;
}

bool WriteSyncState(QSqlDatabase& db, const SyncStateRow& state, std::string& error) {
  QSqlQuery query(db);
  // Writes every field of `state`, so start from what ReadSyncState gave: a field left at its
  // default replaces the stored one.
  query.prepare(QStringLiteral(
      "INSERT OR REPLACE INTO sync_state (server, cursor, last_success_utc, last_failure_utc,"
      " last_failure, failing_since_utc, refused, server_identity)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
  // In the order of the column list above, since the loop binds by position.
  const QVariant values[] = {QString::fromStdString(state.server),
                             QString::fromStdString(state.cursor),
                             QString::fromStdString(state.lastSuccessUtc),
                             QString::fromStdString(state.lastFailureUtc),
                             QString::fromStdString(state.lastFailure),
                             QString::fromStdString(state.failingSinceUtc),
                             state.refused ? 1 : 0,
                             QString::fromStdString(state.serverIdentity)};
  for (int i = 0; i < static_cast<int>(std::size(values)); ++i) query.bindValue(i, values[i]);
  if (!query.exec()) return Failed(query, error);
  return true;
}

bool KeepRefused(QSqlDatabase& db, const std::string& server, const std::vector<RefusedRow>& rows,
                 std::string& error) {
  QSqlQuery query(db);
  query.prepare(QStringLiteral(
      "INSERT OR REPLACE INTO sync_refused (server, uuid, sent_by, reason, refused_by_release,"
      " refused_utc) VALUES (?, ?, ?, ?, ?, ?)"));
  for (const RefusedRow& row : rows) {
    const QVariant values[] = {
        QString::fromStdString(server),      QString::fromStdString(row.uuid),
        QString::fromStdString(row.sentBy),  QString::fromStdString(row.reason),
        QString::fromStdString(row.release), QString::fromStdString(row.refusedUtc)};
    for (int i = 0; i < static_cast<int>(std::size(values)); ++i) query.bindValue(i, values[i]);
    if (!query.exec()) return Failed(query, error);
  }
  return true;
}

bool ReadRefused(QSqlDatabase& db, const std::string& server, std::vector<RefusedRow>& rows,
                 std::string& error) {
  rows.clear();
  QSqlQuery query(db);
  query.setForwardOnly(true);
  // The uuid settles the order among refusals that share a time.
  query.prepare(QStringLiteral(
      "SELECT uuid, sent_by, reason, refused_by_release, refused_utc FROM sync_refused"
      " WHERE server = ? ORDER BY refused_utc, uuid"));
  query.bindValue(0, QString::fromStdString(server));
  if (!query.exec()) return Failed(query, error);
  // Filled by position: the select's columns follow the order of RefusedRow's fields.
  while (query.next())
    rows.push_back({PcBytes(query.value(0).toString()), PcBytes(query.value(1).toString()),
                    PcBytes(query.value(2).toString()), PcBytes(query.value(3).toString()),
                    PcBytes(query.value(4).toString())});
  if (query.lastError().isValid()) return Failed(query, error);
  return true;
}

bool ForgetRefused(QSqlDatabase& db, const std::string& server,
                   const std::vector<std::string>& uuids, std::string& error) {
  QSqlQuery query(db);
  // The same event refused from another server keeps its row. A UUID without a refusal is no
  // error.
  query.prepare(QStringLiteral("DELETE FROM sync_refused WHERE server = ? AND uuid = ?"));
  for (const std::string& uuid : uuids) {
    query.bindValue(0, QString::fromStdString(server));
    query.bindValue(1, QString::fromStdString(uuid));
    if (!query.exec()) return Failed(query, error);
  }
  return true;
}

}  // namespace dialset
