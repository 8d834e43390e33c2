// How the batch tells the unit just stored from the next one.
#include "cli/unit_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialset {
namespace {

// Every record is one letter at full length, so Filled('A') and Filled('B') differ in each
// character.
UnitRecords Filled(char with) {
  UnitRecords records;
  records.fill(std::string(kRecordLength, with));
  return records;
}

// What every verified store in the cases below reports as its read-back, whichever unit was
// swapped in before it.
const UnitRecords kStored = Filled('A');
// The smallest difference two sets can have, placed where a comparison that stopped early would
// miss it.
UnitRecords OneCellOther() {
  UnitRecords records = kStored;
  records[kRecordCount - 1].back() = 'B';  // the last character of the last record
  return records;
}

// One step of the batch: a store (with what its verified read-back found,
// or nothing when it failed), or a look with what the tracker must decide.
struct Step {
  // Only a Look reads the three fields below; for the two kinds of store they are filler.
  enum Kind { StoredVerified, StoredFailed, Look } kind;
  bool answers = false;
  // Empty beside answers = true means that the unit answered but no complete read came of it.
  std::optional<UnitRecords> records;
  bool newUnit = false;
};

Step StoreVerified() {
  return {Step::StoredVerified, false, std::nullopt, false};
}
Step StoreFailed() {
  return {Step::StoredFailed, false, std::nullopt, false};
}
Step Silent() {
  return {Step::Look, false, std::nullopt, false};
}
Step Answers(bool newUnit) {
  return {Step::Look, true, std::nullopt, newUnit};
}
Step Holds(UnitRecords records, bool newUnit) {
  return {Step::Look, true, records, newUnit};
}

struct Case {
  const char* what;
  std::vector<Step> steps;
};

// Each case replays its steps in order on one tracker, because what a look decides depends on the
// stores and looks before it.
TEST(UnitTrackerTest, StoresEachUnitOnceWhateverItsLooksFind) {
  const std::vector<Case> cases = {
      {"the first unit that answers is new, and nothing before it",
       {Silent(), Silent(), Answers(true)}},
      {"the unit just stored stays: never new, read after read",
       {Answers(true), StoreVerified(), Holds(kStored, false), Holds(kStored, false),
        Answers(false), Holds(kStored, false)}},
      {"a quick swap no poll saw: other records make it new",
       {Answers(true), StoreVerified(), Holds(kStored, false), Holds(OneCellOther(), true)}},
      {"a swap during the first look after the store is seen too",
       {Answers(true), StoreVerified(), Holds(Filled('Z'), true)}},
      {"a unit that stopped answering is new when one answers again, whatever it holds",
       {Answers(true), StoreVerified(), Silent(), Answers(true)}},
      {"the same after a store that failed",
       {Answers(true), StoreFailed(), Holds(Filled('Q'), false), Silent(), Holds(kStored, true)}},
      {"after a failed store the first complete read is what that unit holds",
       {Answers(true), StoreFailed(), Answers(false), Holds(Filled('Q'), false),
        Holds(Filled('Q'), false), Holds(kStored, true)}},
      {"a read that fails decides nothing",
       {Answers(true), StoreVerified(), Answers(false), Answers(false), Holds(kStored, false)}},
      {"a unit swapped in that already holds the stored records needs nothing",
       {Answers(true), StoreVerified(), Holds(kStored, false)}},
      {"each new unit is compared with the last one stored, not the first",
       {Answers(true), StoreVerified(), Holds(Filled('B'), true), StoreVerified(),
        Holds(kStored, false), Holds(Filled('B'), true)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnitTracker tracker;
    int stepNumber = 0;
    for (const Step& step : c.steps) {
      SCOPED_TRACE("step " + std::to_string(++stepNumber));
      switch (step.kind) {
        case Step::StoredVerified:
          // The read-back is kStored each time, so in the last case the second store puts A back
          // as the set to compare with: Holds(kStored) is then the same unit and
          // Holds(Filled('B')) a new one.
          tracker.Stored(kStored);
          EXPECT_FALSE(tracker.Left());
          EXPECT_TRUE(tracker.NeedsRecords());
          break;
        case Step::StoredFailed:
          // Without a read-back there is nothing to compare with yet, so the next complete read
          // sets it: Q gives false, Q again false, then A true.
          tracker.Stored(std::nullopt);
          EXPECT_TRUE(tracker.NeedsRecords());
          break;
        case Step::Look:
          // Call this once for each look: it also moves the tracker on, as a silent look makes the
          // next answer a new unit.
          EXPECT_EQ(tracker.IsNewUnit(UnitLook{step.answers, step.records}), step.newUnit);
          break;
      }
    }
  }
}

// Follows Left() and NeedsRecords() through one stay: they are opposites at each point checked
// here.
TEST(UnitTrackerTest, NeedsTheRecordsOnlyWhileTheStoredUnitMayStillBeThere) {
  UnitTracker tracker;
  EXPECT_TRUE(tracker.Left());
  EXPECT_FALSE(tracker.NeedsRecords());  // any unit that answers is new
  tracker.Stored(kStored);
  EXPECT_TRUE(tracker.NeedsRecords());
  // Silence is no new unit, yet this call changes the tracker: Left() turns true and records are
  // no longer needed.
  EXPECT_FALSE(tracker.IsNewUnit(UnitLook{false, std::nullopt}));
  EXPECT_TRUE(tracker.Left());
  EXPECT_FALSE(tracker.NeedsRecords());
}

}  // namespace
}  // namespace dialset
