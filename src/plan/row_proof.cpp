/*
 * Decides whether the records of a STORE prove a plan's row. WhyNotProof first demands a full
 * read-back equal to what was sent, then RecordsDifferFromRow packs the row afresh and compares
 * the result with the records. In both, no value means the check passed, and a text says why it
 * did not. Cells and slot positions count from 1, while the vectors and strings count from 0.
 */
#include "plan/row_proof.h"

#include "model/field_table.h"
#include "model/parameter_layout.h"
#include "model/parameter_list.h"
#include "model/value_gate.h"

namespace dialset {

namespace {

bool IsSerial(FieldId id) {
  return id == UnitField(UnitMember::SerialNr);
}

// Position 3 with width 2 starts at offset 2, so "ABCDE" gives "CD"; a cell too short gives fewer
// characters or none.
std::string Slot(const std::string& cell, const RecordSlot& slot) {
  const auto start = static_cast<size_t>(slot.position - 1);
  if (start >= cell.size()) return {};
  return cell.substr(start, static_cast<size_t>(slot.width));
}

const RecordSlot* SerialSlot() {
  for (const RecordSlot& slot : RecordLayout())
    if (IsSerial(slot.field)) return &slot;
  return nullptr;
}

}  // namespace

std::string SerialOfRecords(const std::vector<std::string>& records) {
  const RecordSlot* slot = SerialSlot();
  if (!slot || records.size() < static_cast<size_t>(slot->cell)) return {};
  return WithoutPadding(Slot(records[static_cast<size_t>(slot->cell) - 1], *slot));
}

std::optional<std::string> RecordsDifferFromRow(const Plan& plan, const PlanRow& row,
                                                const std::vector<std::string>& records) {
  // Must come first, because the loops below index the records by cell number.
  if (records.size() != static_cast<size_t>(kRecordCount))
    return "not the " + std::to_string(kRecordCount) + " records of a unit";
  // A row without a serial number accepts the unit's own, but only if the field allows it and no
  // other row of the plan claims it.
  const bool keepsSerial = row.serial.empty();
  if (keepsSerial) {
    const std::string serial = SerialOfRecords(records);
    const Field& field = FieldOf(UnitField(UnitMember::SerialNr));
    if (const auto refusal = RefusedText(field, serial))
      return "the serial number kept: " + RefusalText(*refusal, "SerialNr");
    for (const PlanRow& other : plan.rows)
      if (other.number != row.number && other.serial == serial)
        return "the serial number " + serial + " is room " + other.room + "'s";
  }

  // What the row stores, packed as the store packs it; the places of the
  // installation date (and of a kept serial number) taken from the records.
  ParameterList expected;
  // The empty date is only a filler: its place is overwritten from the records below.
  PackParameterList(RowConfiguration(plan, row, CalendarDate{}), expected);
  for (const RecordSlot& slot : RecordLayout()) {
    const bool aside =
        FieldOf(slot.field).kind == FieldKind::DateIndex || (keepsSerial && IsSerial(slot.field));
    if (!aside) continue;
    std::string& cell = expected[slot.cell];
    const std::string theirs = Slot(records[static_cast<size_t>(slot.cell) - 1], slot);
    const auto start = static_cast<size_t>(slot.position - 1);
    if (cell.size() < start + static_cast<size_t>(slot.width)) return "a record is cut short";
    cell.replace(start, static_cast<size_t>(slot.width), theirs);
  }
  // Slots are compared before whole records so that the answer can name the field.
  for (const RecordSlot& slot : RecordLayout()) {
    const std::string& theirs = records[static_cast<size_t>(slot.cell) - 1];
    if (Slot(theirs, slot) != Slot(expected[slot.cell], slot)) {
      const Field& field = FieldOf(slot.field);
      return field.label.empty() ? field.memberName + " differs" : field.label + " differs";
    }
  }
  // Catches what the slots do not cover, such as characters between them or extra length.
  for (int cell = 1; cell <= kRecordCount; ++cell)
    if (records[static_cast<size_t>(cell) - 1] != expected[cell])
      return "record " + std::to_string(cell) + " differs";
  return std::nullopt;
}

std::optional<std::string> WhyNotProof(const Plan& plan, const PlanRow& row,
                                       const std::vector<std::string>& sent,
                                       const std::vector<std::string>& readBack) {
  // Two empty lists would be equal, so the count is checked before the comparison.
  if (readBack.size() != static_cast<size_t>(kRecordCount)) return "no complete read-back";
  if (sent != readBack) return "the records read back are not those sent";
  if (auto why = RecordsDifferFromRow(plan, row, readBack))
    return "the unit does not hold room " + row.room + ": " + *why;
  return std::nullopt;
}

}  // namespace dialset
