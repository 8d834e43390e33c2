#pragma once
#include <string>
#include <variant>
#include <vector>

#include "seams/indicator_state.h"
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

// The four flags the 100 ms tick animates from (IndicatorFlags; the lit
// squares are the tick's own business).
enum class ActivityFlag { UploadBusy, UploadStreaming, DownloadBusy, DownloadStreaming };

// The flag of `flags` that `flag` names.
inline bool& FlagOf(IndicatorFlags& flags, ActivityFlag flag) {
  switch (flag) {
    case ActivityFlag::UploadBusy:
      return flags.UploadBusy;
    case ActivityFlag::UploadStreaming:
      return flags.UploadStreaming;
    case ActivityFlag::DownloadBusy:
      return flags.DownloadBusy;
    case ActivityFlag::DownloadStreaming:
      break;
  }
  return flags.DownloadStreaming;
}

// What a device command tells whoever follows it, in the order it happens.
namespace command_event {

struct Started {
  DeviceCommandKind command = DeviceCommandKind::Read;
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
// An activity flag raised or lowered, at the moment the 100 ms tick should see it.
struct Activity {
  ActivityFlag flag = ActivityFlag::UploadBusy;
  bool raised = false;
};
// An indicator element shown or hidden.
struct IndicatorShown {
  IndicatorElement element = IndicatorElement::YellowHand;
  bool visible = true;
};
// The lit square of a row of dots starts again from the first.
struct DotsRestarted {
  IndicatorElement dots = IndicatorElement::ReadDots;
};
// The yellow hand is put where a read leaves it, in twips.
struct YellowHandPlaced {
  int leftTwips = kYellowHandHome;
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
                 command_event::Activity, command_event::IndicatorShown,
                 command_event::DotsRestarted, command_event::YellowHandPlaced,
                 command_event::CommandsEnabled, command_event::Message, command_event::Question,
                 command_event::UnitVersion, command_event::PortOpened,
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
