#pragma once
#include <string>

#include "model/field_comparisons.h"
#include "seams/screen.h"

namespace dialset {

struct VerifyVerdict {
  bool succeeded = false;
  // The failure name of the first field that differs; empty on success and
  // for a month text Verify cannot read, which it reports without a name.
  std::string failureName;

  explicit operator bool() const { return succeeded; }
};

// Compares the Yellow Area with the Green Area and reports the first
// difference, or success, through `messages`.
VerifyVerdict RunVerify(Screen& screen, MessageView& messages);
// The same, reported on the screen itself (the Verify button).
inline VerifyVerdict RunVerify(Screen& screen) {
  return RunVerify(screen, screen);
}

// Shows Verify's closing failure message alone.
void ShowVerifyFailed(MessageView& messages);

}  // namespace dialset
