#include "read_from_device.h"

#include <string>
#include <variant>

#include "commands/ready_ladder.h"
#include "model/parameter_list.h"

namespace dialset {

namespace {

constexpr std::string_view kTitle = "Read from Device";
constexpr double kFirstPollLimit = 10;
constexpr double kParameterPollLimit = 20;
constexpr std::string_view kNoReadyMark =
    "  TIMEOUT! Check Serial Connection! (Device Soft Version)    ";

// Every read ends here, whatever the outcome.
void EndSequence(DeviceCommandContext& c) {
  c.events.Status("");
  c.events.Step(ExchangeStep::ReadEnded);
  c.events.EnableCommands(true);
  c.CloseIfOpen();
}

// Reports an open failure the way the button entry does. Returns true when
// the read must end.
bool ReportedOpenFailure(DeviceCommandContext& c, OpenResult result) {
  switch (result) {
    case OpenResult::InvalidPort:
      c.events.Fail("  Invalid COM Port Number !  ", kTitle, c.link.OpenFailureDetail());
      return true;
    case OpenResult::AlreadyOpen:
      c.events.Fail("  Open COM Port !   ", kTitle, c.link.OpenFailureDetail());
      return true;
    case OpenResult::Ok:
    case OpenResult::Failed:  // passed over: the poll then finds the port closed
      return false;
  }
  return false;
}

void ShowTimeout(DeviceCommandContext& c, std::string_view prompt) {
  c.CloseIfOpen();
  c.events.Fail(prompt, kTitle);
}

// A wait that found the port closed: it never opened, or the line was lost.
DeviceOutcome ClosedPortOutcome(OpenResult opened) {
  return opened == OpenResult::Ok ? DeviceOutcome::LinkFailure : DeviceOutcome::PortNotOpened;
}

// Port choice, connection and version check of the button entry. Returns
// Done when the versions match and the parameter phase may follow.
DeviceOutcome ConnectAndCheckVersion(DeviceCommandContext& c, const DeviceRequest& request) {
  BeginConnecting(c, "Trying to Connect (Device Soft Version Read-Button) !");
  if (!TakePortChoice(c, request.portListIndex)) {
    c.events.Fail("  Select COM PORT !    ", kTitle);
    return DeviceOutcome::NoPortChosen;
  }

  c.CloseIfOpen();
  const OpenResult opened = c.OpenChosenPort();
  if (ReportedOpenFailure(c, opened)) return DeviceOutcome::PortNotOpened;

  CommandLink exchange(c);
  exchange.reporter.versionRequestStatus = "Uploading Device Soft Version  (Read-Button)..";
  const LadderResult climbed = ClimbReadyLadder(
      c, exchange.context, kFirstPollLimit, c.state.AnswerTimeout,
      {kTitle, kNoReadyMark, "  TIMEOUT! Check Serial Connection! (Dev Soft Version)    ",
       "  TIMEOUT ! Check Serial Connection ! (Soft Version)    "});
  switch (climbed.end) {
    case LadderEnd::Climbed:
      break;
    case LadderEnd::PortClosed:
      return ClosedPortOutcome(opened);
    case LadderEnd::NoReadyMark:
    case LadderEnd::VersionFailed:
      return DeviceOutcome::LinkFailure;
  }

  if (!CompareSoftVersions(climbed.version, request.pcVersionText)) {
    c.events.Status("NOT COMPATIBLE Device Soft Version !!!   ");
    c.events.Fail("  NOT COMPATIBLE ! Device Soft Version Different from PC Soft Version!    ",
                  kTitle);
    c.events.Status("");
    return DeviceOutcome::OtherVersion;
  }
  c.events.Status("");
  c.events.Status("Device Soft Version OK !  (Read-Button) ");
  return DeviceOutcome::Done;
}

enum class FaultHandling { Report, HandBack };

// Polls, uploads the 24 records and tells them as received. The end
// sequence is left to the caller, except where a fault is handed back: then
// InvalidPortFault or OpenFault is the outcome and nothing is reported.
std::variant<DeviceOutcome, ReadOutcome> ParameterPhase(DeviceCommandContext& c,
                                                        FaultHandling faults) {
  c.state.ReadAfterStore = false;
  BeginConnecting(c, "Trying to Connect! ");

  OpenResult opened = OpenResult::Ok;
  if (!c.link.IsOpen()) {
    opened = c.OpenChosenPort();
    if (faults == FaultHandling::HandBack && opened != OpenResult::Ok)
      return opened == OpenResult::InvalidPort ? ReadOutcome::InvalidPortFault
                                               : ReadOutcome::OpenFault;
    if (ReportedOpenFailure(c, opened)) return DeviceOutcome::PortNotOpened;
  }

  CommandLink exchange(c);
  LinkContext& link = exchange.context;
  switch (
      ClimbReadyLadder(c, link, kParameterPollLimit, std::nullopt, {kTitle, kNoReadyMark}).end) {
    case LadderEnd::Climbed:
      break;
    case LadderEnd::PortClosed:
      return ClosedPortOutcome(opened);
    case LadderEnd::NoReadyMark:
    case LadderEnd::VersionFailed:
      return DeviceOutcome::LinkFailure;
  }

  switch (UploadParameterList(link)) {
    case UploadResult::Complete:
      break;
    case UploadResult::TimedOut:
      ShowTimeout(c, "  TIMEOUT !   Check Serial Connection !    (  while uploading ...  )    ");
      return DeviceOutcome::LinkFailure;
    case UploadResult::OutOfOrder:
      c.events.Fail(
          "  TIMEOUT ! Check Serial Connection ! Lost connection (UpLoading Parameters)    ",
          kTitle);
      return DeviceOutcome::LinkFailure;
    case UploadResult::PortClosed:
      return DeviceOutcome::LinkFailure;
  }

  c.events.RecordsReceived(c.state.Parameters);
  c.CloseIfOpen();
  return DeviceOutcome::Done;
}

}  // namespace

DeviceResult ReadFromDevice(DeviceCommandContext& c, const DeviceRequest& request) {
  c.events.Begin(DeviceCommandKind::Read);
  // A store that ended before its read-back leaves ReadAfterStore raised:
  // the next read goes straight to the parameters. Pressed as a button, its
  // open failures are reported as the button entry reports them.
  DeviceOutcome outcome =
      c.state.ReadAfterStore ? DeviceOutcome::Done : ConnectAndCheckVersion(c, request);
  if (outcome == DeviceOutcome::Done)
    outcome = std::get<DeviceOutcome>(ParameterPhase(c, FaultHandling::Report));
  EndSequence(c);
  c.events.End(DeviceCommandKind::Read, outcome);
  return ResultOf(c.events, outcome);
}

ReadOutcome ReadBackAfterStore(DeviceCommandContext& c) {
  const auto outcome = ParameterPhase(c, FaultHandling::HandBack);
  if (const auto* handedBack = std::get_if<ReadOutcome>(&outcome)) return *handedBack;
  EndSequence(c);
  return std::get<DeviceOutcome>(outcome) == DeviceOutcome::Done ? ReadOutcome::Complete
                                                                 : ReadOutcome::LinkFailure;
}

}  // namespace dialset
