/*
 * Compares a read-back with the configuration it should match, field by field, and stops at the
 * first mismatch, so a run reports at most one field.
 */
#include "verify.h"

#include "commands/field_failure.h"
#include "model/field_table.h"

namespace dialset {

void ShowVerifyFailed(MessageView& messages) {
  messages.ShowMessage("  VERIFY FAILED !  ", kVerifyTitle);
}

UnitConfiguration AsYellowAreaHoldsIt(const ParameterList& list) {
  UnitConfiguration yellow = UnpackToYellowArea(list);
  CutToWidths(yellow, Area::Yellow);
  return yellow;
}

VerifyVerdict RunVerify(const UnitConfiguration& yellow, const UnitConfiguration& green,
                        MessageView& messages) {
  for (const Comparison& c : VerifyComparisons()) {
    const FieldMatch match = Compare(c, yellow, green);
    if (match == FieldMatch::Match) continue;
    // A field that differs gets two messages, its own and then the closing one; any other mismatch
    // gets only the closing one.
    if (match == FieldMatch::Differ) ShowFieldFailure(messages, c.failureName);
    ShowVerifyFailed(messages);
    return {false, match == FieldMatch::Differ ? c.failureName : std::string()};
  }
  messages.ShowMessage("  VERIFY SUCEEDED !  ", kVerifyTitle);
  return {true, {}};
}

}  // namespace dialset
