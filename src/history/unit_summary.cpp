/*
 * Keeps one summary row per unit in the table units, fed in two ways that share one upsert. New
 * events come one at a time through PrepareUnitEvent and NoteUnitEvent; events already in the file
 * are counted by BuildUnitSummary in slices of ids. The row in units_counted holds the next id to
 * count and the last one, and the summary is complete once next is past last.
 */
#include "history/unit_summary.h"

#include <QSqlQuery>
#include <QVariant>
#include <iterator>

namespace dialset {

namespace {

// One event counted for its unit: a unit met first gets its row, a known
// one counts one more and keeps the newer of its newest and the event's
// (every expression of an upsert's SET reads the row as it was).
constexpr const char* kCountEvent =
    " ON CONFLICT (facility, room, serial) DO UPDATE SET"
    " events = events + 1,"
    " newest_event_id = CASE WHEN (excluded.newest_time, excluded.newest_event_id) >"
    " (newest_time, newest_event_id) THEN excluded.newest_event_id ELSE newest_event_id END,"
    " newest_time = CASE WHEN (excluded.newest_time, excluded.newest_event_id) >"
    " (newest_time, newest_event_id) THEN excluded.newest_time ELSE newest_time END,"
    " verified_event_id = CASE WHEN (excluded.verified_time, excluded.verified_event_id) >"
    " (verified_time, verified_event_id) THEN excluded.verified_event_id ELSE verified_event_id"
    " END,"
    " verified_time = CASE WHEN (excluded.verified_time, excluded.verified_event_id) >"
    " (verified_time, verified_event_id) THEN excluded.verified_time ELSE verified_time END";

// Both statements built on this list give eight values in this order; a column added here needs a
// value in each.
constexpr const char* kColumns =
    "INSERT INTO units (facility, room, serial, events, newest_time, newest_event_id,"
    " verified_time, verified_event_id) ";

// A transaction of counting takes about this many events: short enough that
// a command's write beside it never waits long.
constexpr int kSlice = 2000;

}  // namespace

// BuildUnitSummary repeats this rule as a CASE in its SQL. Change both together, or a unit's
// newest event will depend on which way it was counted.
std::string UnitOrderTime(const std::string& origin, const std::string& timeUtc,
                          const std::string& arrivedUtc) {
  return origin == "team" && !arrivedUtc.empty() ? arrivedUtc : timeUtc;
}

// The upsert compares time first, then id: against a stored 10:00 with id 9, an event of 10:00
// with id 7 adds one to events but leaves the newest at 9.
void PrepareUnitEvent(QSqlQuery& note) {
  note.prepare(QLatin1String(kColumns) + QStringLiteral("VALUES (?, ?, ?, 1, ?, ?, ?, ?)") +
               QLatin1String(kCountEvent));
}

bool NoteUnitEvent(QSqlQuery& note, long long eventId, const QString& facility, const QString& room,
                   const QString& serial, const QString& orderTime, bool verifiedStore,
                   QSqlError& error) {
  // The order is that of the seven placeholders; the count of 1 is in the statement itself.
  const QVariant values[] = {facility,
                             room,
                             serial,
                             orderTime,
                             eventId,
                             verifiedStore ? orderTime : QString(QLatin1String("")),
                             verifiedStore ? eventId : 0LL};
  for (int i = 0; i < static_cast<int>(std::size(values)); ++i) note.bindValue(i, values[i]);
  if (note.exec()) return true;
  error = note.lastError();
  return false;
}

bool UnitSummaryComplete(QSqlDatabase& db, bool& complete, QSqlError& error) {
  QSqlQuery state(db);
  state.setForwardOnly(true);
  if (!state.exec(QStringLiteral("SELECT next_event_id > last_event_id FROM units_counted"
                                 " WHERE id = 1"))) {
    error = state.lastError();
    return false;
  }
  // A missing row leaves complete false without an error; lastError tells that apart from a failed
  // read.
  complete = state.next() && state.value(0).toInt() == 1;
  error = state.lastError();
  return !error.isValid();
}

bool BuildUnitSummary(QSqlDatabase& db, std::chrono::steady_clock::time_point until, bool& complete,
                      QSqlError& error) {
  complete = false;
  // The clock is read after a slice, so a call tries at least one slice even when until has
  // passed.
  do {
    if (!db.transaction()) {
      error = db.lastError();
      return false;
    }
    QSqlQuery step(db);
    long long next = 0, last = 0;
    if (!step.exec(QStringLiteral(
            "SELECT next_event_id, last_event_id FROM units_counted WHERE id = 1")) ||
        !step.next()) {
      error = step.lastError();
      db.rollback();
      return false;
    }
    next = step.value(0).toLongLong();
    last = step.value(1).toLongLong();
    step.finish();
    if (next > last) {
      db.rollback();
      complete = true;
      return true;
    }
    // With next 1 and last 4500 the slices are 1 to 2000, 2001 to 4000 and 4001 to 4500; next is
    // then 4501, past last. Gaps in the ids make a slice count fewer events.
    const long long upTo = std::min(last, next + kSlice - 1);
    QSqlQuery count(db);
    // The WHERE also helps SQLite's parser: directly after a SELECT's FROM, the ON of ON CONFLICT
    // could be read as a join's.
    count.prepare(
        QLatin1String(kColumns) +
        QStringLiteral(
            "SELECT facility, room, serial, 1, CASE WHEN origin = 'team' AND arrived_utc <> ''"
            " THEN arrived_utc ELSE time_utc END, id, CASE WHEN command = 'STORE' AND outcome ="
            " 'verified' THEN CASE WHEN origin = 'team' AND arrived_utc <> '' THEN arrived_utc"
            " ELSE time_utc END ELSE '' END, CASE WHEN command = 'STORE' AND outcome = 'verified'"
            " THEN id ELSE 0 END FROM events WHERE id >= ? AND id <= ?") +
        QLatin1String(kCountEvent));
    count.addBindValue(next);
    count.addBindValue(upTo);
    // The mark moves in the same transaction as the counts, so a slice that fails is rolled back
    // whole and counted afresh by the next call.
    QSqlQuery mark(db);
    mark.prepare(QStringLiteral("UPDATE units_counted SET next_event_id = ? WHERE id = 1"));
    mark.addBindValue(upTo + 1);
    if (!count.exec() || !mark.exec() || !db.commit()) {
      error = count.lastError().isValid()  ? count.lastError()
              : mark.lastError().isValid() ? mark.lastError()
                                           : db.lastError();
      db.rollback();
      return false;
    }
  } while (std::chrono::steady_clock::now() < until);
  // Time ran out, but the last slice may have reached the end, so the state is read again.
  return UnitSummaryComplete(db, complete, error);
}

}  // namespace dialset
