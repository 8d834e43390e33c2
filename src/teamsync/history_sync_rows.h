#pragma once
#include <QSqlDatabase>
#include <string>
#include <vector>

#include "history/event_row.h"

namespace dialset {

// The local file's side of the team's sync: the SQL on the events and on
// sync_state, run inside HistoryStore::InTransaction (one transaction each).

// Why `row`, from another PC through the server, cannot be kept (the checks
// any value from outside passes); empty when it can. facility, room and
// serial are not checked: KeepTeamRows takes them from the records. A team
// row needs the server's login and arrival, and a time no more than a day
// after that arrival.
std::string TeamRowProblem(const EventRow& row);
// Whether `login` can be the server's login of an event: 1 to 63 bytes of
// UTF-8 without a control character (PostgreSQL's names are 63 bytes).
bool IsServerLogin(const std::string& login);

// Up to `limit` events made here that the server does not have yet, oldest
// first, from those numbered after `afterId` in this file.
bool WaitingRows(QSqlDatabase& db, long long afterId, int limit, std::vector<EventRow>& rows,
                 std::string& error);

// How many events made here the server does not have yet.
bool CountWaiting(QSqlDatabase& db, int& waiting, std::string& error);

// Marks these events as committed on the server.
bool MarkSynced(QSqlDatabase& db, const std::vector<std::string>& uuids, std::string& error);

// The UUIDs of `uuids` that the file does not hold.
bool MissingUuids(QSqlDatabase& db, const std::vector<std::string>& uuids,
                  std::vector<std::string>& missing, std::string& error);

// What the file keeps about one server.
struct SyncStateRow {
  std::string server;
  std::string cursor;  // where its events were taken up to; empty at first
  std::string lastSuccessUtc;
  std::string lastFailureUtc;
  std::string lastFailure;
  std::string failingSinceUtc;  // the first failure since the last success
  bool refused = false;         // the last failure was the server refusing us
  // Which server the cursor belongs to: the cluster's system identifier and
  // the database's id, "system:database"; empty before the first take.
  std::string serverIdentity;
};

// The row of `server`; a row with only the server's name when there is none.
bool ReadSyncState(QSqlDatabase& db, const std::string& server, SyncStateRow& state,
                   std::string& error);
bool WriteSyncState(QSqlDatabase& db, const SyncStateRow& state, std::string& error);

// A team event this PC would not keep: its UUID, the login that sent it,
// why, and which release of DialSet refused it (a later release tries it
// again).
struct RefusedRow {
  std::string uuid;
  std::string sentBy;
  std::string reason;
  std::string release;
  std::string refusedUtc;
};

// Keeps (or replaces) refusals of `server`'s events.
bool KeepRefused(QSqlDatabase& db, const std::string& server, const std::vector<RefusedRow>& rows,
                 std::string& error);
// The refusals of `server`'s events, oldest first.
bool ReadRefused(QSqlDatabase& db, const std::string& server, std::vector<RefusedRow>& rows,
                 std::string& error);
// Forgets the refusals of these events (they were kept after all).
bool ForgetRefused(QSqlDatabase& db, const std::string& server,
                   const std::vector<std::string>& uuids, std::string& error);

}  // namespace dialset
