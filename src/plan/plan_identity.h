#pragma once
#include <string>

#include "model/unit_configuration.h"
#include "plan/plan_csv.h"

namespace dialset {

// A plan is known by what it says, not by how a program wrote it down: its
// table's rows (their numbers and cells) and the template's values. Line
// endings, the byte order mark, the separator and the quoting do not count,
// so copies of one ward saved by different programs are one plan on every PC.
std::string PlanContentUuid(const CsvTable& table, const UnitConfiguration& templateValues);

// The identity plans were known by before: the bytes of the plan file and of
// the template. A plan begun then keeps its state under it.
std::string PlanBytesUuid(const std::string& planBytes, const std::string& templateBytes);

// The id the events of a run of a plan carry: a ward commissioned again is a
// new run of the same plan. Run 1 is the plan's own id.
std::string PlanRunUuid(const std::string& contentUuid, int run);

}  // namespace dialset
