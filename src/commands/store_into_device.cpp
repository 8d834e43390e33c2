#include "store_into_device.h"

#include "commands/read_from_device.h"
#include "commands/ready_ladder.h"
#include "commands/store_download.h"
#include "commands/validation.h"
#include "commands/verify.h"
#include "model/field_table.h"
#include "model/parameter_list.h"

namespace dialset {

namespace {

constexpr std::string_view kTitle = "Store into Device";
constexpr double kStoreLimit = 5;

// Every store that got past the checks ends here.
void CommonEnd(DeviceCommandContext& c) {
  // Whichever stage ended the store, the indicators are put at rest: the
  // next tick puts both hands home.
  c.events.Step(ExchangeStep::StoreEnded);
  c.events.EnableCommands(true);
  // The status line is empty whenever a store has ended, also after "No".
  c.events.Status("");
  c.CloseIfOpen();
}

// The device's version could not be read (or no port was usable). When the
// port would not open, `whyClosed` says why.
void VersionFailureEnd(DeviceCommandContext& c, std::string_view whyClosed = {}) {
  c.events.Status("Device Soft Version --> NOT UPLoaded !!      ");
  c.events.Step(ExchangeStep::VersionNotRead);
  c.events.EnableCommands(true);
  c.events.Fail("  Device Soft Version Couldn't be UpLoaded !!   ", kTitle, whyClosed);
  c.events.Status("");
  CommonEnd(c);
}

void InvalidPortEnd(DeviceCommandContext& c) {
  c.events.Fail("  Invalid COM Port Number !  ", kTitle, c.link.OpenFailureDetail());
  c.events.Status("");
  c.events.Step(ExchangeStep::PortRefused);
  VersionFailureEnd(c);
}

// A port that would not open and was passed over, and why.
struct PassedOver {
  bool failed = false;
  std::string detail;
};

// Opens ChosenPort unless it is open already. Only an invalid port number is
// a reason to stop: any other failure leaves the port closed, and the next
// wait finds it so; `whyClosed` then keeps the reason for the message.
bool OpenPort(DeviceCommandContext& c, PassedOver& whyClosed) {
  if (c.link.IsOpen()) return true;
  const OpenResult opened = c.OpenChosenPort();
  if (opened == OpenResult::InvalidPort) {
    InvalidPortEnd(c);
    return false;
  }
  if (opened != OpenResult::Ok) whyClosed = {true, c.link.OpenFailureDetail()};
  return true;
}

// A wait that found the port closed: it never opened, or the line was lost.
DeviceOutcome ClosedPortOutcome(const PassedOver& whyClosed) {
  return whyClosed.failed ? DeviceOutcome::PortNotOpened : DeviceOutcome::LinkFailure;
}

// Steps up to the version answer. Returns Done when the version record came.
DeviceOutcome ConnectAndReadVersion(DeviceCommandContext& c, const DeviceRequest& request,
                                    PassedOver& whyClosed) {
  c.state.ReadAfterStore = false;
  BeginConnecting(c, "Trying to Connect (Device Soft Version UpLoading) !");
  if (!TakePortChoice(c, request.portListIndex)) {
    c.events.Fail("  Select COM PORT !  ", kTitle);
    VersionFailureEnd(c);
    return DeviceOutcome::NoPortChosen;
  }
  if (!OpenPort(c, whyClosed)) return DeviceOutcome::PortNotOpened;

  CommandLink exchange(c);
  exchange.reporter.versionRequestStatus = "Uploading Device Soft Version.. ";
  switch (ClimbReadyLadder(c, exchange.context, kStoreLimit, kStoreLimit,
                           {kTitle, "  TIMEOUT! Check Serial Connection! (Device Soft Version)   ",
                            "  TIMEOUT! Check Serial Connection! (Dev Soft Version)   ",
                            " TIMEOUT ! Check Serial Connection ! (Soft Version - Send Button) "})
              .end) {
    case LadderEnd::Climbed:
      return DeviceOutcome::Done;
    case LadderEnd::PortClosed:
      VersionFailureEnd(c, whyClosed.detail);
      return ClosedPortOutcome(whyClosed);
    case LadderEnd::NoReadyMark:
    case LadderEnd::VersionFailed:
      break;
  }
  VersionFailureEnd(c);
  return DeviceOutcome::LinkFailure;
}

// Every stage of a store, in order; each runs only when the one before succeeded.
DeviceOutcome StoreSteps(DeviceCommandContext& c, const DeviceRequest& request,
                         std::optional<VerifyVerdict>& verdict) {
  auto failures = c.events.Failures();
  const UnitConfiguration& green = request.configuration;
  if (!ValidateGreenArea(green, failures)) return DeviceOutcome::NotValid;
  PassedOver whyClosed;
  if (const DeviceOutcome connected = ConnectAndReadVersion(c, request, whyClosed);
      connected != DeviceOutcome::Done)
    return connected;

  c.events.Status("Correct Device Soft Version!!              ");
  c.events.Step(ExchangeStep::StoreVersionRead);

  // The version box already shows what the unit sent (the answer told it).
  const std::string unitVersion = CutToWidth(c.state.Parameters[kVersionCell], kUnitVersionLength);
  if (!CompareSoftVersions(unitVersion, request.pcVersionText)) {
    c.state.ReadAfterStore = false;
    c.events.Status("NOT COMPATIBLE Device Soft Version !");
    c.events.Fail("  NOT COMPATIBLE Device Soft Version !   ", kTitle);
    c.events.Status("");
    CommonEnd(c);
    return DeviceOutcome::OtherVersion;
  }

  c.state.ReadAfterStore = true;
  c.events.Step(ExchangeStep::AskingToStore);
  if (!c.events.Ask(c.person, "  STORE in DEVICE !  Device Soft Version Is Correct !  ", kTitle)) {
    CommonEnd(c);
    return DeviceOutcome::Declined;
  }
  if (!OpenPort(c, whyClosed)) return DeviceOutcome::PortNotOpened;

  PackParameterList(green, c.state.Parameters);
  CommandLink download(c);
  int sent = 0;
  const DownloadResult downloaded = DownloadWithMessages(c.events, download.context, sent);
  c.events.RecordsSent(c.state.Parameters, sent);
  switch (downloaded) {
    case DownloadResult::Completed:
      break;
    case DownloadResult::NotReady:
    case DownloadResult::RecordTimedOut:
      CommonEnd(c);  // the device may hold part of the records: no read-back, no Verify
      return DeviceOutcome::LinkFailure;
    case DownloadResult::PortLost:
      VersionFailureEnd(c, whyClosed.detail);
      return ClosedPortOutcome(whyClosed);
  }

  DeviceOutcome outcome = DeviceOutcome::Done;
  const ReadOutcome readBack = ReadBackAfterStore(c);
  switch (readBack) {
    case ReadOutcome::Complete:
      // The proof: what the unit gave back, as the Yellow Area holds it, against
      // what was sent.
      verdict = RunVerify(AsYellowAreaHoldsIt(c.state.Parameters), green, c.events);
      if (!*verdict) outcome = DeviceOutcome::VerifyFailed;
      break;
    case ReadOutcome::InvalidPortFault:
      InvalidPortEnd(c);
      return DeviceOutcome::PortNotOpened;
    case ReadOutcome::LinkFailure:
    case ReadOutcome::OpenFault:
      // Only a complete read-back can prove the store: without one, the
      // proof has failed.
      ShowVerifyFailed(failures);
      outcome = readBack == ReadOutcome::OpenFault ? DeviceOutcome::PortNotOpened
                                                   : DeviceOutcome::LinkFailure;
      break;
  }
  CommonEnd(c);
  return outcome;
}

}  // namespace

DeviceResult StoreIntoDevice(DeviceCommandContext& c, const DeviceRequest& request) {
  c.events.Begin(DeviceCommandKind::Store, request.plan);
  std::optional<VerifyVerdict> verdict;
  const DeviceOutcome outcome = StoreSteps(c, request, verdict);
  c.events.End(DeviceCommandKind::Store, outcome,
               verdict && !*verdict ? verdict->failureName : std::string());
  DeviceResult result = ResultOf(c.events, outcome);
  result.verdict = std::move(verdict);
  return result;
}

}  // namespace dialset
