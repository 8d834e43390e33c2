#pragma once
#include <QTimeZone>
#include <chrono>
#include <string>

namespace dialset {

// What the window knows of the sync with the team's history server, as the
// local history file keeps it (the window does not speak to the server).
struct SyncView {
  bool serverNamed = false;    // a server is named (or its place is refused: see `problem`)
  std::string problem;         // why the server's place (file or variable) is refused
  int waiting = 0;             // events made here that the server does not have yet
  std::string lastSuccessUtc;  // ISO 8601 UTC; empty when none
  std::string lastFailureUtc;
  std::string lastFailure;      // why the last sync failed
  std::string failingSinceUtc;  // the first failure since the last success; empty while it works
  bool refused = false;         // the server refuses this PC (schema, rights, login)
  bool unreachable = false;     // the last sync could not reach the server
  // What the history file's first look on the sync's thread found wrong
  // (a damaged file moved aside); empty when nothing.
  std::string historyProblem;
  // How the link to the server is protected (one line); empty when unknown.
  std::string link;
  // Events committed on the server that the last sync could not take yet,
  // held back by a transaction open there, and for how long at least.
  int heldBack = 0;
  long long heldBackSeconds = 0;
};

// How the History button shows it: a tooltip in plain words, and amber only
// when the server refuses this PC or the sync has failed for more than a day.
struct SyncLook {
  std::string tooltip;  // empty when no server is named
  bool amber = false;
};

inline constexpr std::chrono::hours kSyncFailingTooLong{24};

// Times are shown in `zone` ("10:42" on the day of `now`, else with the date).
SyncLook LookOfSync(const SyncView& view, std::chrono::system_clock::time_point now,
                    const QTimeZone& zone = QTimeZone::systemTimeZone());

}  // namespace dialset
