// One sync between the local history file and the team's server.
//
// Sending: the events made here that wait go up in batches, each one
// INSERT ... ON CONFLICT (uuid) DO NOTHING in its own transaction, and are
// marked synced in the local file only after the server's COMMIT answered.
// A crash or a cut line before that leaves them waiting; the next sync
// sends them again and the server ignores the copies it has: nothing lost,
// nothing doubled.
//
// Taking: the server numbers its rows (seq) when they are inserted, but
// transactions commit in any order, so a row with a lower number can appear
// after one with a higher number was taken. Each row also keeps the id of
// the transaction that inserted it (tx, a 64-bit id that only grows), and a
// sync takes only rows whose transaction is older than the oldest one still
// running on the server (the xmin of its snapshot): every such transaction
// has ended, so all its rows are visible and no row can join them later.
// The cursor is the last (tx, seq) taken, and the rows are taken in that
// order; the rows and the cursor are kept in one local transaction, and
// taking the same event twice is harmless (its UUID is already there).
//
// Nothing is taken on the server's word alone. The cursor belongs to one
// server (its cluster's identifier and the database's id): on another one,
// or when the cursor lies beyond the server's newest transaction (a server
// restored from a dump), taking starts from the beginning again. A batch
// asks for the events' lengths first, refuses those beyond what this PC
// takes (kept in sync_refused with the login that sent them, and looked at
// again by another release), and asks for the others' values a bounded
// share at a time, so that no row on the server can make a sync large or
// stop it. Events that a transaction left open on the server holds back
// are counted and told, with how long it has held them.
#include "teamsync/team_sync.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>

#include "history/event_insert.h"
#include "history/history_store.h"
#include "model/versions.h"
#include "teamsync/history_sync_rows.h"
#include "teamsync/server_connection.h"
#include "teamsync/server_rows.h"
#include "teamsync/server_schema.h"

namespace dialset {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kDefaultBatch = 500;
constexpr milliseconds kLocalBudget{10000};

// Events a batch holds; DIALSET_SYNC_BATCH (1 to 5000) tunes it.
int BatchSize() {
  const char* text = std::getenv("DIALSET_SYNC_BATCH");
  if (!text || !*text) return kDefaultBatch;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return (*end == '\0' && value >= 1 && value <= 5000) ? static_cast<int>(value) : kDefaultBatch;
}

std::string NowUtc() {
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
}

class Sync {
 public:
  Sync(const std::filesystem::path& folder, const HistoryServerPlace& server, milliseconds budget,
       const std::atomic<bool>* stop)
      : local_(folder),
        server_(server, budget),
        place_(server),
        deadline_(Clock::now() + budget),
        stop_(stop) {}

  SyncReport Run() {
    if (!local_.InTransaction("read the sync's state", kLocalBudget,
                              [&](QSqlDatabase& db, std::string& error) {
                                return ReadSyncState(db, place_.connection, state_, error);
                              }))
      return Finish(SyncResult::LocalFailed, local_.Problem());
    std::string why;
    switch (server_.Open(why)) {
      case ServerConnection::Opened::Yes:
        break;
      case ServerConnection::Opened::Unreachable:
        return Finish(SyncResult::Unreachable, "cannot reach the server: " + why);
      case ServerConnection::Opened::Refused:
        return Finish(SyncResult::Refused, "the server refused the connection: " + why);
    }
    const ServerSchemaFinding schema = FindServerSchema(server_.Db());
    switch (schema.kind) {
      case ServerSchemaKind::Ours:
      // An older schema of ours holds the same columns, without the
      // server's own checks: the PC's checks stand alone there.
      case ServerSchemaKind::Older:
        break;
      case ServerSchemaKind::Unreadable:
        return Finish(schema.sqlState.empty() || schema.sqlState.rfind("08", 0) == 0
                          ? SyncResult::Unreachable
                          : SyncResult::Refused,
                      "cannot read the server's schema: " + schema.detail);
      case ServerSchemaKind::Empty:
        return Finish(SyncResult::Refused,
                      "the server has no team history yet (dialset-cli history init-server)");
      default:
        return Finish(SyncResult::Refused, schema.detail);
    }
    if (auto failed = Send()) return *failed;
    if (auto failed = Take()) return *failed;
    return Finish(SyncResult::Done, {});
  }

 private:
  bool Stopped() const { return (stop_ && stop_->load()) || Clock::now() >= deadline_; }
  milliseconds Left() const {
    return std::chrono::duration_cast<milliseconds>(deadline_ - Clock::now());
  }

  std::optional<SyncReport> ServerFailed(const QSqlError& error, const std::string& doing) {
    return Finish(IsOutOfReach(error) ? SyncResult::Unreachable : SyncResult::Refused,
                  "cannot " + doing + " on the server: " + ErrorText(error));
  }

  std::optional<SyncReport> Send() {
    const int batch = BatchSize();
    long long after = 0;
    while (true) {
      if (Stopped()) return Finish(SyncResult::Stopped, "stopped before everything was sent");
      std::vector<EventRow> rows;
      if (!local_.InTransaction("read the events waiting for the server", kLocalBudget,
                                [&](QSqlDatabase& db, std::string& error) {
                                  return WaitingRows(db, after, batch, rows, error);
                                }))
        return Finish(SyncResult::LocalFailed, local_.Problem());
      if (rows.empty()) return std::nullopt;
      after = rows.back().localId;
      std::vector<const EventRow*> sendable;
      std::vector<std::string> uuids;
      for (const EventRow& row : rows) {
        if (const std::string problem = SendProblem(row); !problem.empty()) {
          unsendable_ = "the file holds " + problem + " (number " + std::to_string(row.localId) +
                        "); it stays here";
          continue;
        }
        sendable.push_back(&row);
        uuids.push_back(row.uuid);
      }
      if (sendable.empty()) continue;
      std::string why;
      if (!server_.SetStatementBudget(Left(), why))
        return Finish(SyncResult::Unreachable, "cannot reach the server: " + why);
      QSqlError error;
      if (!InsertCommitted(sendable, error)) {
        if (!IsRowRefused(error)) return ServerFailed(error, "send the waiting events");
        // The server's checks refuse an event of the batch: each one alone,
        // so that the others go and only the refused ones wait.
        sendable.clear();
        uuids.clear();
        for (const EventRow& row : rows) {
          if (!SendProblem(row).empty()) continue;
          if (Stopped()) return Finish(SyncResult::Stopped, "stopped before everything was sent");
          if (InsertCommitted({&row}, error)) {
            uuids.push_back(row.uuid);
          } else if (IsRowRefused(error)) {
            unsendable_ = "the server refuses this PC's event " + row.uuid + " (" +
                          ErrorText(error) + "); it stays here";
          } else {
            if (!uuids.empty()) MarkSent(uuids);
            return ServerFailed(error, "send the waiting events");
          }
        }
      }
      // Committed: only now are they the server's.
      if (!MarkSent(uuids)) return Finish(SyncResult::LocalFailed, local_.Problem());
    }
  }

  // A check of the server (or a value it cannot take) refused a row: the
  // statement, not the link, failed.
  static bool IsRowRefused(const QSqlError& error) {
    const std::string state = error.nativeErrorCode().toStdString();
    return state.rfind("23", 0) == 0 || state.rfind("22", 0) == 0;
  }

  // Inserts the rows in one transaction; true once the server's COMMIT
  // answered.
  bool InsertCommitted(const std::vector<const EventRow*>& rows, QSqlError& error) {
    QSqlQuery query(server_.Db());
    if (!query.exec(QStringLiteral("BEGIN"))) {
      error = query.lastError();
      return false;
    }
    if (!query.exec(QString::fromStdString(InsertStatement(rows)))) {
      error = query.lastError();
      query.exec(QStringLiteral("ROLLBACK"));
      return false;
    }
    if (!query.exec(QStringLiteral("COMMIT"))) {
      error = query.lastError();
      return false;
    }
    return true;
  }

  bool MarkSent(const std::vector<std::string>& uuids) {
    if (uuids.empty()) return true;
    if (!local_.InTransaction(
            "mark the events the server has", kLocalBudget,
            [&](QSqlDatabase& db, std::string& error) { return MarkSynced(db, uuids, error); }))
      return false;
    sent_ += static_cast<int>(uuids.size());
    return true;
  }

  // Which server this is, before anything is taken: a cursor belongs to
  // one server. When the server is another one (a new cluster, one
  // restored from a dump) or the cursor lies beyond the server's newest
  // transaction, the cursor would wait there for ever while new events pass
  // under it: the team's events are taken from the beginning again instead
  // (an event taken twice is kept once, by its UUID).
  std::optional<SyncReport> KnowTheServer() {
    std::string why;
    if (!server_.SetStatementBudget(Left(), why))
      return Finish(SyncResult::Unreachable, "cannot reach the server: " + why);
    QSqlQuery query(server_.Db());
    query.setForwardOnly(true);
    // The cluster's identifier may be closed to the login: the database's
    // id and the transaction check still stand then.
    std::string system = "?";
    if (query.exec(QStringLiteral("SELECT system_identifier::text FROM pg_control_system()")) &&
        query.next())
      system = query.value(0).toString().toStdString();
    query.finish();
    if (!query.exec(QStringLiteral(
            "SELECT (SELECT oid::text FROM pg_database WHERE datname = current_database()),"
            " pg_snapshot_xmax(pg_current_snapshot())::text")) ||
        !query.next())
      return ServerFailed(query.lastError(), "tell which server this is");
    const std::string identity = system + ":" + query.value(0).toString().toStdString();
    const unsigned long long newest = query.value(1).toString().toULongLong();
    query.finish();
    const Cursor cursor = ParseCursor(state_.cursor);
    if (!state_.serverIdentity.empty() && state_.serverIdentity != identity)
      restarted_ =
          "the server is not the one this PC took the team's events from before (a new "
          "cluster, or one restored from a dump): its events are taken from the beginning again";
    else if (cursor.tx >= newest && cursor.tx > 0)
      restarted_ =
          "this PC's place in the server's events lies beyond the server's newest transaction "
          "(a server restored from a dump?): its events are taken from the beginning again";
    if (!restarted_.empty()) state_.cursor.clear();
    state_.serverIdentity = identity;
    return std::nullopt;
  }

  void Refuse(const std::string& uuid, const std::string& sentBy, const std::string& reason) {
    const std::string id = IsUuidText(uuid) ? uuid : "?";
    const std::string login = IsServerLogin(sentBy) ? sentBy : "?";
    ++refusedRows_;
    refusedWhy_ = "the server's event " + id + " sent by " + login + " is not kept: " + reason;
    if (id != "?") refusals_.push_back({id, login, reason, std::string(kProgramVersion), NowUtc()});
  }

  // Keeps what was taken (and the refusals so far) in the local file, a
  // few events a transaction, so that a command's event written meanwhile
  // never waits long for the file; the cursor moves with the last of them.
  // A sync stopped in between takes the rest again next time (an event
  // kept twice is kept once, by its UUID).
  bool KeepLocally(const std::vector<EventRow>& rows, const SyncStateRow* next) {
    constexpr size_t kEventsATransaction = 50;
    size_t from = 0;
    do {
      const size_t to = std::min(rows.size(), from + kEventsATransaction);
      const std::vector<EventRow> some(rows.begin() + static_cast<std::ptrdiff_t>(from),
                                       rows.begin() + static_cast<std::ptrdiff_t>(to));
      const bool last = to == rows.size();
      int kept = 0;
      std::vector<AddedEvent> added;
      std::vector<std::string> uuids;
      for (const EventRow& row : some) uuids.push_back(row.uuid);
      const bool done = local_.InTransaction(
          "keep the team's events", kLocalBudget, [&](QSqlDatabase& db, std::string& error) {
            added.clear();
            return KeepTeamRows(db, some, kept, error, &added) &&
                   ForgetRefused(db, place_.connection, uuids, error) &&
                   (!last || KeepRefused(db, place_.connection, refusals_, error)) &&
                   (!last || !next || WriteSyncState(db, *next, error));
          });
      if (!done) return false;
      taken_ += kept;
      added_.insert(added_.end(), std::make_move_iterator(added.begin()),
                    std::make_move_iterator(added.end()));
      from = to;
    } while (from < rows.size());
    refusals_.clear();
    return true;
  }

  // Asks for the values of `wanted` (each known to fit) a bounded share at
  // a time, checks each event and keeps those that pass.
  std::optional<SyncReport> Fetch(QSqlQuery& query,
                                  const std::vector<const MeasuredEvent*>& wanted) {
    size_t next = 0;
    while (next < wanted.size()) {
      std::string uuids;
      long long bytes = 0;
      // At least one event a request; never more than the share otherwise.
      while (next < wanted.size() &&
             (uuids.empty() || bytes + wanted[next]->bytes <= kBytesAskedAtOnce)) {
        bytes += wanted[next]->bytes;
        uuids += (uuids.empty() ? "" : ",") + wanted[next]->uuid;
        ++next;
      }
      mostBytesAsked_ = std::max(mostBytesAsked_, bytes);
      if (!query.exec(ValuesSelect().arg(QString::fromStdString(uuids)))) {
        const QSqlError error = query.lastError();
        query.exec(QStringLiteral("ROLLBACK"));
        return ServerFailed(error, "take the team's events");
      }
      std::vector<EventRow> rows;
      const ServerRowReader reader(query);
      while (query.next()) {
        EventRow row = reader.Read(query);
        if (const std::string problem = TeamRowProblem(row); !problem.empty()) {
          Refuse(row.uuid, row.sentBy, problem);
          continue;
        }
        rows.push_back(std::move(row));
      }
      const QSqlError readError = query.lastError();
      query.finish();
      if (readError.isValid()) {
        query.exec(QStringLiteral("ROLLBACK"));
        return ServerFailed(readError, "take the team's events");
      }
      if (!KeepLocally(rows, nullptr)) {
        query.exec(QStringLiteral("ROLLBACK"));
        return Finish(SyncResult::LocalFailed, local_.Problem());
      }
    }
    return std::nullopt;
  }

  // Measures the events `where` chooses, refuses those too large, and takes
  // the others that the file lacks. `found` gets what was measured.
  std::optional<SyncReport> TakeChosen(QSqlQuery& query, const QString& where,
                                       std::vector<MeasuredEvent>& found) {
    if (!MeasureEvents(query, where, found)) {
      const QSqlError error = query.lastError();
      query.exec(QStringLiteral("ROLLBACK"));
      return ServerFailed(error, "take the team's events");
    }
    query.finish();
    std::vector<std::string> uuids;
    for (const MeasuredEvent& m : found)
      if (IsUuidText(m.uuid)) uuids.push_back(m.uuid);
    std::vector<std::string> missing;
    if (!local_.InTransaction("look for the team's events", kLocalBudget,
                              [&](QSqlDatabase& db, std::string& error) {
                                return MissingUuids(db, uuids, missing, error);
                              })) {
      query.exec(QStringLiteral("ROLLBACK"));
      return Finish(SyncResult::LocalFailed, local_.Problem());
    }
    const std::set<std::string> lacking(missing.begin(), missing.end());
    std::vector<const MeasuredEvent*> wanted;
    std::vector<std::string> present;
    for (const MeasuredEvent& m : found) {
      if (!lacking.count(m.uuid)) {
        present.push_back(m.uuid);
        continue;
      }
      if (!m.tooLarge.empty())
        Refuse(m.uuid, m.sentBy, m.tooLarge);
      else
        wanted.push_back(&m);
    }
    // An event refused once and held here by now needs no second look.
    if (!present.empty() &&
        !local_.InTransaction("forget the team's events refused before", kLocalBudget,
                              [&](QSqlDatabase& db, std::string& error) {
                                return ForgetRefused(db, place_.connection, present, error);
                              })) {
      query.exec(QStringLiteral("ROLLBACK"));
      return Finish(SyncResult::LocalFailed, local_.Problem());
    }
    return Fetch(query, wanted);
  }

  // The events another release of DialSet refused are looked at again: this
  // release may take them (its checks differ).
  std::optional<SyncReport> RetryRefused() {
    std::vector<RefusedRow> refused;
    if (!local_.InTransaction("read the team's events refused before", kLocalBudget,
                              [&](QSqlDatabase& db, std::string& error) {
                                return ReadRefused(db, place_.connection, refused, error);
                              }))
      return Finish(SyncResult::LocalFailed, local_.Problem());
    std::vector<std::string> again;
    for (const RefusedRow& row : refused)
      if (row.release != kProgramVersion && IsUuidText(row.uuid)) again.push_back(row.uuid);
    const size_t batch = static_cast<size_t>(BatchSize());
    for (size_t from = 0; from < again.size(); from += batch) {
      std::string uuids;
      for (size_t i = from; i < std::min(again.size(), from + batch); ++i)
        uuids += (uuids.empty() ? "" : ",") + again[i];
      std::vector<MeasuredEvent> found;
      if (auto failed = TakeBatch(
              QStringLiteral("uuid = ANY('{%1}'::uuid[])").arg(QString::fromStdString(uuids)),
              found))
        return failed;
      // One the server no longer holds is looked at once by each release.
      std::set<std::string> seen;
      for (const MeasuredEvent& m : found) seen.insert(m.uuid);
      for (const RefusedRow& row : refused)
        if (row.release != kProgramVersion && !seen.count(row.uuid) &&
            uuids.find(row.uuid) != std::string::npos)
          refusals_.push_back(
              {row.uuid, row.sentBy, row.reason, std::string(kProgramVersion), row.refusedUtc});
      if (!KeepLocally({}, nullptr)) return Finish(SyncResult::LocalFailed, local_.Problem());
    }
    return std::nullopt;
  }

  // Events committed on the server that the cursor may not pass yet: a
  // transaction older than theirs is still open there. How long it has been
  // open, as the login may see it, else since the first of them arrived.
  void LookForHeldBack() {
    std::string why;
    if (!server_.SetStatementBudget(Left(), why)) return;
    const Cursor cursor = ParseCursor(state_.cursor);
    QSqlQuery query(server_.Db());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT count(*), coalesce(extract(epoch FROM now() -"
                                   " min(arrived))::bigint, 0) FROM dialset.events"
                                   " WHERE (tx, seq) > ('%1'::xid8, %2)"
                                   " AND tx >= pg_snapshot_xmin(pg_current_snapshot())"
                                   // Restored events from beyond this server's
                                   // transactions are no open transaction's doing.
                                   " AND tx < pg_snapshot_xmax(pg_current_snapshot())")
                        .arg(cursor.tx)
                        .arg(cursor.seq)) ||
        !query.next())
      return;
    heldBack_ = query.value(0).toInt();
    heldBackSeconds_ = query.value(1).toLongLong();
    query.finish();
    if (heldBack_ == 0) return;
    if (query.exec(QStringLiteral(
            "SELECT extract(epoch FROM now() - min(xact_start))::bigint FROM pg_stat_activity"
            " WHERE backend_xid IS NOT NULL AND pid <> pg_backend_pid()")) &&
        query.next() && !query.value(0).isNull())
      heldBackSeconds_ = std::max(heldBackSeconds_, query.value(0).toLongLong());
  }

  std::optional<SyncReport> Take() {
    if (auto failed = KnowTheServer()) return failed;
    if (auto failed = RetryRefused()) return failed;
    const bool fromTheBeginning = state_.cursor.empty();
    if (auto failed = TakeInOrder()) return failed;
    if (fromTheBeginning)
      if (auto failed = TakeRestored()) return failed;
    LookForHeldBack();
    return std::nullopt;
  }

  // One batch of the team's events that `where` chooses (a condition and its
  // order, with a limit), in one snapshot for their lengths and their values:
  // the lengths first, then the values only of the events the file lacks (a
  // first sync finds its own events there too), a bounded share a request.
  std::optional<SyncReport> TakeBatch(const QString& where, std::vector<MeasuredEvent>& found) {
    if (Stopped()) return Finish(SyncResult::Stopped, "stopped before the team's events came");
    std::string why;
    if (!server_.SetStatementBudget(Left(), why))
      return Finish(SyncResult::Unreachable, "cannot reach the server: " + why);
    QSqlQuery query(server_.Db());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")))
      return ServerFailed(query.lastError(), "begin");
    if (auto failed = TakeChosen(query, where, found)) return failed;
    if (!query.exec(QStringLiteral("COMMIT")))
      return ServerFailed(query.lastError(), "take the team's events");
    return std::nullopt;
  }

  // The events after the cursor, in the order of their transactions.
  std::optional<SyncReport> TakeInOrder() {
    const int batch = BatchSize();
    while (true) {
      const Cursor cursor = ParseCursor(state_.cursor);
      std::vector<MeasuredEvent> found;
      if (auto failed = TakeBatch(QStringLiteral("(tx, seq) > ('%1'::xid8, %2)"
                                                 " AND tx < pg_snapshot_xmin(pg_current_snapshot())"
                                                 " ORDER BY tx, seq LIMIT %3")
                                      .arg(cursor.tx)
                                      .arg(cursor.seq)
                                      .arg(batch),
                                  found))
        return failed;
      if (found.empty()) return std::nullopt;
      SyncStateRow next = state_;
      next.cursor = found.back().at.Text();
      if (!KeepLocally({}, &next)) return Finish(SyncResult::LocalFailed, local_.Problem());
      state_ = next;
      if (static_cast<int>(found.size()) < batch) return std::nullopt;
    }
  }

  // Events restored from a dump keep the transaction ids of the server they
  // were dumped from, which may lie beyond every transaction of this one:
  // the cursor reaches them only once this server's transactions pass them.
  // Such an id cannot be a transaction of this server's (none has begun
  // with it), so the event was committed before the restore and is taken
  // at once, by its number, when a PC takes from the beginning. The cursor
  // stays where it is (passing them later again is harmless).
  std::optional<SyncReport> TakeRestored() {
    const int batch = BatchSize();
    long long after = 0;
    while (true) {
      std::vector<MeasuredEvent> found;
      if (auto failed =
              TakeBatch(QStringLiteral("tx >= pg_snapshot_xmax(pg_current_snapshot()) AND seq > %1"
                                       " ORDER BY seq LIMIT %2")
                            .arg(after)
                            .arg(batch),
                        found))
        return failed;
      if (!KeepLocally({}, nullptr)) return Finish(SyncResult::LocalFailed, local_.Problem());
      if (static_cast<int>(found.size()) < batch) return std::nullopt;
      after = found.back().at.seq;
    }
  }

  SyncReport Finish(SyncResult result, std::string why) {
    SyncReport report;
    report.result = result;
    report.sent = sent_;
    report.taken = taken_;
    report.added = std::move(added_);
    report.why = std::move(why);
    report.restarted = restarted_;
    report.heldBack = heldBack_;
    report.heldBackSeconds = heldBackSeconds_;
    report.mostBytesAsked = mostBytesAsked_;
    if (result == SyncResult::Done && report.why.empty()) {
      if (!unsendable_.empty()) report.why = unsendable_;
      if (refusedRows_ > 0)
        report.why += (report.why.empty() ? "" : "; ") + std::to_string(refusedRows_) +
                      " of the server's events were refused (" + refusedWhy_ + ")";
    }
    const std::string now = NowUtc();
    SyncStateRow next = state_;
    if (result == SyncResult::Done) {
      next.lastSuccessUtc = now;
      next.failingSinceUtc.clear();
      next.refused = false;
    } else if (result != SyncResult::Stopped && result != SyncResult::LocalFailed) {
      next.lastFailureUtc = now;
      next.lastFailure = report.why;
      if (next.failingSinceUtc.empty()) next.failingSinceUtc = now;
      next.refused = result == SyncResult::Refused;
    }
    std::vector<RefusedRow> refused;
    local_.InTransaction(
        "keep the sync's state", kLocalBudget, [&](QSqlDatabase& db, std::string& error) {
          return WriteSyncState(db, next, error) && CountWaiting(db, report.waiting, error) &&
                 KeepRefused(db, place_.connection, refusals_, error) &&
                 ReadRefused(db, place_.connection, refused, error);
        });
    refusals_.clear();
    for (const RefusedRow& row : refused)
      report.refused.push_back({row.uuid, row.sentBy, row.reason, row.release, row.refusedUtc});
    return report;
  }

  HistoryStore local_;
  ServerConnection server_;
  HistoryServerPlace place_;
  Clock::time_point deadline_;
  const std::atomic<bool>* stop_;
  SyncStateRow state_;
  int sent_ = 0;
  int taken_ = 0;
  std::vector<AddedEvent> added_;  // what the kept events are, for the views
  int refusedRows_ = 0;
  std::string refusedWhy_;
  std::string unsendable_;
  std::string restarted_;
  int heldBack_ = 0;
  long long heldBackSeconds_ = 0;
  long long mostBytesAsked_ = 0;
  std::vector<RefusedRow> refusals_;  // not yet kept in the local file
};

}  // namespace

SyncReport SyncOnce(const std::filesystem::path& folder, const HistoryServerPlace& server,
                    std::chrono::milliseconds budget, const std::atomic<bool>* stop) {
  return Sync(folder, server, budget, stop).Run();
}

SyncStatus ReadSyncStatus(const std::filesystem::path& folder) {
  SyncStatus status;
  std::error_code ec;
  if (!std::filesystem::exists(folder / HistoryStore::kFileName, ec)) return status;
  std::string problem;
  const std::optional<HistoryServerPlace> place = FindHistoryServer(folder, problem);
  HistoryStore local(folder);
  SyncStateRow state;
  local.InTransaction("read the sync's state", kLocalBudget,
                      [&](QSqlDatabase& db, std::string& error) {
                        return CountWaiting(db, status.waiting, error) &&
                               (!place || ReadSyncState(db, place->connection, state, error));
                      });
  status.lastSuccessUtc = state.lastSuccessUtc;
  status.lastFailureUtc = state.lastFailureUtc;
  status.lastFailure = state.lastFailure;
  status.failingSinceUtc = state.failingSinceUtc;
  status.refused = state.refused;
  if (!problem.empty()) {
    status.lastFailure = problem;
    status.refused = true;
  }
  return status;
}

}  // namespace dialset
