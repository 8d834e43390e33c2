#pragma once
#include <optional>
#include <string>
#include <vector>

#include "plan/plan_file.h"

namespace dialset {

// A room counts as verified only by records this PC can check itself,
// whoever claims it: an event's tag (its plan and row) says which room it
// meant, never that it stored it.

// Why `records` (the 24 parameter records as they travel) are not row `row`
// of `plan`: the template with the row's values. The installation date is
// aside (it is the day of the store); a row that gives no serial number
// keeps the unit's, so any serial number the gate lets through passes,
// unless another row of the plan gives it. Nothing when they are the row's.
std::optional<std::string> RecordsDifferFromRow(const Plan& plan, const PlanRow& row,
                                                const std::vector<std::string>& records);

// Why a STORE that sent `sent` and read back `readBack` does not prove that
// its unit holds row `row`: the read-back is not what was sent, or not the
// row's settings. Nothing when it proves it.
std::optional<std::string> WhyNotProof(const Plan& plan, const PlanRow& row,
                                       const std::vector<std::string>& sent,
                                       const std::vector<std::string>& readBack);

// The serial number that `records` carry, without its padding.
std::string SerialOfRecords(const std::vector<std::string>& records);

}  // namespace dialset
