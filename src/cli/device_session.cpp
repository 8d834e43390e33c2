/*
 * Gives a console command its date, its flushed output and the translation of a device outcome
 * into an exit code and a verdict text.
 */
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
  // Reached only by a value outside the enumerators; without a default in the switch a compiler
  // can warn about an outcome that has no case.
  return kExitFailed;
}

std::string VerdictOf(DeviceOutcome outcome) {
  if (outcome == DeviceOutcome::Done) return std::string(OutcomeWords(outcome));
  return "FAILED: " + std::string(OutcomeWords(outcome));
}

int Finish(DeviceSession& session, DeviceOutcome outcome) {
  // An interruption outranks the outcome, so even a command that ended as Done reports
  // kExitInterrupted once the link was stopped.
  return session.Interrupted() ? kExitInterrupted : ExitCodeOf(outcome);
}

}  // namespace dialset
