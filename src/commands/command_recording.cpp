/*
 * Passes a command's screen calls on to the real window and gathers an event from them on the way.
 * The command runs with inner_, whose screen is this object, so its messages and answers come
 * through here. PortOpened, the record calls and Verdict add what the screen does not show. Finish
 * then settles the outcome and hands the event to the history.
 */
#include "command_recording.h"

#include "link/port_naming.h"

namespace dialset {

namespace {

std::vector<std::string> Records(const ParameterList& list) {
  std::vector<std::string> records;
  // The list is read from cell 1, so cell 1 lands at index 0 of the result.
  for (int n = 1; n <= kRecordCount; ++n) records.push_back(list[n]);
  return records;
}

}  // namespace

// inner_ points back to this very object; a copy would still lead to the first one, so copying is
// deleted.
CommandRecording::CommandRecording(DeviceCommandContext& outer, DeviceCommandKind kind)
    : window_(outer.screen),
      inner_{.screen = *this,
             .link = outer.link,
             .host = outer.host,
             .state = outer.state,
             .folder = outer.folder,
             .history = outer.history,
             .recording = this,
             .rememberPortChoice = outer.rememberPortChoice} {
  event_.command = kind;
}

void CommandRecording::RecordsReceived(const ParameterList& list) {
  event_.received = Records(list);
}

void CommandRecording::RecordsSent(const ParameterList& list, int count) {
  if (count <= 0) return;
  event_.sent = Records(list);
  event_.sentCount = count;
}

void CommandRecording::Verdict(bool succeeded, const std::string& failureName) {
  // Marks the outcome as set here; Finish keeps it unless a complete read or a No answer takes
  // precedence.
  verdictGiven_ = true;
  event_.outcome = succeeded ? EventOutcome::Verified : EventOutcome::VerifyFailed;
  event_.outcomeText = failureName;
}

void CommandRecording::Note(std::string_view prompt, std::string_view title) {
  // Kept as title, bar, prompt with the padding left in, such as "Verify|  FAILURE  in :    " and
  // the field's name.
  event_.messages.push_back(std::string(title) + "|" + std::string(prompt));
}

// The first message that is not a question tells why a command failed.
void CommandRecording::NoteMessage(std::string_view prompt, std::string_view title) {
  if (firstMessage_.empty()) firstMessage_ = WithoutPadding(prompt);
  Note(prompt, title);
}

void CommandRecording::ShowMessage(std::string_view prompt, std::string_view title) {
  window_.ShowMessage(prompt, title);
  NoteMessage(prompt, title);
}

void CommandRecording::ShowMessage(std::string_view prompt, std::string_view title,
                                   std::string_view detail) {
  window_.ShowMessage(prompt, title, detail);
  // The detail reaches the window but not the history.
  NoteMessage(prompt, title);
}

bool CommandRecording::AskYesNo(std::string_view prompt, std::string_view title) {
  const bool yes = window_.AskYesNo(prompt, title);
  // Note, not NoteMessage, so that a question never becomes the failure text.
  Note(prompt, title);
  // One No is enough: a later Yes does not lower the flag.
  if (!yes) answeredNo_ = true;
  return yes;
}

void CommandRecording::SetDeviceSoftVersion(std::string_view text) {
  window_.SetDeviceSoftVersion(text);
  // What the version check compares: the box keeps the first 12 characters
  // of what the unit sent, and the history keeps no more than that.
  event_.unitVersion = window_.DeviceSoftVersion();
}

void CommandRecording::Finish() {
  // A command whose port never opened leaves no record.
  if (!reachedUnit_ || inner_.history == nullptr) return;
  // The order of these tests decides the outcome: a complete read wins over a No, and a No over a
  // verdict. Received records count as a Read only when the command itself is one.
  if (event_.command == DeviceCommandKind::Read && !event_.received.empty()) {
    event_.outcome = EventOutcome::Read;
  } else if (answeredNo_) {
    event_.outcome = EventOutcome::AnsweredNo;
  } else if (verdictGiven_) {
    // Verify names the field that differs; a month it cannot read has no name.
    if (event_.outcome == EventOutcome::VerifyFailed && event_.outcomeText.empty())
      event_.outcomeText = "VERIFY FAILED !";
  } else {
    event_.outcome = EventOutcome::Failed;
    // Stays empty when the command failed without showing a message.
    event_.outcomeText = firstMessage_;
  }
  event_.endedAt = std::chrono::system_clock::now();
  event_.port = inner_.state.ChosenPort;
  event_.portTarget = RouteText(RouteOf(inner_.folder, event_.port, {}));
  inner_.history->Record(event_);
}

}  // namespace dialset
