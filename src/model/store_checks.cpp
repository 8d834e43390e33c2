/*
 * Builds one ordered list of checks from the field table and runs a configuration through it up to
 * the first failure.
 */
#include "model/store_checks.h"

#include <stdexcept>

#include "model/numeric.h"

namespace dialset {

namespace {

std::vector<Check> BuildChecks() {
  std::vector<Check> list;
  for (FieldId id : StoreCheckOrder()) {
    const Field& field = FieldOf(id);
    if (!field.check) throw std::logic_error("the store checks' order names an unchecked field");
    if (*field.check != CheckRule::Delay) {
      list.push_back({id, *field.check, {}, field.checkName});
      continue;
    }
    // A delay with two phone numbers in delayFor gives two checks, one for each.
    for (FieldId phone : field.delayFor)
      list.push_back({id, CheckRule::Delay, phone, field.checkName});
  }
  return list;
}

}  // namespace

// The list never changes once built, so the pointer FirstFailedCheck returns into it stays valid.
const std::vector<Check>& StoreChecks() {
  static const std::vector<Check> list = BuildChecks();
  return list;
}

bool Passes(const Check& check, const UnitConfiguration& config) {
  const std::string& value = TextOf(config, check.field);
  switch (check.rule) {
    case CheckRule::YesNo:
      return value == "Y" || value == "N";
    case CheckRule::Priority:
      return value.size() == 1 && value[0] >= '1' && value[0] <= '6';
    case CheckRule::Delay:
      // Without a phone number even an empty delay passes; with one, "0.0" or "abc" is worth 0 and
      // fails.
      return TextOf(config, *check.phone).empty() || NumericValue(value) != 0;
  }
  return false;
}

const Check* FirstFailedCheck(const UnitConfiguration& config) {
  for (const Check& check : StoreChecks())
    if (!Passes(check, config)) return &check;
  return nullptr;
}

}  // namespace dialset
