#include "validation.h"

#include "commands/field_failure.h"

namespace dialset {

bool ValidateGreenArea(Screen& screen, MessageView& messages) {
  const Check* failed = FirstFailedCheck(screen.ReadArea(Area::Green));
  if (failed) ShowFieldFailure(messages, failed->failureName);
  return failed == nullptr;
}

}  // namespace dialset
