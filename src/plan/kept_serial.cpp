/*
 * Decides whether a room can keep the serial number its unit already holds. The number loses its
 * padding, passes the field's gate and is then looked up in the plan and the ledger; the first
 * objection becomes the problem text, and the number is returned either way.
 */
#include "plan/kept_serial.h"

#include "model/field_table.h"
#include "model/parameter_list.h"
#include "model/value_gate.h"

namespace dialset {

namespace {

std::string RoomOfRow(const std::string& room, int row) {
  return "room " + room + " (row " + std::to_string(row) + ")";
}

// The room (and its row) that gives or was verified with `serial`, other
// than row `except`; empty when none does.
std::string SerialOwner(const Plan& plan, PlanLedger& ledger, const std::string& serial,
                        int except) {
  // Rows without a serial number hold an empty one, and would otherwise count as owners of it.
  if (serial.empty()) return {};
  for (const PlanRow& row : plan.rows)
    if (row.number != except && row.serial == serial) return RoomOfRow(row.room, row.number);
  for (const RowStatus& row : ledger.Rows())
    if (row.number != except && row.state == RowState::Verified && row.serial == serial)
      return RoomOfRow(row.room, row.number);
  return {};
}

}  // namespace

KeptSerial KeepUnitSerial(const Plan& plan, PlanLedger& ledger, int row,
                          const std::string& unitSerial) {
  KeptSerial kept{WithoutPadding(unitSerial), {}};
  // Row `row` is left out of the search, so a room verified earlier with this number can keep it
  // again.
  const Field& serialField = FieldOf(UnitField(UnitMember::SerialNr));
  if (const auto refusal = RefusedText(serialField, kept.serial))
    kept.problem = "the unit's serial number cannot be kept: " + RefusalText(*refusal, "SerialNr");
  else if (const std::string owner = SerialOwner(plan, ledger, kept.serial, row); !owner.empty())
    kept.problem = "the unit's serial number is " + owner + "'s";
  return kept;
}

}  // namespace dialset
