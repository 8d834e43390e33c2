#pragma once
#include "commands/verify.h"
#include "seams/screen.h"

namespace dialset {

// The click of the Verify button: compares the Yellow Area with the Green
// Area as the window holds them and reports on the screen.
VerifyVerdict RunVerify(Screen& screen);

}  // namespace dialset
