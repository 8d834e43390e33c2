#pragma once
#include <optional>
#include <string>
#include <vector>

#include "commands/verify.h"
#include "model/unit_configuration.h"
#include "seams/command_events.h"

namespace dialset {

// What a device command is asked to do. The window makes it of its port list,
// its Green Area and its version box when a button is clicked; the console
// program of its arguments and files.
struct DeviceRequest {
  // The port list's choice: 0 for "COM Select", n for COMn, -1 when no item
  // is chosen. Only a command that takes the port choice reads it.
  int portListIndex = -1;
  // STORE: the configuration to check, store and prove, as the Green Area
  // holds it (its date as list indexes).
  UnitConfiguration configuration;
  // The PC's version text, which the unit's version must match (the window's
  // TxtPCSoftVersion; the console gives the same text).
  std::string pcVersionText;
  // STORE: the ward plan's row it stores, if any (the plan's follower gives
  // it); it travels with the command's events to the history.
  PlanTag plan;
};

// What a device command did, for a caller that shows it from here instead of
// from the window.
struct DeviceResult {
  DeviceOutcome outcome = DeviceOutcome::Done;
  // The unit's version as the version box keeps it (12 characters); empty
  // when none came.
  std::string unitVersion;
  // STORE: records 1 to 24 as packed for the download, of which `sentCount`
  // went out; empty when nothing went out.
  std::vector<std::string> recordsSent;
  int sentCount = 0;
  // Records 1 to 24 as a complete read (or a store's read-back) left them;
  // empty when no read was complete.
  std::vector<std::string> recordsReceived;
  // STORE: Verify's verdict on the read-back, when the read-back was complete.
  std::optional<VerifyVerdict> verdict;
};

}  // namespace dialset
