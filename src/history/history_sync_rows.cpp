/*
 * Carries events between the history's SQLite tables and the rows a team sync exchanges, and keeps
 * what is known of each server: its sync state and the rows refused from it. The checks return the
 * first problem as text, empty when the row passes. KeepTeamRows calls none of them, so
 * TeamRowProblem belongs before it. The database functions return false with `error` filled, and
 * the loops stop at the first failure, so undoing the rows already written is left to the caller's
 * transaction.
 */
#include "history/history_sync_rows.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "history/event_configuration.h"
#include "history/event_insert.h"
#include "history/event_records.h"
#include "history/event_words.h"
#include "history/unit_text.h"
#include "model/technician.h"

namespace dialset {

namespace {

std::string Utf8(const QVariant& value) {
  return value.toString().toStdString();
}
// The event's UUID is read through this and bound through UnitText in the lookups below. The two
// have to stay a matching pair, or an id read from a row would no longer find that row.
std::string Bytes(const QVariant& value) {
  return UnitBytes(value.toString());
}

// Always false, so that a caller can return it directly. It has to run before the query is used
// again, since lastError() tells only of the latest statement.
bool Failed(const QSqlQuery& query, std::string& error) {
  error = query.lastError().text().toStdString();
  return false;
}

// Takes the 8-4-4-4-12 form in lower case only, so an id has one accepted spelling: "A" to "F" are
// refused.
bool IsUuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// `longest` is inclusive and an empty text passes, so a field that must be filled needs its own
// test. Bytes above 0x7e fail whether char is signed (negative, below 0x20) or not.
bool IsPrintableAscii(const std::string& text, size_t longest) {
  if (text.size() > longest) return false;
  for (const char c : text)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

// UTF-8 with no control character (the path a port led to, as shown).
bool IsShownText(const std::string& text, size_t longest) {
  // The limit counts bytes, not characters: a letter such as "é" uses two of them.
  if (text.size() > longest) return false;
  const QString decoded = QString::fromStdString(text);
  // Decoding puts a replacement character where the bytes are not valid, so the text encoded again
  // differs from what came in.
  if (decoded.toStdString() != text) return false;  // not UTF-8
  for (const QChar c : decoded)
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0)) return false;
  return true;
}

// Checks the shape alone: "2026-99-99T99:99:99Z" passes here. The fixed width makes the order of
// such texts the order of their times.
bool IsUtcTime(const std::string& text) {
  // 2026-12-13T15:30:05Z
  static const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? !(text[i] >= '0' && text[i] <= '9') : text[i] != shape[i]) return false;
  return true;
}

// An event made more than a day after it reached the server is forged (or
// its PC's clock is wrong): it would stand as a unit's latest for ever.
bool TimeFitsArrival(const std::string& timeUtc, const std::string& arrivedUtc) {
  // Parsing also stops dates that do not exist, such as 2026-02-30. For an arrival at
  // 2026-12-13T15:30:05Z, the latest time accepted is 2026-12-14T15:30:05Z. There is no earliest
  // one, so an event sent long after it was made still fits.
  const QDateTime made = QDateTime::fromString(QString::fromStdString(timeUtc), Qt::ISODate);
  const QDateTime arrived = QDateTime::fromString(QString::fromStdString(arrivedUtc), Qt::ISODate);
  return made.isValid() && arrived.isValid() && made <= arrived.addDays(1);
}

// In bytes, for each record. With 24 records sent and 24 received, a row carries at most 48 * 512
// = 24576 bytes of them.
constexpr size_t kLongestRecord = 512;
constexpr size_t kLongestMessages = 64 * 1024;

}  // namespace

bool IsServerLogin(const std::string& login) {
  return !login.empty() && IsShownText(login, 63);
}

// The order matters: both times have had their shape checked before TimeFitsArrival parses them.
std::string TeamRowProblem(const SyncRow& row) {
  if (!IsServerLogin(row.sentBy)) return "the server's login of it is not one";
  if (!IsUtcTime(row.arrivedUtc)) return "its arrival on the server is not a UTC time";
  if (const std::string problem = EventRowProblem(row); !problem.empty()) return problem;
  if (!TimeFitsArrival(row.timeUtc, row.arrivedUtc))
    return "its time is more than a day after it arrived on the server";
  return {};
}

// Looks at nothing the server adds (sentBy, arrivedUtc), so it also fits a row that has not been
// there.
std::string EventRowProblem(const SyncRow& row) {
  if (!IsUuid(row.uuid)) return "its id is not a UUID";
  if (row.pc.empty() || !IsPrintableAscii(row.pc, 64)) return "its PC's name is not one";
  if (!row.technician.empty() && !TechnicianNameProblem(row.technician).empty())
    return "its technician's name is not one";
  if (!IsUtcTime(row.timeUtc)) return "its time is not a UTC time";
  if (!IsPrintableAscii(row.timeLocal, 40)) return "its local time is not one";
  if (row.command != "READ" && row.command != "STORE") return "its command is unknown";
  if (row.port < 0 || row.port > 24) return "its port is not one";
  if (!IsShownText(row.portTarget, 4096)) return "where its port led is not text";
  if (row.unitVersion.size() > 64) return "its unit's version is too long";
  if (row.sentCount < 0 || row.sentCount > 24) return "its count of sent records is wrong";
  // An outcome missing from this list is refused as unknown, so a new EventOutcome has to be added
  // here too.
  bool knownOutcome = false;
  for (const EventOutcome outcome :
       {EventOutcome::Read, EventOutcome::Verified, EventOutcome::VerifyFailed,
        EventOutcome::AnsweredNo, EventOutcome::Failed})
    knownOutcome = knownOutcome || OutcomeWord(outcome) == row.outcome;
  if (!knownOutcome) return "its outcome is unknown";
  if (row.outcomeText.size() > 4096) return "its outcome's text is too long";
  if (row.messages.size() > kLongestMessages) return "its messages are too long";
  // An empty plan id is accepted, but the plan's row must be in range even then.
  if (!row.planUuid.empty() && !IsUuid(row.planUuid)) return "its plan's id is not a UUID";
  if (row.planRow < 0 || row.planRow > 1000000) return "its plan's row is not one";
  // Each list is judged by itself: empty or exactly 24 records. A list of 23 is refused.
  for (const auto* records : {&row.received, &row.sent}) {
    if (!records->empty() && records->size() != 24) return "it does not hold 24 records";
    for (const std::string& record : *records)
      if (record.size() > kLongestRecord) return "a record is too long";
  }
  return {};
}

// Gives one page, oldest id first. The caller passes the last row's localId as the next `afterId`:
// with ids 3, 7 and 9 waiting and a limit of 2, `afterId` 0 gives 3 and 7, then 7 gives 9. After a
// failure `rows` may be partly filled and is not to be used.
bool WaitingRows(QSqlDatabase& db, long long afterId, int limit, std::vector<SyncRow>& rows,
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
  std::vector<long long> ids;
  while (query.next()) {
    ids.push_back(query.value(0).toLongLong());
    SyncRow row;
    row.localId = ids.back();
    row.uuid = Bytes(query.value(1));
    row.pc = Utf8(query.value(2));
    row.technician = Utf8(query.value(3));
    row.timeUtc = Bytes(query.value(4));
    row.timeLocal = Bytes(query.value(5));
    row.command = Utf8(query.value(6));
    row.port = query.value(7).toInt();
    row.portTarget = Utf8(query.value(8));
    row.unitVersion = Bytes(query.value(9));
    row.facility = Bytes(query.value(10));
    row.room = Bytes(query.value(11));
    row.serial = Bytes(query.value(12));
    row.sentCount = query.value(13).toInt();
    row.outcome = Utf8(query.value(14));
    row.outcomeText = Bytes(query.value(15));
    row.messages = Bytes(query.value(16));
    row.planUuid = Bytes(query.value(17));
    row.planRow = query.value(18).toInt();
    rows.push_back(std::move(row));
  }
  // next() returns false at the end and on an error alike; only lastError() tells a short page
  // from a broken reading.
  if (query.lastError().isValid()) return Failed(query, error);
  // Ends this statement before the records are read with others on the same connection.
  query.finish();

  // `ids` and `rows` were filled in step, so the same index names the same event in both.
  for (size_t i = 0; i < rows.size(); ++i) {
    QSqlError failure;
    if (!ReadEventRecords(db, ids[i], rows[i].sent, rows[i].received, failure)) {
      error = failure.text().toStdString();
      return false;
    }
  }
  return true;
}

// The condition is the one WaitingRows selects by. Keep the two alike, or the count would not
// match what is sent. `waiting` is left as it was on a failure.
bool CountWaiting(QSqlDatabase& db, int& waiting, std::string& error) {
  QSqlQuery query(db);
  query.setForwardOnly(true);
  if (!query.exec(
          QStringLiteral("SELECT count(*) FROM events WHERE synced = 0 AND origin = 'here'")) ||
      !query.next())
    return Failed(query, error);
  waiting = query.value(0).toInt();
  return true;
}

// A team event is never marked, even when its UUID is in the list. A UUID not found changes no row
// and is no error, so marking twice does no harm.
bool MarkSynced(QSqlDatabase& db, const std::vector<std::string>& uuids, std::string& error) {
  QSqlQuery mark(db);
  mark.prepare(QStringLiteral("UPDATE events SET synced = 1 WHERE uuid = ? AND origin = 'here'"));
  for (const std::string& uuid : uuids) {
    mark.bindValue(0, UnitText(uuid));
    if (!mark.exec()) return Failed(mark, error);
  }
  return true;
}

// An event counts as held whatever its origin, so one made here is not reported missing when the
// server lists it. The order of `uuids` is kept, and an id given twice can be reported twice.
bool MissingUuids(QSqlDatabase& db, const std::vector<std::string>& uuids,
                  std::vector<std::string>& missing, std::string& error) {
  missing.clear();
  QSqlQuery query(db);
  query.setForwardOnly(true);
  query.prepare(QStringLiteral("SELECT 1 FROM events WHERE uuid = ?"));
  for (const std::string& uuid : uuids) {
    query.bindValue(0, UnitText(uuid));
    if (!query.exec()) return Failed(query, error);
    if (!query.next()) missing.push_back(uuid);
    if (query.lastError().isValid()) return Failed(query, error);
    // Resets the prepared statement so that the next UUID can be bound to it.
    query.finish();
  }
  return true;
}

// `kept` counts only the rows the writer reports as fresh: five rows of which two are not fresh
// give 3. One writer serves the whole batch.
bool KeepTeamRows(QSqlDatabase& db, const std::vector<SyncRow>& rows, int& kept,
                  std::string& error) {
  kept = 0;
  EventWriter writer(db);
  for (const SyncRow& row : rows) {
    bool fresh = false;
    QSqlError failure;
    if (!writer.Insert(row, EventSource::Team, fresh, failure)) {
      error = failure.text().toStdString();
      return false;
    }
    kept += fresh ? 1 : 0;
  }
  return true;
}

// A server without a row is no failure: the state then holds its name and defaults, with an empty
// cursor.
bool ReadSyncState(QSqlDatabase& db, const std::string& server, SyncStateRow& state,
                   std::string& error) {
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
    state.cursor = Utf8(query.value(0));
    state.lastSuccessUtc = Utf8(query.value(1));
    state.lastFailureUtc = Utf8(query.value(2));
    state.lastFailure = Utf8(query.value(3));
    state.failingSinceUtc = Utf8(query.value(4));
    state.refused = query.value(5).toInt() == 1;
    state.serverIdentity = Utf8(query.value(6));
  }
  if (query.lastError().isValid()) return Failed(query, error);
  return true;
}

// Writes every column, so a field left empty in `state` wipes the stored one. To change one field,
// start from what ReadSyncState gave.
bool WriteSyncState(QSqlDatabase& db, const SyncStateRow& state, std::string& error) {
  QSqlQuery query(db);
  query.prepare(QStringLiteral(
      "INSERT OR REPLACE INTO sync_state (server, cursor, last_success_utc, last_failure_utc,"
      " last_failure, failing_since_utc, refused, server_identity)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
  // Bound by position: the order here must follow the column list above.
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

// A row refused again takes the place of the one with the same key, so the latest reason and
// release stand.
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
  query.prepare(QStringLiteral(
      "SELECT uuid, sent_by, reason, refused_by_release, refused_utc FROM sync_refused"
      " WHERE server = ? ORDER BY refused_utc, uuid"));
  query.bindValue(0, QString::fromStdString(server));
  if (!query.exec()) return Failed(query, error);
  // The members are filled in the order of the SELECT, so its columns must follow the order of
  // RefusedRow's fields.
  while (query.next())
    rows.push_back({Utf8(query.value(0)), Utf8(query.value(1)), Utf8(query.value(2)),
                    Utf8(query.value(3)), Utf8(query.value(4))});
  if (query.lastError().isValid()) return Failed(query, error);
  return true;
}

// Forgets the ids for this server alone; a refusal of the same event from another server stays.
// Ids with no refusal kept are passed over without an error.
bool ForgetRefused(QSqlDatabase& db, const std::string& server,
                   const std::vector<std::string>& uuids, std::string& error) {
  QSqlQuery query(db);
  query.prepare(QStringLiteral("DELETE FROM sync_refused WHERE server = ? AND uuid = ?"));
  for (const std::string& uuid : uuids) {
    query.bindValue(0, QString::fromStdString(server));
    query.bindValue(1, QString::fromStdString(uuid));
    if (!query.exec()) return Failed(query, error);
  }
  return true;
}

}  // namespace dialset
