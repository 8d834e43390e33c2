#pragma once
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "history/history_changes.h"

namespace dialset {

// The team's history server: every PC's events on one PostgreSQL server.
// The local history file stays the first place every event is written; a
// sync sends the events waiting here and takes the other PCs' events back.
// Nothing here uses widgets, and nothing here ever blocks past its budget.

// The environment variable that names the server; it wins over the file.
inline constexpr const char* kHistoryServerVariable = "DIALSET_HISTORY_SERVER";
// The file in the working folder that names the server: one line, a libpq
// connection string ("host=... dbname=...") or URI ("postgresql://...").
inline constexpr const char* kHistoryServerFileName = "HistoryServer";

struct HistoryServerPlace {
  std::string connection;  // as written, checked: one line, printable, no password
  std::string from;        // kHistoryServerVariable, or the file's path
};

// Where the team's server is. DIALSET_HISTORY_SERVER wins over the file
// "HistoryServer" in `folder` (read safely: no link, no FIFO, bounded). Gives
// nothing when neither names a server, and nothing with `problem` set when the
// variable or the file is refused (more than one line, a control character,
// a password in it, a file that is not a plain file...).
std::optional<HistoryServerPlace> FindHistoryServer(const std::filesystem::path& folder,
                                                    std::string& problem);

enum class SyncResult {
  Done,         // everything waiting was sent and the team's events taken
  Unreachable,  // the server could not be reached (or stopped answering)
  Refused,      // the server answered but refuses us: wrong schema, no rights, bad login
  LocalFailed,  // the local history file could not be read or written
  Stopped,      // `stop` was set, or the budget ran out
};

// A team event this PC does not keep, as the local file remembers it.
struct RefusedEvent {
  std::string uuid;
  std::string sentBy;      // the server's login that sent it
  std::string reason;      // why this PC refused it
  std::string release;     // the release of DialSet that refused it
  std::string refusedUtc;  // when
};

struct SyncReport {
  SyncResult result = SyncResult::LocalFailed;
  int sent = 0;   // events this sync committed on the server
  int taken = 0;  // other PCs' events this sync kept in the local file
  // Those events, oldest first, for the history's views (HistoryChanges).
  std::vector<AddedEvent> added;
  int waiting = 0;  // events of this PC the server does not have yet, after the sync
  std::string why;  // what went wrong, in a few words; empty for Done
  // Why the team's events were taken from the beginning again (the server
  // is another one than the cursor's, or the cursor lies beyond it); empty
  // when the cursor went on.
  std::string restarted;
  // Events committed on the server that this sync could not take yet,
  // because a transaction older than theirs is still open there, and for
  // how long it has held them back at least (seconds).
  int heldBack = 0;
  long long heldBackSeconds = 0;
  // The team's events this PC refused (with their reasons), after the sync.
  std::vector<RefusedEvent> refused;
  // The most bytes of events' values one request of this sync asked the
  // server for: what bounds the sync's memory, whatever the server holds.
  long long mostBytesAsked = 0;
};

// The most bytes of values one request asks the server for.
inline constexpr long long kBytesAskedAtOnce = 1024 * 1024;

// One line on how the link to the server is protected, from the place's
// words (and PGHOST, PGSSLMODE): a socket on this PC, TLS with the server
// checked, or a weaker mode that the owner wrote.
std::string DescribeLink(const HistoryServerPlace& server);

// One sync: sends the waiting events in batches (one transaction each,
// conflicts on uuid ignored, marked synced only after the commit) and takes
// the other PCs' events after this PC's cursor. Opens its own connections, so
// it may run on any thread; gives up after `budget`; `stop` ends it early.
// Keeps its outcome in the local file for ReadSyncStatus().
SyncReport SyncOnce(const std::filesystem::path& folder, const HistoryServerPlace& server,
                    std::chrono::milliseconds budget, const std::atomic<bool>* stop = nullptr);

struct SyncStatus {
  int waiting = 0;             // events made here that the server does not have yet
  std::string lastSuccessUtc;  // ISO 8601 UTC of the last sync that ended Done; empty if none
  std::string lastFailureUtc;  // of the last sync that failed; empty if none
  std::string lastFailure;     // why it failed (or why the server's place is refused)
  bool refused = false;        // the server refuses us, or its place (file, variable) is refused
  // The first failure since the last success ("unreachable since 10:42");
  // empty while syncs succeed.
  std::string failingSinceUtc;
};

// The sync's state as the local file keeps it; fast, touches no network.
SyncStatus ReadSyncStatus(const std::filesystem::path& folder);

}  // namespace dialset
