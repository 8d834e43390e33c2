#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "seams/command_events.h"

namespace dialset {

// How a device command ended, as the user saw it.
enum class EventOutcome {
  Read,          // a READ that showed the unit's records in the Yellow Area
  Verified,      // a STORE whose read-back passed Verify
  VerifyFailed,  // a STORE whose read-back came and Verify found a difference
  AnsweredNo,    // a STORE declined at its question: nothing was sent
  Failed,        // ended by a time-out or another failure, told by its message
};

// What one device command that reached the unit did. Records are exactly the
// characters that travelled (or, for `sent`, that were packed to travel).
struct DeviceEvent {
  DeviceCommandKind command = DeviceCommandKind::Read;
  std::chrono::system_clock::time_point endedAt;
  int port = 0;             // COMn
  std::string portTarget;   // where COMn led, as the port list's tooltip says it (UTF-8)
  std::string unitVersion;  // the version text the unit gave in this command; empty when none
  // The 24 records of a complete upload (a READ, or a STORE's read-back); else empty.
  std::vector<std::string> received;
  // The 24 records a STORE packed, when it sent any of them; else empty.
  std::vector<std::string> sent;
  int sentCount = 0;  // how many of `sent` went out
  EventOutcome outcome = EventOutcome::Failed;
  // Verify's failure name, or the message the command gave as its reason; empty otherwise.
  std::string outcomeText;
  // Every message and question the command showed, in order, as "title|prompt".
  std::vector<std::string> messages;
  // The ward plan's row this command stored, when it stored one: the plan's
  // id and the row's number (from 1); empty and 0 otherwise.
  std::string planUuid;
  int planRow = 0;
};

// Where the history keeps what a device command did (history/history_recorder.h
// builds the event from the command's events). Recording must never change a
// command: an implementation swallows its own failures and reports them
// elsewhere, and is called only after the command has ended.
class HistorySink {
 public:
  virtual ~HistorySink() = default;
  virtual void Record(const DeviceEvent& event) = 0;
};

}  // namespace dialset
