#pragma once
#include <optional>
#include <string>
#include <vector>

#include "model/field_table.h"
#include "model/unit_configuration.h"

namespace dialset {

// One check made on a configuration before it is stored.
struct Check {
  FieldId field;  // the choice, or the delay for the delay rule
  CheckRule rule;
  std::optional<FieldId> phone;  // the phone number the delay rule looks at
  std::string failureName;
};

// The checks made before a store, in the order they run, made from the field
// table as Verify's comparisons are (model/field_comparisons.h).
const std::vector<Check>& StoreChecks();

bool Passes(const Check& check, const UnitConfiguration& config);

// The first check `config` fails, or nullptr when it passes every one.
const Check* FirstFailedCheck(const UnitConfiguration& config);

}  // namespace dialset
