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
#include "teamsync/team_sync.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cstdlib>

#include "history/history_store.h"
#include "history/history_sync_rows.h"
#include "teamsync/server_connection.h"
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

std::string Hex(const std::string& bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex().toStdString();
}

std::string FromHex(const QVariant& value) {
  return QByteArray::fromHex(value.toString().toLatin1()).toStdString();
}

// Literals the server reads as constants (quick to parse). The session has
// standard_conforming_strings on (server_connection.cpp), so a backslash is
// itself and a quote is doubled; the unit's bytes go as hex digits only.
std::string BytesLiteral(const std::string& bytes) {
  return "'\\x" + Hex(bytes) + "'::bytea";
}
std::string TextLiteral(const std::string& utf8) {
  std::string literal = "'";
  for (const char c : utf8) literal += c == '\'' ? std::string("''") : std::string(1, c);
  return literal + "'";
}
std::string ArrayLiteral(const std::vector<std::string>& records) {
  if (records.empty()) return "'{}'::bytea[]";
  std::string array = "ARRAY[";
  for (size_t i = 0; i < records.size(); ++i) array += (i ? ", " : "") + BytesLiteral(records[i]);
  return array + "]";
}

// Valid UTF-8 without a NUL: what a text column of the server takes.
bool IsServerText(const std::string& text) {
  if (text.find('\0') != std::string::npos) return false;
  return QString::fromStdString(text).toStdString() == text;
}

std::string SendProblem(const SyncRow& row) {
  if (row.uuid.size() != 36 || row.uuid.find_first_not_of("0123456789abcdef-") != std::string::npos)
    return "an event without a proper id";
  for (const std::string* text : {&row.pc, &row.technician, &row.timeUtc, &row.timeLocal,
                                  &row.command, &row.outcome, &row.portTarget, &row.planUuid})
    if (!IsServerText(*text)) return "an event with a text that is not UTF-8";
  return {};
}

std::string InsertStatement(const std::vector<const SyncRow*>& rows) {
  std::string sql =
      "INSERT INTO dialset.events (uuid, pc, technician, time_utc, time_local, command, port,"
      " port_target, unit_version, facility, room, serial, sent_count, outcome, outcome_text,"
      " messages, plan_uuid, plan_row, received, sent) VALUES ";
  for (size_t i = 0; i < rows.size(); ++i) {
    const SyncRow& r = *rows[i];
    sql += (i ? ",\n(" : "(") + ("'" + r.uuid + "'::uuid, ") + TextLiteral(r.pc) + ", " +
           TextLiteral(r.technician) + ", " + TextLiteral(r.timeUtc) + ", " +
           TextLiteral(r.timeLocal) + ", " + TextLiteral(r.command) + ", " +
           std::to_string(r.port) + ", " + TextLiteral(r.portTarget) + ", " +
           BytesLiteral(r.unitVersion) + ", " + BytesLiteral(r.facility) + ", " +
           BytesLiteral(r.room) + ", " + BytesLiteral(r.serial) + ", " +
           std::to_string(r.sentCount) + ", " + TextLiteral(r.outcome) + ", " +
           BytesLiteral(r.outcomeText) + ", " + BytesLiteral(r.messages) + ", " +
           TextLiteral(r.planUuid) + ", " + std::to_string(r.planRow) + ", " +
           ArrayLiteral(r.received) + ", " + ArrayLiteral(r.sent) + ")";
  }
  return sql + "\nON CONFLICT (uuid) DO NOTHING";
}

struct Cursor {
  unsigned long long tx = 0;
  long long seq = 0;
  std::string Text() const { return std::to_string(tx) + ":" + std::to_string(seq); }
};

// "tx:seq"; the start for anything else (taking again is harmless).
Cursor ParseCursor(const std::string& text) {
  Cursor cursor;
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() ||
      text.find_first_not_of("0123456789:") != std::string::npos ||
      text.find(':', colon + 1) != std::string::npos || text.size() > 42)
    return cursor;
  cursor.tx = std::strtoull(text.substr(0, colon).c_str(), nullptr, 10);
  cursor.seq = std::strtoll(text.substr(colon + 1).c_str(), nullptr, 10);
  return cursor;
}

std::vector<std::string> SplitRecords(int count, const QVariant& joined) {
  std::vector<std::string> records;
  if (count <= 0) return records;
  const QList<QByteArray> parts = joined.toString().toLatin1().split(',');
  for (const QByteArray& part : parts) records.push_back(QByteArray::fromHex(part).toStdString());
  if (static_cast<int>(records.size()) != count) records.clear();
  return records;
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
      std::vector<SyncRow> rows;
      if (!local_.InTransaction("read the events waiting for the server", kLocalBudget,
                                [&](QSqlDatabase& db, std::string& error) {
                                  return WaitingRows(db, after, batch, rows, error);
                                }))
        return Finish(SyncResult::LocalFailed, local_.Problem());
      if (rows.empty()) return std::nullopt;
      after = rows.back().localId;
      std::vector<const SyncRow*> sendable;
      std::vector<std::string> uuids;
      for (const SyncRow& row : rows) {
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
      QSqlQuery query(server_.Db());
      if (!query.exec(QStringLiteral("BEGIN"))) return ServerFailed(query.lastError(), "begin");
      if (!query.exec(QString::fromStdString(InsertStatement(sendable)))) {
        const QSqlError error = query.lastError();
        query.exec(QStringLiteral("ROLLBACK"));
        return ServerFailed(error, "send the waiting events");
      }
      if (!query.exec(QStringLiteral("COMMIT")))
        return ServerFailed(query.lastError(), "commit the waiting events");
      // Committed: only now are they the server's.
      if (!local_.InTransaction(
              "mark the events the server has", kLocalBudget,
              [&](QSqlDatabase& db, std::string& error) { return MarkSynced(db, uuids, error); }))
        return Finish(SyncResult::LocalFailed, local_.Problem());
      sent_ += static_cast<int>(uuids.size());
    }
  }

  std::optional<SyncReport> Take() {
    const int batch = BatchSize();
    while (true) {
      if (Stopped()) return Finish(SyncResult::Stopped, "stopped before the team's events came");
      const Cursor cursor = ParseCursor(state_.cursor);
      std::string why;
      if (!server_.SetStatementBudget(Left(), why))
        return Finish(SyncResult::Unreachable, "cannot reach the server: " + why);
      QSqlQuery query(server_.Db());
      query.setForwardOnly(true);
      // One snapshot for the ids and the rows: the ids first, in the
      // cursor's order, then whole rows only for the events the file lacks
      // (a first sync finds its own events there too).
      if (!query.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")))
        return ServerFailed(query.lastError(), "begin");
      const QString ids = QStringLiteral(
          "SELECT tx::text, seq, uuid::text FROM dialset.events"
          " WHERE (tx, seq) > ('%1'::xid8, %2)"
          " AND tx < pg_snapshot_xmin(pg_current_snapshot())"
          " ORDER BY tx, seq LIMIT %3");
      if (!query.exec(ids.arg(cursor.tx).arg(cursor.seq).arg(batch))) {
        const QSqlError error = query.lastError();
        query.exec(QStringLiteral("ROLLBACK"));
        return ServerFailed(error, "take the team's events");
      }
      Cursor last = cursor;
      int read = 0;
      std::vector<std::string> uuids;
      while (query.next()) {
        ++read;
        last.tx = query.value(0).toString().toULongLong();
        last.seq = query.value(1).toLongLong();
        const std::string uuid = query.value(2).toString().toStdString();
        if (uuid.size() == 36 && uuid.find_first_not_of("0123456789abcdef-") == std::string::npos)
          uuids.push_back(uuid);
      }
      const QSqlError idsError = query.lastError();
      query.finish();
      if (idsError.isValid()) {
        query.exec(QStringLiteral("ROLLBACK"));
        return ServerFailed(idsError, "take the team's events");
      }
      std::vector<std::string> missing;
      if (!local_.InTransaction("look for the team's events", kLocalBudget,
                                [&](QSqlDatabase& db, std::string& error) {
                                  return MissingUuids(db, uuids, missing, error);
                                })) {
        query.exec(QStringLiteral("ROLLBACK"));
        return Finish(SyncResult::LocalFailed, local_.Problem());
      }
      std::string wanted;
      for (const std::string& uuid : missing) wanted += (wanted.empty() ? "" : ",") + uuid;
      const QString select = QStringLiteral(
          "SELECT tx::text, seq, uuid::text, pc, technician, time_utc, time_local, command,"
          " port, port_target, encode(unit_version, 'hex'), sent_count, outcome,"
          " encode(outcome_text, 'hex'), encode(messages, 'hex'), plan_uuid, plan_row,"
          " cardinality(received), (SELECT string_agg(encode(r, 'hex'), ',' ORDER BY o)"
          "   FROM unnest(received) WITH ORDINALITY AS u(r, o)),"
          " cardinality(sent), (SELECT string_agg(encode(r, 'hex'), ',' ORDER BY o)"
          "   FROM unnest(sent) WITH ORDINALITY AS u(r, o))"
          " FROM dialset.events WHERE uuid = ANY('{%1}'::uuid[]) ORDER BY tx, seq");
      if (!missing.empty() && !query.exec(select.arg(QString::fromStdString(wanted)))) {
        const QSqlError error = query.lastError();
        query.exec(QStringLiteral("ROLLBACK"));
        return ServerFailed(error, "take the team's events");
      }
      std::vector<SyncRow> rows;
      while (!missing.empty() && query.next()) {
        SyncRow row;
        row.uuid = query.value(2).toString().toStdString();
        row.pc = query.value(3).toString().toStdString();
        row.technician = query.value(4).toString().toStdString();
        row.timeUtc = query.value(5).toString().toStdString();
        row.timeLocal = query.value(6).toString().toStdString();
        row.command = query.value(7).toString().toStdString();
        row.port = query.value(8).toInt();
        row.portTarget = query.value(9).toString().toStdString();
        row.unitVersion = FromHex(query.value(10));
        row.sentCount = query.value(11).toInt();
        row.outcome = query.value(12).toString().toStdString();
        row.outcomeText = FromHex(query.value(13));
        row.messages = FromHex(query.value(14));
        row.planUuid = query.value(15).toString().toStdString();
        row.planRow = query.value(16).toInt();
        row.received = SplitRecords(query.value(17).toInt(), query.value(18));
        row.sent = SplitRecords(query.value(19).toInt(), query.value(20));
        if (const std::string problem = TeamRowProblem(row); !problem.empty()) {
          ++refusedRows_;
          refusedWhy_ = "the server's event " + (row.uuid.size() == 36 ? row.uuid : "?") +
                        " is not kept: " + problem;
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
      if (!query.exec(QStringLiteral("COMMIT")))
        return ServerFailed(query.lastError(), "take the team's events");
      if (read == 0) return std::nullopt;
      int kept = 0;
      SyncStateRow next = state_;
      next.cursor = last.Text();
      if (!local_.InTransaction(
              "keep the team's events", kLocalBudget, [&](QSqlDatabase& db, std::string& error) {
                return KeepTeamRows(db, rows, kept, error) && WriteSyncState(db, next, error);
              }))
        return Finish(SyncResult::LocalFailed, local_.Problem());
      state_ = next;
      taken_ += kept;
      if (read < batch) return std::nullopt;
    }
  }

  SyncReport Finish(SyncResult result, std::string why) {
    SyncReport report{result, sent_, taken_, 0, std::move(why)};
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
    local_.InTransaction(
        "keep the sync's state", kLocalBudget, [&](QSqlDatabase& db, std::string& error) {
          return WriteSyncState(db, next, error) && CountWaiting(db, report.waiting, error);
        });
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
  int refusedRows_ = 0;
  std::string refusedWhy_;
  std::string unsendable_;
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
