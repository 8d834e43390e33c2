/*
 * Keeps the state of a plan's rows in the history's database, run by run, and brings it in line
 * with what the stored events prove. Open must come first: it finds or makes the run, adds the
 * rows that are not there yet and takes up the proofs, and it sets the plan id, run number and run
 * UUID that the other methods use. After that a row changes either through SetState, called by the
 * Mark methods, Skip and ChooseAgain, or through TakeUpProofs. Both note the newest event id with
 * the change, and that id with the time of the change decides which events may still alter the
 * row. Readers such as NextRow and RowsLeft build on Rows, which reads the table anew at each
 * call.
 */
#include "plan/plan_ledger.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <set>

#include "history/event_records.h"
#include "history/event_row.h"
#include "history/event_words.h"
#include "history/unit_text.h"
#include "plan/plan_identity.h"
#include "plan/row_proof.h"

namespace dialset {

namespace {

// Each change is a handful of statements; a reading of the rows a few
// hundred. Both far inside this on any disk that works.
constexpr std::chrono::milliseconds kBudget{2000};

// Seconds, as the events' times, so the two compare as texts.
QString NowUtc() {
  // UTC in ISO form has a fixed width and ends in Z, so comparing two such texts compares the
  // times. The SQL in TakeUpProofs relies on it.
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// The way back for texts that were bound with UnitText, such as rooms, serial numbers and reasons.
std::string FromQ(const QVariant& value) {
  return UnitBytes(value.toString());
}

// Always gives false, so that a callback can end with "return Fails(...)". Call it before the
// query is prepared again, while its last error is still that of the failed statement.
bool Fails(QSqlQuery& query, std::string& error) {
  error = query.lastError().text().toStdString();
  return false;
}

// Makes run `number` of the plan known, its rows not yet.
bool InsertRun(QSqlQuery& query, const Plan& plan, int number) {
  query.prepare(
      QStringLiteral("INSERT INTO plans (uuid, name, plan_file, template, created_utc,"
                     " content_uuid, run) VALUES (?, ?, ?, ?, ?, ?, ?)"));
  // Run 1 has the plan's own id here. Run 2 has another, made from the content id and "run 2",
  // while content_uuid below stays the same and ties the runs together.
  query.addBindValue(QString::fromStdString(PlanRunUuid(plan.uuid, number)));
  query.addBindValue(QString::fromStdString(plan.name));
  query.addBindValue(QString::fromStdString(plan.planFile.string()));
  query.addBindValue(QString::fromStdString(plan.templateName));
  query.addBindValue(NowUtc());
  query.addBindValue(QString::fromStdString(plan.uuid));
  query.addBindValue(number);
  return query.exec();
}

// The reverse of RowStateWord; the two must change together. A word it does not know reads as
// Waiting, so such a row is offered for storing and never taken for done.
RowState StateOfWord(const std::string& word) {
  if (word == "verified") return RowState::Verified;
  if (word == "failed") return RowState::Failed;
  if (word == "skipped") return RowState::Skipped;
  return RowState::Waiting;
}

}  // namespace

// These words are what plan_rows holds, and the INSERT in OpenRun writes 'waiting' itself.
// Renaming one would make rows already stored under the old word read as waiting.
std::string RowStateWord(RowState state) {
  switch (state) {
    case RowState::Waiting:
      return "waiting";
    case RowState::Verified:
      return "verified";
    case RowState::Failed:
      return "failed";
    case RowState::Skipped:
      return "skipped";
  }
  return "waiting";
}

// Reads and writes nothing. Until Open has succeeded the plan id is 0, at which the other methods
// return empty or false.
PlanLedger::PlanLedger(HistoryStore& history, const Plan& plan) : history_(history), plan_(plan) {}

// The proofs are looked up by the plan id and run UUID that OpenRun sets, hence the order. OpenRun
// fills problem_ itself, while TakeUpProofs leaves that to its callers.
bool PlanLedger::Open(std::optional<int> run) {
  if (!OpenRun(run)) return false;
  if (!TakeUpProofs()) {
    problem_ = history_.Problem();
    return false;
  }
  return true;
}

// Without `wanted` the latest run is opened, and made if there is none. The results are gathered
// in locals and copied to the members only once the transaction is done, so a failed attempt
// leaves the run opened before in place.
bool PlanLedger::OpenRun(std::optional<int> wanted) {
  long long id = 0;
  int run = 0;
  std::string uuid;
  const QString content = QString::fromStdString(plan_.uuid);
  const bool done = history_.InTransaction(
      "keep the plan " + plan_.name, kBudget, [&](QSqlDatabase& db, std::string& error) {
        QSqlQuery query(db);
        const auto insertRun = [&](int number) { return InsertRun(query, plan_, number); };
        // Gives 0 when the plan has no run yet, as max over no rows is NULL. The query is finished
        // so that the same object can be prepared again.
        const auto latestRun = [&](int& latest) {
          query.prepare(
              QStringLiteral("SELECT coalesce(max(run), 0) FROM plans WHERE content_uuid = ?"));
          query.addBindValue(content);
          if (!query.exec() || !query.next()) return false;
          latest = query.value(0).toInt();
          query.finish();
          return true;
        };
        int latest = 0;
        if (!latestRun(latest)) return Fails(query, error);
        if (latest == 0) {
          // A plan begun before runs existed is known by its files' bytes:
          // it keeps its state (and its events) as the first run.
          query.prepare(
              QStringLiteral("SELECT id FROM plans WHERE content_uuid = '' AND uuid IN (?, ?)"
                             " ORDER BY id LIMIT 1"));
          query.addBindValue(QString::fromStdString(plan_.bytesUuid));
          query.addBindValue(content);
          if (!query.exec()) return Fails(query, error);
          // The row found keeps its old uuid and only gains content_uuid and the run number. Its
          // rows and events, tied to its id and uuid, therefore stay with it.
          if (query.next()) {
            const long long before = query.value(0).toLongLong();
            query.finish();
            query.prepare(
                QStringLiteral("UPDATE plans SET content_uuid = ?, run = 1 WHERE id = ?"));
            query.addBindValue(content);
            query.addBindValue(before);
            if (!query.exec()) return Fails(query, error);
          } else if (!insertRun(1)) {
            return Fails(query, error);
          }
          latest = 1;
        }
        // A run that another PC started shows by its events.
        while (!wanted) {
          // With run 1 the latest, events carrying the id of run 2 make run 2 known here, then run
          // 3 is looked for, until a run has no events. When a run is asked for, this is skipped:
          // a run just started has no events yet and must be opened as it is.
          query.prepare(QStringLiteral("SELECT 1 FROM events WHERE plan_uuid = ? LIMIT 1"));
          query.addBindValue(QString::fromStdString(PlanRunUuid(plan_.uuid, latest + 1)));
          if (!query.exec()) return Fails(query, error);
          const bool started = query.next();
          query.finish();
          if (!started) break;
          if (!insertRun(++latest)) return Fails(query, error);
        }
        run = wanted.value_or(latest);
        query.prepare(
            QStringLiteral("SELECT id, uuid FROM plans WHERE content_uuid = ? AND run = ?"));
        query.addBindValue(content);
        query.addBindValue(run);
        if (!query.exec()) return Fails(query, error);
        // Happens when the caller asks for a run that was never made; only the latest run is made
        // on demand.
        if (!query.next()) {
          error = "the plan has no run " + std::to_string(run);
          return false;
        }
        id = query.value(0).toLongLong();
        // Taken from the table and not worked out again: a plan taken over from before runs
        // existed has a first run whose uuid differs from PlanRunUuid for run 1.
        uuid = FromQ(query.value(1));
        query.finish();

        const QString now = NowUtc();
        // Rows kept earlier are passed over, so opening a plan again does not set a verified row
        // back to waiting. A seen_event_id of 0 marks a row that nobody has changed, which
        // TakeUpProofs lets any event prove.
        query.prepare(QStringLiteral(
            "INSERT OR IGNORE INTO plan_rows (plan_id, row_number, room, serial, state, reason,"
            " event_uuid, changed_utc, seen_event_id) VALUES (?, ?, ?, ?, 'waiting', '', '', ?,"
            " 0)"));
        // Prepared once and run for each row; after each exec the next addBindValue starts again
        // at the first placeholder.
        for (const PlanRow& row : plan_.rows) {
          query.addBindValue(id);
          query.addBindValue(row.number);
          query.addBindValue(UnitText(row.room));
          query.addBindValue(UnitText(row.serial));
          query.addBindValue(now);
          if (!query.exec()) return Fails(query, error);
        }
        return true;
      });
  problem_ = done ? std::string() : history_.Problem();
  if (done) {
    planId_ = id;
    run_ = run;
    runUuid_ = uuid;
  }
  return done;
}

// Usually one or two ids for run 1, and one for later runs. The search drops repeats, as run 1's
// uuid is often the plan's own. Empty ids are left out so that they cannot match events that carry
// an empty plan id.
std::vector<std::string> PlanLedger::RunEventUuids() const {
  std::vector<std::string> uuids{runUuid_};
  // The first run's events may carry the plan's id or, from a PC that began
  // it before runs existed, the id of its files' bytes.
  if (run_ == 1)
    for (const std::string& other : {plan_.uuid, plan_.bytesUuid})
      if (!other.empty() && std::find(uuids.begin(), uuids.end(), other) == uuids.end())
        uuids.push_back(other);
  return uuids;
}

namespace {

// The records of one event, as sent and as received.
bool EventRecords(QSqlDatabase& db, long long eventId, std::vector<std::string>& sent,
                  std::vector<std::string>& received, std::string& error) {
  // Turns the database's error into the text that the history's callbacks hand back, as Fails does
  // for a query.
  QSqlError failure;
  if (ReadEventRecords(db, eventId, sent, received, failure)) return true;
  error = failure.text().toStdString();
  return false;
}

// What the events prove that a row's state does not show.
struct RowChange {
  int row = 0;
  // Waiting takes back a row wrongly held as verified and leaves serial and event empty; Verified
  // carries the serial number, id and time of the event that proves the row.
  RowState state = RowState::Waiting;
  std::string serial;
  std::string eventUuid;
  std::string changedUtc;
};

// Events that say they verified one row: more than this many is no
// commissioning, and the newest are looked at first.
constexpr int kProofsLookedAt = 16;

}  // namespace

// Works in two steps: a reading collects the changes, and a transaction writes them only if there
// are any, so the usual case writes nothing. `only` limits the work to some rows, null meaning
// all. `changed` is set before the write, so it counts only when the method returns true.
bool PlanLedger::TakeUpProofs(const std::set<int>* only, bool* changed) {
  if (changed) *changed = false;
  std::vector<RowChange> changes;
  const std::vector<std::string> uuids = RunEventUuids();
  // One placeholder for each id, "?, ?" for two; the ids themselves are bound and never become
  // part of the SQL text.
  QString inList;
  for (size_t i = 0; i < uuids.size(); ++i)
    inList += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
  const bool read = history_.InReading(
      "read the events of the plan " + plan_.name, kBudget,
      [&](QSqlDatabase& db, std::string& error) {
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        rows.prepare(
            QStringLiteral("SELECT row_number, state, event_uuid, changed_utc, seen_event_id"
                           " FROM plan_rows WHERE plan_id = ? ORDER BY row_number"));
        rows.addBindValue(planId_);
        if (!rows.exec()) return Fails(rows, error);
        struct Held {
          int number;
          RowState state;
          std::string eventUuid;
          std::string changedUtc;
          long long seenEventId;
        };
        std::vector<Held> held;
        while (rows.next())
          held.push_back({rows.value(0).toInt(), StateOfWord(FromQ(rows.value(1))),
                          FromQ(rows.value(2)), FromQ(rows.value(3)), rows.value(4).toLongLong()});
        // next() gives false at the end and on an error alike; only lastError tells a complete
        // list from one that broke off.
        if (rows.lastError().isValid()) return Fails(rows, error);

        QSqlQuery events(db);
        events.setForwardOnly(true);
        std::vector<std::string> sent, received;
        for (Held& row : held) {
          if (only && !only->count(row.number)) continue;
          const PlanRow* planRow = FindRow(plan_, row.number);
          // A row the file does not hold has nothing to be compared with. The write below relies
          // on this, as it uses FindRow's pointer without testing it.
          if (!planRow) continue;
          if (row.state == RowState::Verified) {
            // A row can be verified with no event kept for it. There is then nothing to examine,
            // and it stays verified, as it does when its event is not in this database.
            if (row.eventUuid.empty()) continue;
            // A row verified by an event that proves nothing (taken from
            // another PC by an earlier release) is not verified.
            events.prepare(QStringLiteral("SELECT id FROM events WHERE uuid = ?"));
            events.addBindValue(QString::fromStdString(row.eventUuid));
            if (!events.exec()) return Fails(events, error);
            if (!events.next()) continue;
            const long long id = EventRowReader(events).Read(events).localId;
            events.finish();
            if (!EventRecords(db, id, sent, received, error)) return false;
            // WhyNotProof gives a reason only when the records do not prove the row, so nothing
            // returned means that the row is rightly verified.
            if (!WhyNotProof(plan_, *planRow, sent, received)) continue;
            changes.push_back({row.number, RowState::Waiting, {}, {}, NowUtc().toStdString()});
            // Forgetting when the row changed lets the search below take any event, also one older
            // than the event that proved nothing.
            row.changedUtc.clear();
            row.seenEventId = 0;
          }
          // The newest verified STORE of the row made after the row last
          // changed, that proves it: an older one never undoes a row chosen
          // again, whenever it arrived here. Times are whole seconds: within
          // the second of the change, only an event kept after it counts. A
          // row nobody has changed yet (seen_event_id 0) takes any.
          events.prepare(
              QStringLiteral("SELECT id, uuid, time_utc FROM events WHERE plan_uuid IN (%1)"
                             " AND plan_row = ? AND command = ? AND outcome = ?"
                             " AND (? = 0 OR time_utc > ? OR (time_utc = ? AND id > ?))"
                             " ORDER BY time_utc DESC, id DESC LIMIT %2")
                  .arg(inList)
                  .arg(kProofsLookedAt));
          // The values must be bound in the order of the placeholders: ids, row, command, outcome,
          // then the seen id, the time twice and the seen id again. With two ids that makes nine.
          for (const std::string& uuid : uuids) events.addBindValue(QString::fromStdString(uuid));
          events.addBindValue(row.number);
          events.addBindValue(QString::fromStdString(CommandWord(DeviceCommandKind::Store)));
          events.addBindValue(QString::fromStdString(OutcomeWord(EventOutcome::Verified)));
          // For a row changed at 10:00:05 with seen id 40, an event of 10:00:06 counts whatever
          // its id, one of 10:00:05 counts from id 41 on, and one of 10:00:04 does not count.
          events.addBindValue(row.seenEventId);
          events.addBindValue(QString::fromStdString(row.changedUtc));
          events.addBindValue(QString::fromStdString(row.changedUtc));
          events.addBindValue(row.seenEventId);
          if (!events.exec()) return Fails(events, error);
          struct Candidate {
            long long id;
            std::string uuid;
            std::string timeUtc;
          };
          // The list is read to its end before the records of any event are fetched, and it keeps
          // the newest first.
          std::vector<Candidate> candidates;
          const EventRowReader columns(events);
          while (events.next()) {
            EventRow event = columns.Read(events);
            candidates.push_back({event.localId, std::move(event.uuid), std::move(event.timeUtc)});
          }
          if (events.lastError().isValid()) return Fails(events, error);
          for (const Candidate& candidate : candidates) {
            if (!EventRecords(db, candidate.id, sent, received, error)) return false;
            // An event may say it verified the row and yet hold other records, for instance of
            // different settings; the next older one is then tried.
            if (WhyNotProof(plan_, *planRow, sent, received)) continue;
            // The last change can be this row's own return to waiting. It is replaced, so a row
            // has at most one change and goes straight from the old event to the one that proves
            // it.
            if (!changes.empty() && changes.back().row == row.number) changes.pop_back();
            // The serial number comes from the records read back, so it is the unit's even where
            // the plan gives none. The time is the event's and not that of this look.
            changes.push_back({row.number, RowState::Verified, SerialOfRecords(received),
                               candidate.uuid, candidate.timeUtc});
            break;
          }
        }
        return true;
      });
  if (!read) return false;
  if (changes.empty()) return true;
  if (changed) *changed = true;
  return history_.InTransaction(
      "keep what the events of the plan " + plan_.name + " prove", kBudget,
      [&](QSqlDatabase& db, std::string& error) {
        QSqlQuery query(db);
        // The seen id becomes the highest event id, but at least 1: with no events max(id) is
        // NULL, coalesce makes it 0 and the outer max 1. A 0 would mean a row that was never
        // changed and would open it to every event.
        query.prepare(QStringLiteral(
            "UPDATE plan_rows SET state = ?, reason = '', serial = ?, event_uuid = ?,"
            " changed_utc = ?, seen_event_id = (SELECT max(coalesce(max(id), 0), 1) FROM events)"
            " WHERE plan_id = ? AND row_number = ?"));
        for (const RowChange& change : changes) {
          const PlanRow* row = FindRow(plan_, change.row);
          query.addBindValue(QString::fromStdString(RowStateWord(change.state)));
          // A row taken back to waiting also loses the serial number that the rejected event had
          // brought, and shows the plan's again.
          query.addBindValue(
              UnitText(change.state == RowState::Verified ? change.serial : row->serial));
          query.addBindValue(QString::fromStdString(change.eventUuid));
          query.addBindValue(QString::fromStdString(change.changedUtc));
          query.addBindValue(planId_);
          query.addBindValue(change.row);
          if (!query.exec()) return Fails(query, error);
        }
        return true;
      });
}

// True only when a row's state was changed and kept. False covers no open run, no event of this
// run and a failure; the last sets problem_.
bool PlanLedger::TakeUp(const std::vector<AddedEvent>& events) {
  if (planId_ == 0) return false;
  // Only the rows the events say they stored, of this run: a sync of many
  // other events costs nothing here.
  const std::vector<std::string> uuids = RunEventUuids();
  // A set, so several STOREs of one row lead to a single look at it.
  std::set<int> rows;
  for (const AddedEvent& event : events)
    if (event.command == DeviceCommandKind::Store && event.planRow > 0 &&
        std::find(uuids.begin(), uuids.end(), event.planUuid) != uuids.end())
      rows.insert(event.planRow);
  if (rows.empty()) return false;
  bool changed = false;
  // The events given only point to the rows; the proof is read from the database, so they must be
  // stored there before this is called.
  if (!TakeUpProofs(&rows, &changed)) {
    problem_ = history_.Problem();
    return false;
  }
  return changed;
}

// In rising order, which StartNewRun needs to take the last as the highest. A failed reading gives
// what was read so far and leaves problem_ alone.
std::vector<int> PlanLedger::Runs() {
  std::vector<int> runs;
  history_.InReading(
      "read the runs of the plan " + plan_.name, kBudget,
      [&](QSqlDatabase& db, std::string& error) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT run FROM plans WHERE content_uuid = ? ORDER BY run"));
        query.addBindValue(QString::fromStdString(plan_.uuid));
        if (!query.exec()) return Fails(query, error);
        while (query.next()) runs.push_back(query.value(0).toInt());
        return true;
      });
  return runs;
}

bool PlanLedger::StartNewRun() {
  if (planId_ == 0) return false;
  const std::vector<int> runs = Runs();
  // One more than the highest known, whichever run is open: with runs 1 to 3 and run 2 open the
  // next is 4. If no runs could be read, it follows the open one.
  const int next = (runs.empty() ? run_ : std::max(run_, runs.back())) + 1;
  const bool made =
      history_.InTransaction("start run " + std::to_string(next) + " of the plan " + plan_.name,
                             kBudget, [&](QSqlDatabase& db, std::string& error) {
                               QSqlQuery query(db);
                               // Fails gives false, so the result is that of the insert, with the
                               // error filled in when it did not work.
                               return InsertRun(query, plan_, next) || Fails(query, error);
                             });
  if (!made) {
    problem_ = history_.Problem();
    return false;
  }
  // Naming the run opens exactly this one and adds its rows as waiting; the run before keeps its
  // own rows and their states.
  return Open(next);
}

// An empty list means no open run, no rows or a failed reading, and for the last problem_ says
// why. A list that broke off is cleared, so callers never see half a plan.
std::vector<RowStatus> PlanLedger::Rows() {
  std::vector<RowStatus> rows;
  if (planId_ == 0) return rows;
  const bool done = history_.InTransaction(
      "read the plan " + plan_.name, kBudget, [&](QSqlDatabase& db, std::string& error) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(
            QStringLiteral("SELECT row_number, room, serial, state, reason, event_uuid, changed_utc"
                           " FROM plan_rows WHERE plan_id = ? ORDER BY row_number"));
        query.addBindValue(planId_);
        if (!query.exec()) return Fails(query, error);
        while (query.next()) {
          RowStatus row;
          row.number = query.value(0).toInt();
          // Only the plan's own rows: the table is the plan's by its UUID,
          // but a row the file does not hold is nothing to show.
          if (!FindRow(plan_, row.number)) continue;
          row.room = FromQ(query.value(1));
          row.serial = FromQ(query.value(2));
          row.state = StateOfWord(FromQ(query.value(3)));
          row.reason = FromQ(query.value(4));
          row.eventUuid = FromQ(query.value(5));
          row.changedUtc = FromQ(query.value(6));
          rows.push_back(std::move(row));
        }
        if (query.lastError().isValid()) return Fails(query, error);
        return true;
      });
  problem_ = done ? std::string() : history_.Problem();
  if (!done) rows.clear();
  return rows;
}

// Reads the whole plan for one row, so a caller that needs several rows does better with Rows.
std::optional<RowStatus> PlanLedger::Row(int number) {
  for (RowStatus& row : Rows())
    if (row.number == number) return std::move(row);
  return std::nullopt;
}

// Waiting rows come first in file order, and failed ones only when none waits. With row 2 failed,
// 3 verified and 4 waiting the answer is 4, and 2 once 4 is done. Skipped rows are not offered
// until they are chosen again.
std::optional<int> PlanLedger::NextRow() {
  const std::vector<RowStatus> rows = Rows();
  for (const RowStatus& row : rows)
    if (row.state == RowState::Waiting) return row.number;
  for (const RowStatus& row : rows)
    if (row.state == RowState::Failed) return row.number;
  return std::nullopt;
}

// Counts the same two states that NextRow offers, so it reaches 0 just when NextRow has nothing
// more. After a failed reading it is 0 too.
int PlanLedger::RowsLeft() {
  int left = 0;
  for (const RowStatus& row : Rows())
    if (row.state == RowState::Waiting || row.state == RowState::Failed) ++left;
  return left;
}

// Finds the verified row that a unit already holds. Room and serial number must both match byte
// for byte, and a unit without a room number matches none.
std::optional<RowStatus> PlanLedger::VerifiedRowHeldBy(const std::string& unitRoom,
                                                       const std::string& unitSerial) {
  if (unitRoom.empty()) return std::nullopt;
  for (RowStatus& row : Rows())
    if (row.state == RowState::Verified && row.room == unitRoom && row.serial == unitSerial)
      return std::move(row);
  return std::nullopt;
}

// Every change of state that a caller asks for ends here. Reason and event id are always
// overwritten, so passing them empty clears them; an empty `serial` keeps the one held, and an
// empty `changedUtc` means now.
bool PlanLedger::SetState(int row, RowState state, const std::string& serial,
                          const std::string& reason, const std::string& eventUuid,
                          const std::string& changedUtc) {
  if (planId_ == 0 || !FindRow(plan_, row)) return false;
  const bool done = history_.InTransaction(
      "keep the state of row " + std::to_string(row) + " of the plan " + plan_.name, kBudget,
      [&](QSqlDatabase& db, std::string& error) {
        QSqlQuery query(db);
        // Noting the newest event id with the time keeps a STORE recorded before this change, even
        // in the same second, from being taken as a new proof by TakeUpProofs.
        query.prepare(QStringLiteral(
            "UPDATE plan_rows SET state = ?, reason = ?, event_uuid = ?, changed_utc = ?,"
            " serial = coalesce(?, serial),"
            " seen_event_id = (SELECT max(coalesce(max(id), 0), 1) FROM events)"
            " WHERE plan_id = ? AND row_number = ?"));
        query.addBindValue(QString::fromStdString(RowStateWord(state)));
        query.addBindValue(UnitText(reason));
        query.addBindValue(QString::fromStdString(eventUuid));
        query.addBindValue(changedUtc.empty() ? NowUtc() : QString::fromStdString(changedUtc));
        // An empty serial is bound as NULL, so that coalesce in the statement falls back to the
        // column's present value.
        query.addBindValue(serial.empty() ? QVariant() : QVariant(UnitText(serial)));
        query.addBindValue(planId_);
        query.addBindValue(row);
        if (!query.exec()) return Fails(query, error);
        // An UPDATE that matches no row is no error in SQL, so the count is what shows that the
        // row was really there.
        if (query.numRowsAffected() != 1) {
          error = "the row is not in the history";
          return false;
        }
        return true;
      });
  problem_ = done ? std::string() : history_.Problem();
  return done;
}

// `whyNot` is filled only when the records do not prove the row. False with `whyNot` left empty
// means that the row is unknown or could not be written, and PlanFollower tells the two apart by
// this: it marks the row failed only when there is a reason.
bool PlanLedger::MarkVerified(int row, const std::vector<std::string>& sent,
                              const std::vector<std::string>& readBack,
                              const std::string& eventUuid, std::string* whyNot) {
  const PlanRow* planRow = FindRow(plan_, row);
  if (!planRow) return false;
  if (const auto why = WhyNotProof(plan_, *planRow, sent, readBack)) {
    if (whyNot) *whyNot = *why;
    return false;
  }
  return SetState(row, RowState::Verified, SerialOfRecords(readBack), {}, eventUuid);
}

// Gives no serial number, so the row keeps the one it had.
bool PlanLedger::MarkFailed(int row, const std::string& reason, const std::string& eventUuid) {
  return SetState(row, RowState::Failed, {}, reason, eventUuid);
}

// Clears the reason and the event of an earlier try; the row then counts neither as left nor as
// verified.
bool PlanLedger::Skip(int row) {
  return SetState(row, RowState::Skipped, {}, {}, {});
}

// Also drops the link to the event that verified the row. As the change is stamped with the
// present time, an earlier STORE does not verify it again and only a new one can.
bool PlanLedger::ChooseAgain(int row) {
  return SetState(row, RowState::Waiting, {}, {}, {});
}

// The rows come first and the details of their events after, in a second reading. If that one
// fails, the lines are still returned, with the details found up to then.
std::vector<PlanReportLine> PlanLedger::ReportLines() {
  std::vector<PlanReportLine> lines;
  for (RowStatus& row : Rows()) {
    PlanReportLine line;
    line.row = std::move(row);
    lines.push_back(std::move(line));
  }
  if (lines.empty()) return lines;
  history_.InTransaction(
      "read the events of the plan " + plan_.name, kBudget,
      [&](QSqlDatabase& db, std::string& error) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral(
            "SELECT unit_version, technician, pc, sent_by FROM events WHERE uuid = ?"));
        for (PlanReportLine& line : lines) {
          // A row without an event, or whose event is not in this database, keeps its line with
          // the unit's version, technician and PC left empty.
          if (line.row.eventUuid.empty()) continue;
          query.addBindValue(QString::fromStdString(line.row.eventUuid));
          if (!query.exec()) return Fails(query, error);
          if (query.next()) {
            EventRow event = EventRowReader(query).Read(query);
            line.unitVersion = std::move(event.unitVersion);
            line.technician = std::move(event.technician);
            line.pc = std::move(event.pc);
            line.sentBy = std::move(event.sentBy);
          }
          // Ends the result before the next line binds its own id to the same prepared query.
          query.finish();
        }
        return true;
      });
  return lines;
}

}  // namespace dialset
