// What proves that a unit holds a plan's room: the records read back, checked
// here, never the event's word.
#include "plan/row_proof.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>

#include "model/defaults.h"
#include "model/parameter_list.h"
#include "palettes/palette_record.h"
#include "support/plan_events.h"

namespace dialset::test {
namespace {

// Checks which records prove that a unit holds a plan's row. The fixture writes a template and a
// table of three rooms to a temporary folder and loads the plan. The tests pack a row's
// configuration into records, change something and ask WhyNotProof, which gives no value when the
// row is proved and the reason when it is not. Row 2 gives a serial number, row 3 gives none but a
// second phone number of its own, row 4 gives a serial number only.
class RowProofTest : public ::testing::Test {
 protected:
  RowProofTest() : folder(dir.path().toStdString()) {
    UnitConfiguration t = GreenAreaDefaults({2007, 5, 17});
    t.Source(CallSource::CallButt).PhNr1 = "0123456789";
    t.FacilityName = "StMary";
    std::ofstream(folder / "palette_3", std::ios::binary) << FormatPaletteRecord(t);
    std::ofstream(folder / "ward.csv", std::ios::binary)
        << "RoomNr,SerialNr,CallButt.PhNr2\n201,SN-1,\n202,,555\n203,SN-3,\n";
    plan = LoadPlan(folder, "ward.csv", "palette_3", {2015, 12, 31});
  }

  std::vector<std::string> Records(const UnitConfiguration& green) const {
    ParameterList list;
    PackParameterList(green, list);
    std::vector<std::string> records;
    // ParameterList counts from 1 and the vector from 0, so records[5] is list[6].
    for (int n = 1; n <= kRecordCount; ++n) records.push_back(list[n]);
    return records;
  }
  std::vector<std::string> RowRecords(int number, const CalendarDate& day,
                                      std::optional<std::string> serial = std::nullopt) const {
    // The test:: is needed: inside the class the plain name finds this method, not the free
    // function.
    return test::RowRecords(plan, *FindRow(plan, number), day, serial);
  }

  // Members are built in this order, and folder takes its path from dir, so dir must stay first.
  QTemporaryDir dir;
  std::filesystem::path folder;
  Plan plan;
};

TEST_F(RowProofTest, TheRowsOwnRecordsProveItAndAnyOtherSettingDoesNot) {
  ASSERT_TRUE(plan.problems.empty()) << ProblemText(plan.problems.front());
  const CalendarDate day{2016, 3, 9};
  struct Case {
    const char* what;
    int row;
    std::function<void(UnitConfiguration&)> change;
    bool proves;
  };
  // Row 3 gives no serial number, so UNIT-77 is accepted there. SN-3 is not: it belongs to row 4,
  // and a unit meant for room 203 must not pass for room 202.
  const std::vector<Case> cases{
      {"the row as the plan gives it", 2, [](UnitConfiguration&) {}, true},
      {"stored on another day", 2,
       [](UnitConfiguration& g) {
         // The day of the STORE is not part of the proof, so all three date settings may change.
         g.YearIndex = 4;
         g.MonthIndex = 11;
         g.DateIndex = 2;
       },
       true},
      {"a phone number edited", 2,
       [](UnitConfiguration& g) { g.Source(CallSource::CallButt).PhNr1 = "0123456780"; }, false},
      {"the template's phone where the row gives its own", 3,
       [](UnitConfiguration& g) { g.Source(CallSource::CallButt).PhNr2.clear(); }, false},
      {"another room", 2, [](UnitConfiguration& g) { g.RoomNr = "202"; }, false},
      {"another serial number where the row gives one", 2,
       [](UnitConfiguration& g) { g.SerialNr = "SN-9"; }, false},
      {"the facility changed", 4, [](UnitConfiguration& g) { g.FacilityName = "StMarx"; }, false},
      {"a kept serial number of the unit's own", 3,
       [](UnitConfiguration& g) { g.SerialNr = "UNIT-77"; }, true},
      {"a kept serial number that another row gives", 3,
       [](UnitConfiguration& g) { g.SerialNr = "SN-3"; }, false},
  };
  for (const Case& c : cases) {
    UnitConfiguration green = RowConfiguration(plan, *FindRow(plan, c.row), day, "UNIT-1");
    c.change(green);
    const auto records = Records(green);
    // The same records go in as sent and as read back, so a refusal here cannot come from a
    // difference between the two.
    const auto why = WhyNotProof(plan, *FindRow(plan, c.row), records, records);
    EXPECT_EQ(!why.has_value(), c.proves) << c.what << ": " << why.value_or("proves");
  }
}

TEST_F(RowProofTest, OnlyAReadBackEqualToWhatWasSentProves) {
  const PlanRow& row = *FindRow(plan, 2);
  const auto records = RowRecords(2, {2016, 1, 1});
  auto other = records;
  // Changes the character whatever it was: an x becomes y, anything else becomes x.
  other[5][3] = other[5][3] == 'x' ? 'y' : 'x';
  EXPECT_FALSE(WhyNotProof(plan, row, records, records).has_value());
  EXPECT_TRUE(WhyNotProof(plan, row, other, records).has_value()) << "sent differs";
  EXPECT_TRUE(WhyNotProof(plan, row, records, other).has_value()) << "read back differs";
  EXPECT_TRUE(WhyNotProof(plan, row, records, {}).has_value()) << "no read-back";
  // Both lists are cut alike, so they still equal each other and the refusal must have another
  // cause.
  const std::vector<std::string> cut(records.begin(), records.begin() + 23);
  EXPECT_TRUE(WhyNotProof(plan, row, cut, cut).has_value()) << "23 records";
}

TEST_F(RowProofTest, ADifferenceIsNamed) {
  UnitConfiguration green = RowConfiguration(plan, *FindRow(plan, 2), {2016, 1, 1});
  green.Source(CallSource::CallButt).PhNr1 = "999";
  const auto why = RecordsDifferFromRow(plan, *FindRow(plan, 2), Records(green));
  ASSERT_TRUE(why.has_value());
  EXPECT_NE(why->find("differs"), std::string::npos) << *why;
  // Row 3 leaves the serial number open, so the one handed in is packed and must come out again
  // unchanged.
  EXPECT_EQ(SerialOfRecords(RowRecords(3, {2016, 1, 1}, "UNIT-5")), "UNIT-5");
}

}  // namespace
}  // namespace dialset::test
