#include "cli/device_session.h"

#include <QDate>

#include "link/port_naming.h"

namespace dialset {

CalendarDate Today() {
  const QDate today = QDate::currentDate();
  return {today.year(), today.month(), today.day()};
}

void Print(std::FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

int ExitCodeOf(DeviceOutcome outcome) {
  switch (outcome) {
    case DeviceOutcome::Done:
      return kExitDone;
    case DeviceOutcome::NoPortChosen:
      return kExitUsage;
    case DeviceOutcome::PortNotOpened:
      return kExitPortNotOpened;
    case DeviceOutcome::LinkFailure:
      return kExitLinkFailure;
    case DeviceOutcome::OtherVersion:
      return kExitOtherVersion;
    case DeviceOutcome::NotValid:
    case DeviceOutcome::Declined:
    case DeviceOutcome::VerifyFailed:
      return kExitFailed;
  }
  return kExitFailed;
}

std::string_view VerdictOf(DeviceOutcome outcome) {
  switch (outcome) {
    case DeviceOutcome::Done:
      return "verified";
    case DeviceOutcome::NoPortChosen:
    case DeviceOutcome::PortNotOpened:
      return "FAILED: the port could not be opened";
    case DeviceOutcome::LinkFailure:
      return "FAILED: time-out or protocol failure";
    case DeviceOutcome::OtherVersion:
      return "FAILED: another version";
    case DeviceOutcome::NotValid:
      return "FAILED: not valid";
    case DeviceOutcome::Declined:
      return "FAILED: not stored";
    case DeviceOutcome::VerifyFailed:
      return "FAILED: verify failed";
  }
  return "FAILED";
}

int Finish(DeviceSession& session, DeviceOutcome outcome) {
  return session.Interrupted() ? kExitInterrupted : ExitCodeOf(outcome);
}

}  // namespace dialset
