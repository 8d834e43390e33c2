/*
 * Tells a swapped unit by a missed answer or differing records; Stored() starts the comparison
 * afresh.
 */
#include "cli/unit_tracker.h"

namespace dialset {

bool UnitTracker::IsNewUnit(const UnitLook& look) {
  if (!look.answers) {
    left_ = true;
    return false;
  }
  // Holds until Stored() runs, so a unit whose first read failed still counts as new.
  if (left_) return true;
  if (!look.records) return false;
  if (!known_) {
    known_ = look.records;
    return false;
  }
  return *look.records != *known_;
}

void UnitTracker::Stored(std::optional<UnitRecords> holds) {
  left_ = false;
  known_ = std::move(holds);
}

UnitRecords RecordsOf(const ParameterList& list) {
  UnitRecords records;
  // Cells count from 1, so cell 1 goes to records[0].
  for (int cell = 1; cell <= kRecordCount; ++cell) records[cell - 1] = list[cell];
  return records;
}

}  // namespace dialset
