#include "device_command.h"

#include "link/port_file.h"

namespace dialset {

void BeginConnecting(DeviceCommandContext& c, std::string_view status) {
  CommandPublisher& out = c.events;
  out.LowerUpload();
  out.ShowIndicator(IndicatorElement::StoreDots, false);
  out.ShowIndicator(IndicatorElement::GreenHand, false);
  out.ShowIndicator(IndicatorElement::GreenShape, false);
  out.ShowIndicator(IndicatorElement::YellowHand, true);
  out.ShowIndicator(IndicatorElement::YellowShape, true);
  out.EnableCommands(false);
  out.RestartDots(IndicatorElement::ReadDots);
  out.Status(status);
  out.SetFlag(ActivityFlag::UploadBusy, true);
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
  if (opened == OpenResult::Ok) events.PortOpened(state.ChosenPort);
  return opened;
}

}  // namespace dialset
