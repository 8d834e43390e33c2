#pragma once
#include <string>

#include "plan/plan_file.h"
#include "plan/plan_ledger.h"

namespace dialset {

// A row that gives no serial number keeps the serial number of the unit it
// goes into. That serial comes from the unit, so it passes the gate as a
// typed one would, and kept it must not give the ward a serial number twice.
struct KeptSerial {
  std::string serial;   // the unit's, without its padding
  std::string problem;  // why it cannot be kept; empty when it can
};

// What row `row` of `plan` would keep of a unit holding `unitSerial` (as the
// unit pads it or not): the gate's refusal, or the room whose row gives that
// serial number or was verified with it.
KeptSerial KeepUnitSerial(const Plan& plan, PlanLedger& ledger, int row,
                          const std::string& unitSerial);

}  // namespace dialset
