/*
 * Turns what a running command has to say into typed events and hands each one to the listeners in
 * the order they subscribed. Along the way it keeps the failure reason, the unit's version and the
 * records, all of which Begin clears. End puts the reason into the closing event, while the
 * version and records stay readable for the command's result until the next Begin.
 */
#include "commands/command_publisher.h"

#include <utility>

#include "link/protocol.h"
#include "model/field_table.h"

namespace dialset {

void CommandPublisher::Publish(const CommandEvent& event) {
  // Listeners run inside this call, so a slow one holds up the command, and subscribing from
  // within OnCommandEvent could invalidate the loop.
  for (CommandListener* listener : listeners_) listener->OnCommandEvent(event);
}

void CommandPublisher::Begin(DeviceCommandKind command, PlanTag plan) {
  reason_.clear();
  unitVersion_.clear();
  sent_.clear();
  sentCount_ = 0;
  received_.clear();
  Publish(command_event::Started{command, std::move(plan)});
}

void CommandPublisher::End(DeviceCommandKind command, DeviceOutcome outcome,
                           std::string failedField) {
  // These three outcomes end with an empty reason even if Fail was called; LinkFailure, for one,
  // carries the first prompt given to Fail.
  const bool failed = outcome != DeviceOutcome::Done && outcome != DeviceOutcome::Declined &&
                      outcome != DeviceOutcome::VerifyFailed;
  Publish(command_event::Ended{command, outcome, std::move(failedField),
                               failed ? reason_ : std::string()});
}

void CommandPublisher::Status(std::string_view text) {
  Publish(command_event::Status{std::string(text)});
}

void CommandPublisher::Progress(ProgressPhase phase, int record) {
  // Record 0, the default, gives a total of 0; record 5 gives 5 of kRecordCount.
  Publish(command_event::Progress{phase, record, record > 0 ? kRecordCount : 0});
}

void CommandPublisher::Step(ExchangeStep step) {
  Publish(command_event::Step{step});
}

void CommandPublisher::EnableCommands(bool enabled) {
  Publish(command_event::CommandsEnabled{enabled});
}

void CommandPublisher::ShowMessage(std::string_view prompt, std::string_view title) {
  ShowMessage(prompt, title, {});
}

void CommandPublisher::ShowMessage(std::string_view prompt, std::string_view title,
                                   std::string_view detail) {
  Publish(command_event::Message{std::string(prompt), std::string(title), std::string(detail)});
}

void CommandPublisher::Fail(std::string_view prompt, std::string_view title,
                            std::string_view detail) {
  if (reason_.empty()) reason_ = prompt;
  ShowMessage(prompt, title, detail);
}

bool CommandPublisher::Ask(Person& person, std::string_view prompt, std::string_view title) {
  const bool yes = person.AskYesNo(prompt, title);
  // Told only after the answer, because the event carries both.
  Publish(command_event::Question{std::string(prompt), std::string(title), yes});
  return yes;
}

void CommandPublisher::UnitVersion(std::string_view text) {
  unitVersion_ = CutToWidth(text, kUnitVersionLength);  // as the version box keeps it
  Publish(command_event::UnitVersion{unitVersion_});
}

void CommandPublisher::PortOpened(int port) {
  Publish(command_event::PortOpened{port});
}

void CommandPublisher::RecordsReceived(const ParameterList& list) {
  received_ = RecordsOfList(list);
  Publish(command_event::RecordsReceived{received_});
}

void CommandPublisher::RecordsSent(const ParameterList& list, int count) {
  // With count 7, sent_ still holds the whole list and sentCount_ is 7; with 0, both stay as Begin
  // left them.
  if (count <= 0) return;
  sent_ = RecordsOfList(list);
  sentCount_ = count;
  Publish(command_event::RecordsSent{sent_, count});
}

}  // namespace dialset
