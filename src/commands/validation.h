#pragma once
#include <optional>
#include <string>
#include <vector>

#include "model/field_table.h"
#include "seams/person.h"

namespace dialset {

struct Check {
  FieldId field;  // the choice, or the delay for the delay rule
  CheckRule rule;
  std::optional<FieldId> phone;  // the phone number the delay rule looks at
  std::string failureName;
};

// The checks made on the Green Area before a store, in the order they run,
// made from the field table.
const std::vector<Check>& StoreChecks();

bool Passes(const Check& check, const UnitConfiguration& green);

// Runs the checks on `green` (as the Green Area holds it) until the first
// failure, which it reports with ShowFieldFailure through `messages`.
// Returns true when every check passed.
bool ValidateGreenArea(const UnitConfiguration& green, MessageView& messages);

}  // namespace dialset
