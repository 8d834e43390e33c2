#pragma once
#include <string>

#include "model/field_comparisons.h"
#include "model/parameter_list.h"
#include "seams/person.h"

namespace dialset {

struct VerifyVerdict {
  bool succeeded = false;
  // The failure name of the first field that differs; empty on success and
  // for a month text Verify cannot read, which it reports without a name.
  std::string failureName;

  explicit operator bool() const { return succeeded; }
  bool operator==(const VerifyVerdict&) const = default;
};

// Compares `yellow` (a unit's values as the Yellow Area holds them) with
// `green` (as the Green Area holds them) and reports the first difference, or
// success, through `messages`. The Verify button gives it the two areas; a
// store gives it its read-back and the configuration it sent.
VerifyVerdict RunVerify(const UnitConfiguration& yellow, const UnitConfiguration& green,
                        MessageView& messages);

// Records 1 to 24 as the Yellow Area holds them once written there: unpacked,
// each text cut at its Yellow field's width (its date as texts).
UnitConfiguration AsYellowAreaHoldsIt(const ParameterList& list);

// Shows Verify's closing failure message alone.
void ShowVerifyFailed(MessageView& messages);

}  // namespace dialset
