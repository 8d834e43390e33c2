#pragma once
#include "model/store_checks.h"
#include "seams/person.h"

namespace dialset {

// Runs the checks on `green` (as the Green Area holds it) until the first
// failure, which it reports with ShowFieldFailure through `messages`.
// Returns true when every check passed.
bool ValidateGreenArea(const UnitConfiguration& green, MessageView& messages);

}  // namespace dialset
