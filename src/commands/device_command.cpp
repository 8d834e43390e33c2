/*
 * Holds the steps that device commands share: announcing a connection, taking the port choice,
 * opening the port and gathering the result.
 */
#include "device_command.h"

#include "link/port_file.h"

namespace dialset {

void BeginConnecting(DeviceCommandContext& c, std::string_view status) {
  CommandPublisher& out = c.events;
  out.Step(ExchangeStep::Connecting);
  out.EnableCommands(false);
  out.Status(status);
  out.Step(ExchangeStep::AwaitingUnit);
}

bool TakePortChoice(DeviceCommandContext& c, int portListIndex) {
  // Both -1 and 0 stop here, before the state or the file is touched; 3 makes ChosenPort 3.
  if (portListIndex <= 0) return false;
  c.state.ChosenPort = portListIndex;
  if (c.rememberPortChoice) WritePortFile(c.folder, portListIndex);
  return true;
}

// Must run before the next Begin, which clears these values; the verdict is left unset.
DeviceResult ResultOf(const CommandPublisher& told, DeviceOutcome outcome) {
  DeviceResult result;
  result.outcome = outcome;
  result.unitVersion = told.UnitVersionTold();
  result.recordsSent = told.RecordsSentTold();
  result.sentCount = told.SentCountTold();
  result.recordsReceived = told.RecordsReceivedTold();
  return result;
}

OpenResult DeviceCommandContext::OpenChosenPort() {
  const OpenResult opened = link.Open(state.ChosenPort);
  // Other results are told to no listener here; the caller must act on the returned value.
  if (opened == OpenResult::Ok) events.PortOpened(state.ChosenPort);
  return opened;
}

}  // namespace dialset
