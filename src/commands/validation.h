#pragma once
#include "model/store_checks.h"
#include "seams/screen.h"

namespace dialset {

// Runs the checks until the first failure, which it reports with
// ShowFieldFailure through `messages`. Returns true when every check passed.
bool ValidateGreenArea(Screen& screen, MessageView& messages);
inline bool ValidateGreenArea(Screen& screen) {
  return ValidateGreenArea(screen, screen);
}

}  // namespace dialset
