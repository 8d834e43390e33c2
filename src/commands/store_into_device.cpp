#include "store_into_device.h"

#include "commands/command_recording.h"
#include "commands/read_from_device.h"
#include "commands/validation.h"
#include "commands/verify.h"
#include "model/parameter_list.h"

namespace dialset {

namespace {

constexpr std::string_view kTitle = "Store into Device";
constexpr double kStoreLimit = 5;

void LowerUpload(IndicatorFlags& flags) {
  flags.UploadBusy = false;
  flags.UploadStreaming = false;
}

void LowerDownload(IndicatorFlags& flags) {
  flags.DownloadBusy = false;
  flags.DownloadStreaming = false;
}

// Every store that got past the checks ends here.
void CommonEnd(DeviceCommandContext& c) {
  // Every element shown and every flag lowered, whichever stage ended the
  // store: the next tick puts both hands home.
  ShowAllIndicators(c.screen);
  LowerUpload(c.screen.Indicators());
  LowerDownload(c.screen.Indicators());
  c.screen.SetCommandsEnabled(true);
  // The status line is empty whenever a store has ended, also after "No".
  c.screen.SetStatus("");
  c.CloseIfOpen();
}

// The device's version could not be read (or no port was usable). When the
// port would not open, `whyClosed` says why.
void VersionFailureEnd(DeviceCommandContext& c, std::string_view whyClosed = {}) {
  c.screen.SetStatus("Device Soft Version --> NOT UPLoaded !!      ");
  LowerUpload(c.screen.Indicators());
  ShowAllIndicators(c.screen);
  c.screen.SetCommandsEnabled(true);
  c.screen.ShowMessage("  Device Soft Version Couldn't be UpLoaded !!   ", kTitle, whyClosed);
  c.screen.SetStatus("");
  CommonEnd(c);
}

void InvalidPortEnd(DeviceCommandContext& c) {
  c.screen.ShowMessage("  Invalid COM Port Number !  ", kTitle, c.link.OpenFailureDetail());
  c.screen.SetStatus("");
  LowerDownload(c.screen.Indicators());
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
DeviceOutcome ConnectAndReadVersion(DeviceCommandContext& c, PassedOver& whyClosed) {
  c.state.ReadAfterStore = false;
  BeginConnecting(c, "Trying to Connect (Device Soft Version UpLoading) !");
  if (!TakePortChoice(c)) {
    c.screen.ShowMessage("  Select COM PORT !  ", kTitle);
    VersionFailureEnd(c);
    return DeviceOutcome::NoPortChosen;
  }
  if (!OpenPort(c, whyClosed)) return DeviceOutcome::PortNotOpened;

  LinkContext link = c.Link();
  switch (WaitForReady(link, kStoreLimit)) {
    case ReadyResult::Ready:
      break;
    case ReadyResult::TimedOut:
      c.CloseIfOpen();
      c.screen.ShowMessage("  TIMEOUT! Check Serial Connection! (Device Soft Version)   ", kTitle);
      VersionFailureEnd(c);
      return DeviceOutcome::LinkFailure;
    case ReadyResult::PortClosed:
      VersionFailureEnd(c, whyClosed.detail);
      return ClosedPortOutcome(whyClosed);
  }

  switch (ReadDeviceVersion(link, kStoreLimit, "Uploading Device Soft Version.. ").result) {
    case VersionResult::Received:
      return DeviceOutcome::Done;
    case VersionResult::TimedOut:
      c.CloseIfOpen();
      c.screen.ShowMessage("  TIMEOUT! Check Serial Connection! (Dev Soft Version)   ", kTitle);
      break;
    case VersionResult::OutOfOrder:
      c.screen.ShowMessage(" TIMEOUT ! Check Serial Connection ! (Soft Version - Send Button) ",
                           kTitle);
      break;
    case VersionResult::PortClosed:
      break;
  }
  VersionFailureEnd(c);
  return DeviceOutcome::LinkFailure;
}

void ShowGreenSide(Screen& screen) {
  screen.SetIndicatorVisible(IndicatorElement::YellowHand, false);
  screen.SetIndicatorVisible(IndicatorElement::YellowShape, false);
  screen.SetIndicatorVisible(IndicatorElement::ReadDots, false);
  screen.SetIndicatorVisible(IndicatorElement::GreenHand, true);
  screen.SetIndicatorVisible(IndicatorElement::GreenShape, true);
  screen.SetIndicatorVisible(IndicatorElement::StoreDots, true);
}

// Every stage of a store, in order; each runs only when the one before succeeded.
DeviceOutcome StoreSteps(DeviceCommandContext& c) {
  if (!ValidateGreenArea(c.screen)) return DeviceOutcome::NotValid;
  PassedOver whyClosed;
  if (const DeviceOutcome connected = ConnectAndReadVersion(c, whyClosed);
      connected != DeviceOutcome::Done)
    return connected;

  c.screen.SetStatus("Correct Device Soft Version!!              ");
  LowerUpload(c.screen.Indicators());
  LowerDownload(c.screen.Indicators());
  ShowGreenSide(c.screen);

  c.screen.SetDeviceSoftVersion(c.state.Parameters[kVersionCell]);
  if (!CompareSoftVersions(c.screen.DeviceSoftVersion(), c.screen.PcSoftVersion())) {
    c.state.ReadAfterStore = false;
    c.screen.SetStatus("NOT COMPATIBLE Device Soft Version !");
    c.screen.ShowMessage("  NOT COMPATIBLE Device Soft Version !   ", kTitle);
    c.screen.SetStatus("");
    CommonEnd(c);
    return DeviceOutcome::OtherVersion;
  }

  c.state.ReadAfterStore = true;
  c.screen.Indicators().StoreDotIndex = 0;
  if (!c.screen.AskYesNo("  STORE in DEVICE !  Device Soft Version Is Correct !  ", kTitle)) {
    CommonEnd(c);
    return DeviceOutcome::Declined;
  }
  if (!OpenPort(c, whyClosed)) return DeviceOutcome::PortNotOpened;

  PackParameterList(c.screen.ReadArea(Area::Green), c.state.Parameters);
  LinkContext link = c.Link();
  int sent = 0;
  const DownloadResult downloaded = DownloadParameterList(link, sent);
  c.NoteRecordsSent(sent);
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
    case ReadOutcome::Complete: {
      const VerifyVerdict verdict = RunVerify(c.screen);
      c.NoteVerdict(verdict.succeeded, verdict.failureName);
      if (!verdict) outcome = DeviceOutcome::VerifyFailed;
      break;
    }
    case ReadOutcome::InvalidPortFault:
      InvalidPortEnd(c);
      return DeviceOutcome::PortNotOpened;
    case ReadOutcome::LinkFailure:
    case ReadOutcome::OpenFault:
      // The Yellow Area still shows an earlier read: comparing it could prove
      // a store that was never read back. The proof has failed.
      ShowVerifyFailed(c.screen);
      outcome = readBack == ReadOutcome::OpenFault ? DeviceOutcome::PortNotOpened
                                                   : DeviceOutcome::LinkFailure;
      break;
  }
  CommonEnd(c);
  return outcome;
}

}  // namespace

DeviceOutcome StoreIntoDevice(DeviceCommandContext& window) {
  CommandRecording recording(window, DeviceCommandKind::Store);
  const DeviceOutcome outcome = StoreSteps(recording.Context());
  recording.Finish();
  return outcome;
}

}  // namespace dialset
