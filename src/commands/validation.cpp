/*
 * Turns the first failed check of a configuration into a message; a null check means that all
 * passed.
 */
#include "validation.h"

#include "commands/field_failure.h"

namespace dialset {

bool ValidateGreenArea(const UnitConfiguration& green, MessageView& messages) {
  const Check* failed = FirstFailedCheck(green);
  if (failed) ShowFieldFailure(messages, failed->failureName);
  return failed == nullptr;
}

}  // namespace dialset
