#include "verify.h"

#include "commands/field_failure.h"

namespace dialset {

void ShowVerifyFailed(Screen& screen) {
  screen.ShowMessage("  VERIFY FAILED !  ", kVerifyTitle);
}

VerifyVerdict RunVerify(Screen& screen) {
  const UnitConfiguration yellow = screen.ReadArea(Area::Yellow);
  const UnitConfiguration green = screen.ReadArea(Area::Green);
  for (const Comparison& c : VerifyComparisons()) {
    const FieldMatch match = Compare(c, yellow, green);
    if (match == FieldMatch::Match) continue;
    if (match == FieldMatch::Differ) ShowFieldFailure(screen, c.failureName);
    ShowVerifyFailed(screen);
    return {false, match == FieldMatch::Differ ? c.failureName : std::string()};
  }
  screen.ShowMessage("  VERIFY SUCEEDED !  ", kVerifyTitle);
  return {true, {}};
}

}  // namespace dialset
