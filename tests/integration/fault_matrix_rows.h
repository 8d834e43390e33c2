#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "device_model.h"

namespace dialset::test {

enum class Command { Read, Store };

// Where in a command the fault strikes.
enum class Phase {
  VersionExchange,  // the first poll, "^" and the version answer
  Upload,           // READ's parameter phase: the second poll and ">"
  Download,         // STORE's poll before "<" and the 24 records
  ReadBack,         // STORE's read after a complete download
};

// Something that happens to the line part-way through a command, at the
// moment the PC sends the command character `on` having sent `after` before
// (0: at any time), or sends download record `onRecord`. Only the in-memory
// line can time this, so such rows run under simulated time alone.
struct LineEvent {
  enum What { None, FallsSilent, CablePulled } what = None;
  char on = 0;
  char after = 0;
  int onRecord = 0;
};

// A message box as the technician sees it.
struct Shown {
  std::string prompt;
  std::string title;
  bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& shown, std::ostream* os);

// One row of the fault matrix: a misbehaving unit, the command pressed, and
// what the technician must see.
struct FaultRow {
  std::string name;  // a test name: letters and digits only
  Command command;
  Phase phase;
  std::string fault;  // dialsim's --fault MODE[:K]; empty for a well-behaved unit
  std::string deviceVersion = "Version 24.2";
  LineEvent lineEvent;
  bool answerYes = true;        // the answer to the store's question
  std::vector<Shown> messages;  // every message and question, in order
  // The time limit of the command in this case: the waits that must run out
  // in full, plus the store's pause after the last record. The command must
  // end within it, plus the unit's own pacing, plus one second.
  double limitSeconds = 0;
  bool endsByTimeOut = false;  // then it must not end before the limit either
  bool succeeds = false;
  // Download rows: how many records reached the unit before the store gave up.
  std::optional<int> recordsDownloaded;
  bool overPty = false;  // also one of the representative rows run over a pty
};

void PrintTo(const FaultRow& row, std::ostream* os);

const std::vector<FaultRow>& FaultMatrix();
std::vector<FaultRow> PtyRows();

// The unit as the row describes it, pacing its answers by `gapSeconds`.
sim::DeviceOptions DeviceOptionsFor(const FaultRow& row, double gapSeconds);

// The unit's own pacing over a whole command: every pause before its
// answers, and the wait for the tick before each poll.
double PacingAllowance(Command command, double gapSeconds);

// After a failed store the unit still holds its earlier records, unless the
// download completed and only the read-back failed.
bool UnitHoldsGreenArea(const FaultRow& row);
// The Yellow Area shows the unit's records only after a complete read.
bool YellowAreaFilled(const FaultRow& row);

}  // namespace dialset::test
