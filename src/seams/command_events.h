#pragma once
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "seams/progress_phase.h"

namespace dialset {

enum class DeviceCommandKind { Read, Store };

// How a device command ended, for a caller that has no window to look at.
enum class DeviceOutcome {
  Done,           // READ: the Yellow Area shows the unit's records; STORE: verified
  NoPortChosen,   // the port list shows no port
  PortNotOpened,  // the port could not be opened
  LinkFailure,    // a time-out, a protocol fault or the line lost
  OtherVersion,   // the unit runs another software version
  NotValid,       // STORE: the Green Area failed a check before the store
  Declined,       // STORE: the question was answered No
  VerifyFailed,   // STORE: the unit does not hold what was stored
};

// An outcome in a few words, the same wherever it is told: the console's
// verdict, the plan's reason for a row, the history's outcome.
constexpr std::string_view OutcomeWords(DeviceOutcome outcome) {
  switch (outcome) {
    case DeviceOutcome::Done:
      return "verified";
    case DeviceOutcome::NoPortChosen:
      return "no port chosen";
    case DeviceOutcome::PortNotOpened:
      return "the port could not be opened";
    case DeviceOutcome::LinkFailure:
      return "time-out or protocol failure";
    case DeviceOutcome::OtherVersion:
      return "another version";
    case DeviceOutcome::NotValid:
      return "not valid";
    case DeviceOutcome::Declined:
      return "answered No";
    case DeviceOutcome::VerifyFailed:
      return "verify failed";
  }
  return "failed";
}

// The points of a device command's exchange with the unit that the
// progress of the link does not tell: whoever shows the command (the window's
// indicators) acts on them. Each is told at the moment it happens.
enum class ExchangeStep {
  Connecting,        // a read of the unit begins: its connection is about to be tried
  AwaitingUnit,      // the connection's status is shown: the polls for the unit begin
  StoreVersionRead,  // STORE: the unit's version came and is shown as correct
  AskingToStore,     // STORE: the question whether to store comes next
  DownloadRefused,   // STORE: the unit never took the download (the port is closed)
  DownloadEnded,     // STORE: the download is over, its messages shown
  DownloadLost,      // STORE: the line was lost during the download
  PortRefused,       // STORE: the port number is no valid port: the store ends
  VersionNotRead,    // STORE: the unit's version could not be read: the store ends
  StoreEnded,        // STORE: the store is over, whatever stage ended it
  ReadEnded,         // READ (also a store's read-back): the read is over
};

// The ward plan's row a STORE stores: the plan's run and the row's number.
// Empty (no run, row 0) for a command of no plan; a READ never has one.
struct PlanTag {
  std::string run;
  int row = 0;
  bool operator==(const PlanTag&) const = default;
};

// What a device command tells whoever follows it, in the order it happens.
namespace command_event {

struct Started {
  DeviceCommandKind command = DeviceCommandKind::Read;
  // The row the STORE stores, as the request named it; the history keeps it
  // with the event.
  PlanTag plan;
};
// The status line's text (empty clears it).
struct Status {
  std::string text;
};
// How far an exchange has got; `record` is n of `of` for the record phases, else 0.
struct Progress {
  ProgressPhase phase = ProgressPhase::VersionRequested;
  int record = 0;
  int of = 0;
};
// A point of the exchange that the progress does not tell.
struct Step {
  ExchangeStep step = ExchangeStep::Connecting;
};
// The eight command buttons together.
struct CommandsEnabled {
  bool enabled = true;
};
// A modal message, with its reason underneath when `detail` is not empty.
struct Message {
  std::string prompt;
  std::string title;
  std::string detail;
};
// A Yes/No question and the answer it got.
struct Question {
  std::string prompt;
  std::string title;
  bool answeredYes = false;
};
// The version text the unit gave, as the version box keeps it (12 characters).
struct UnitVersion {
  std::string text;
};
// The chosen port opened: the command reaches the unit.
struct PortOpened {
  int port = 0;
};
// The 24 records of a complete upload.
struct RecordsReceived {
  std::vector<std::string> records;
};
// The 24 records packed for a download, of which `count` went out.
struct RecordsSent {
  std::vector<std::string> records;
  int count = 0;
};
// The command has ended. `failedField` is Verify's failure name when Verify
// found a difference (empty for a month text it cannot read); `failure` is
// the message the command gave as the reason it failed, empty when none.
struct Ended {
  DeviceCommandKind command = DeviceCommandKind::Read;
  DeviceOutcome outcome = DeviceOutcome::Done;
  std::string failedField;
  std::string failure;
};

}  // namespace command_event

using CommandEvent =
    std::variant<command_event::Started, command_event::Status, command_event::Progress,
                 command_event::Step, command_event::CommandsEnabled, command_event::Message,
                 command_event::Question, command_event::UnitVersion, command_event::PortOpened,
                 command_event::RecordsReceived, command_event::RecordsSent, command_event::Ended>;

// Follows device commands. Called synchronously, in the order things
// happen, on the command's thread; a listener that only watches must not
// throw and must not change the command.
class CommandListener {
 public:
  virtual ~CommandListener() = default;
  virtual void OnCommandEvent(const CommandEvent& event) = 0;
};

}  // namespace dialset
