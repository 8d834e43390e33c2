#pragma once
#include <array>
#include <optional>
#include <string>

#include "model/parameter_list.h"

namespace dialset {

// The 24 records a unit answered with, cells 1 to 24 in order.
using UnitRecords = std::array<std::string, kRecordCount>;

// What one look at the port found: whether a unit answered the poll and,
// when it was read, the records it holds.
struct UnitLook {
  bool answers = false;
  std::optional<UnitRecords> records;  // none when not read, or not read completely
  // A read that failed: how many records came before it did. None at all
  // from a unit that answers its polls is a unit still busy with something
  // else (a store cut off half-way takes the polls for record data).
  int recordsBeforeFailure = 0;
};

// Tells, look by look, whether the unit on the line is one that the batch
// has not stored into yet. A poll alone cannot see a quick swap: a unit
// unplugged for less time than a look takes leaves every poll answered.
// After a store the loop therefore also reads the unit on the line; the
// serial number cannot tell units apart (a file that carries one gives it
// to every unit), the records can. The rule:
// - a unit that answers after a look found none is a new unit;
// - a unit that never stopped answering is the unit just stored as long as
//   it holds the records that the store read back and verified (after a
//   store that failed, those of the first complete read); other records
//   mean that another unit took its place;
// - a read that fails decides nothing, so a unit is never stored twice for
//   a line that faltered.
// So the only swap that goes unseen is one faster than a look to a unit
// that already holds exactly those records: it needs nothing stored.
class UnitTracker {
 public:
  // Whether the unit seen now is to be stored.
  bool IsNewUnit(const UnitLook& look);
  // The unit on the line has just been stored into, whatever the outcome;
  // `holds` is what its verified read-back found, when the store verified.
  void Stored(std::optional<UnitRecords> holds);

  // Whether a look found no unit since the last store (true before the first).
  bool Left() const { return left_; }
  // Whether the next look must read the unit to tell it apart.
  bool NeedsRecords() const { return !left_; }

 private:
  bool left_ = true;
  std::optional<UnitRecords> known_;  // what the stored unit holds
};

// The records of cells 1 to 24.
UnitRecords RecordsOf(const ParameterList& list);

}  // namespace dialset
