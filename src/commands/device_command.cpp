#include "device_command.h"

#include "commands/command_recording.h"
#include "link/port_file.h"

namespace dialset {

void ShowAllIndicators(Screen& screen) {
  for (auto e :
       {IndicatorElement::YellowHand, IndicatorElement::YellowShape, IndicatorElement::GreenHand,
        IndicatorElement::GreenShape, IndicatorElement::ReadDots, IndicatorElement::StoreDots})
    screen.SetIndicatorVisible(e, true);
}

void BeginConnecting(DeviceCommandContext& c, std::string_view status) {
  IndicatorFlags& flags = c.screen.Indicators();
  flags.UploadBusy = false;
  flags.UploadStreaming = false;
  c.screen.SetIndicatorVisible(IndicatorElement::StoreDots, false);
  c.screen.SetIndicatorVisible(IndicatorElement::GreenHand, false);
  c.screen.SetIndicatorVisible(IndicatorElement::GreenShape, false);
  c.screen.SetIndicatorVisible(IndicatorElement::YellowHand, true);
  c.screen.SetIndicatorVisible(IndicatorElement::YellowShape, true);
  c.screen.SetCommandsEnabled(false);
  flags.ReadDotIndex = 0;
  c.screen.SetStatus(status);
  flags.UploadBusy = true;
}

bool TakePortChoice(DeviceCommandContext& c) {
  const int chosen = c.screen.PortListIndex();
  if (chosen <= 0) return false;
  c.state.ChosenPort = chosen;
  if (c.rememberPortChoice) WritePortFile(c.folder, chosen);
  return true;
}

OpenResult DeviceCommandContext::OpenChosenPort() {
  const OpenResult opened = link.Open(state.ChosenPort);
  if (opened == OpenResult::Ok && recording) recording->PortOpened();
  return opened;
}

void DeviceCommandContext::NoteRecordsReceived() {
  if (recording) recording->RecordsReceived(state.Parameters);
}

void DeviceCommandContext::NoteRecordsSent(int count) {
  if (recording) recording->RecordsSent(state.Parameters, count);
}

void DeviceCommandContext::NoteVerdict(bool succeeded, const std::string& failureName) {
  if (recording) recording->Verdict(succeeded, failureName);
}

}  // namespace dialset
