#pragma once
#include "model/field_comparisons.h"
#include "seams/screen.h"

namespace dialset {

// Compares the Yellow Area with the Green Area and reports the first
// difference, or success. Returns true on success.
bool RunVerify(Screen& screen);

// Shows Verify's closing failure message alone.
void ShowVerifyFailed(Screen& screen);

}  // namespace dialset
