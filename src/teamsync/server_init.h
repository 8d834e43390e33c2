#pragma once
#include <chrono>
#include <string>

#include "teamsync/team_sync.h"

namespace dialset {

enum class InitResult {
  Made,         // the schema and the roles were made
  Upgraded,     // an older schema of ours was brought up to date
  UpToDate,     // nothing to do
  Unreachable,  // the server could not be reached
  Refused,      // a foreign or newer schema (left as it is), or no rights
};

struct InitReport {
  InitResult result = InitResult::Refused;
  int version = 0;  // the schema's version after the call
  std::string why;
};

// Makes the team's history on the server when it has none, in one
// transaction (the same script as packaging/postgresql/dialset-history.sql);
// running it again changes nothing. A schema "dialset" that is not ours, or
// is newer, is refused and left as it is.
InitReport InitServer(const HistoryServerPlace& server, std::chrono::milliseconds budget);

}  // namespace dialset
