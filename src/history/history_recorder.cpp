#include "history/history_recorder.h"

#include <variant>

#include "history/event_words.h"
#include "link/port_naming.h"
#include "model/parameter_list.h"

namespace dialset {

HistoryRecorder::HistoryRecorder(HistorySink& sink, std::filesystem::path folder)
    : sink_(sink), folder_(std::move(folder)) {}

void HistoryRecorder::OnCommandEvent(const CommandEvent& event) {
  namespace e = command_event;
  try {
    if (const auto* started = std::get_if<e::Started>(&event)) {
      event_ = DeviceEvent{};
      event_.command = started->command;
      // A STORE of a ward plan's row is kept with the plan's run and row, as
      // its request named them; READs are never tagged.
      if (started->command == DeviceCommandKind::Store && !started->plan.run.empty()) {
        event_.planUuid = started->plan.run;
        event_.planRow = started->plan.row;
      }
      reachedUnit_ = false;
    } else if (const auto* opened = std::get_if<e::PortOpened>(&event)) {
      reachedUnit_ = true;
      event_.port = opened->port;
    } else if (const auto* message = std::get_if<e::Message>(&event)) {
      event_.messages.push_back(message->title + "|" + message->prompt);
    } else if (const auto* question = std::get_if<e::Question>(&event)) {
      event_.messages.push_back(question->title + "|" + question->prompt);
    } else if (const auto* version = std::get_if<e::UnitVersion>(&event)) {
      event_.unitVersion = version->text;
    } else if (const auto* received = std::get_if<e::RecordsReceived>(&event)) {
      event_.received = received->records;
    } else if (const auto* sent = std::get_if<e::RecordsSent>(&event)) {
      event_.sent = sent->records;
      event_.sentCount = sent->count;
    } else if (const auto* ended = std::get_if<e::Ended>(&event)) {
      Finish(*ended);
    }
  } catch (...) {
    // Keeping the history must never change a command; the store tells its
    // own problems through its problem handler.
  }
}

void HistoryRecorder::Finish(const command_event::Ended& ended) {
  if (!reachedUnit_) return;
  reachedUnit_ = false;
  if (ended.command == DeviceCommandKind::Read && !event_.received.empty()) {
    event_.outcome = EventOutcome::Read;
  } else {
    event_.outcome = EventOutcomeOf(ended.outcome);
    if (event_.outcome == EventOutcome::VerifyFailed) {
      // Verify names the field that differs; a month it cannot read has no name.
      event_.outcomeText = ended.failedField.empty() ? "VERIFY FAILED !" : ended.failedField;
    } else if (event_.outcome == EventOutcome::Failed) {
      event_.outcomeText = WithoutPadding(ended.failure);
    }
  }
  event_.endedAt = std::chrono::system_clock::now();
  event_.portTarget = RouteText(RouteOf(folder_, event_.port, {}));
  sink_.Record(event_);
}

}  // namespace dialset
