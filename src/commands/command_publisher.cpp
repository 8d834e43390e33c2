#include "commands/command_publisher.h"

namespace dialset {

namespace {

std::vector<std::string> Records(const ParameterList& list) {
  std::vector<std::string> records;
  for (int n = 1; n <= kRecordCount; ++n) records.push_back(list[n]);
  return records;
}

}  // namespace

void CommandPublisher::Publish(const CommandEvent& event) {
  for (CommandListener* listener : listeners_) listener->OnCommandEvent(event);
}

void CommandPublisher::Begin(DeviceCommandKind command) {
  reason_.clear();
  Publish(command_event::Started{command});
}

void CommandPublisher::End(DeviceCommandKind command, DeviceOutcome outcome,
                           std::string failedField) {
  const bool failed = outcome != DeviceOutcome::Done && outcome != DeviceOutcome::Declined &&
                      outcome != DeviceOutcome::VerifyFailed;
  Publish(command_event::Ended{command, outcome, std::move(failedField),
                               failed ? reason_ : std::string()});
}

void CommandPublisher::Status(std::string_view text) {
  Publish(command_event::Status{std::string(text)});
}

void CommandPublisher::Progress(ProgressPhase phase, int record) {
  Publish(command_event::Progress{phase, record, record > 0 ? kRecordCount : 0});
}

void CommandPublisher::SetFlag(ActivityFlag flag, bool raised) {
  Publish(command_event::Activity{flag, raised});
}

void CommandPublisher::LowerUpload() {
  SetFlag(ActivityFlag::UploadBusy, false);
  SetFlag(ActivityFlag::UploadStreaming, false);
}

void CommandPublisher::LowerDownload() {
  SetFlag(ActivityFlag::DownloadBusy, false);
  SetFlag(ActivityFlag::DownloadStreaming, false);
}

void CommandPublisher::ShowIndicator(IndicatorElement element, bool visible) {
  Publish(command_event::IndicatorShown{element, visible});
}

void CommandPublisher::ShowAllIndicators() {
  for (auto e :
       {IndicatorElement::YellowHand, IndicatorElement::YellowShape, IndicatorElement::GreenHand,
        IndicatorElement::GreenShape, IndicatorElement::ReadDots, IndicatorElement::StoreDots})
    ShowIndicator(e, true);
}

void CommandPublisher::RestartDots(IndicatorElement dots) {
  Publish(command_event::DotsRestarted{dots});
}

void CommandPublisher::PlaceYellowHand(int leftTwips) {
  Publish(command_event::YellowHandPlaced{leftTwips});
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

bool CommandPublisher::Ask(Screen& screen, std::string_view prompt, std::string_view title) {
  const bool yes = screen.AskYesNo(prompt, title);
  Publish(command_event::Question{std::string(prompt), std::string(title), yes});
  return yes;
}

void CommandPublisher::UnitVersion(std::string_view text) {
  Publish(command_event::UnitVersion{std::string(text)});
}

void CommandPublisher::PortOpened(int port) {
  Publish(command_event::PortOpened{port});
}

void CommandPublisher::RecordsReceived(const ParameterList& list) {
  Publish(command_event::RecordsReceived{Records(list)});
}

void CommandPublisher::RecordsSent(const ParameterList& list, int count) {
  if (count <= 0) return;
  Publish(command_event::RecordsSent{Records(list), count});
}

}  // namespace dialset
