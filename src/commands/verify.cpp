#include "verify.h"

#include "commands/field_failure.h"

namespace dialset {

void ShowVerifyFailed(MessageView& messages) {
  messages.ShowMessage("  VERIFY FAILED !  ", kVerifyTitle);
}

VerifyVerdict RunVerify(Screen& screen, MessageView& messages) {
  const UnitConfiguration yellow = screen.ReadArea(Area::Yellow);
  const UnitConfiguration green = screen.ReadArea(Area::Green);
  for (const Comparison& c : VerifyComparisons()) {
    const FieldMatch match = Compare(c, yellow, green);
    if (match == FieldMatch::Match) continue;
    if (match == FieldMatch::Differ) ShowFieldFailure(messages, c.failureName);
    ShowVerifyFailed(messages);
    return {false, match == FieldMatch::Differ ? c.failureName : std::string()};
  }
  messages.ShowMessage("  VERIFY SUCEEDED !  ", kVerifyTitle);
  return {true, {}};
}

}  // namespace dialset
