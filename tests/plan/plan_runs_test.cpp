// A plan is known by its content, and a ward commissioned again is a new run
// of it: every room waiting, the runs before kept as they were.
#include <gtest/gtest.h>

#include "plan/plan_identity.h"
#include "plan/plan_ledger_fixture.h"

namespace dialset::test {
namespace {

using PlanRunsTest = PlanLedgerTest;

TEST_F(PlanRunsTest, TheSameTableIsTheSamePlanHoweverItWasSaved) {
  const auto uuidOf = [this](const std::string& bytes) {
    // The stream is a temporary, so the file is closed and complete before LoadPlan reads it;
    // binary mode keeps each line ending as the case gives it.
    std::ofstream(folder / "copy.csv", std::ios::binary | std::ios::trunc) << bytes;
    const Plan copy = LoadPlan(folder, "copy.csv", "palette_3", kToday);
    EXPECT_TRUE(copy.problems.empty()) << ProblemText(copy.problems.front());
    return copy.uuid;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool same;
  };
  // Line ends, the byte order mark, quotes and separators do not count; cells and their order do.
  // A room is followed by its row number, and with the first two rows swapped row 2 would be room
  // 202.
  const std::vector<Case> cases{
      {"line feeds", "RoomNr,SerialNr\n201,SN-1\n202,\n203,SN-3\n", true},
      {"no line break at the end", "RoomNr,SerialNr\r\n201,SN-1\r\n202,\r\n203,SN-3", true},
      {"with UTF-8's mark", "\xEF\xBB\xBFRoomNr,SerialNr\r\n201,SN-1\r\n202,\r\n203,SN-3\r\n",
       true},
      {"quoted cells", "\"RoomNr\",\"SerialNr\"\n\"201\",\"SN-1\"\n202,\"\"\n203,SN-3\n", true},
      {"semicolons, as a spreadsheet in a German setting saves it",
       "RoomNr;SerialNr\r\n201;SN-1\r\n202;\r\n203;SN-3\r\n", true},
      {"tabs", "RoomNr\tSerialNr\n201\tSN-1\n202\t\n203\tSN-3\n", true},
      {"another serial number", "RoomNr,SerialNr\n201,SN-1\n202,\n203,SN-4\n", false},
      {"the rows in another order", "RoomNr,SerialNr\n202,\n201,SN-1\n203,SN-3\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(uuidOf(c.bytes) == plan.uuid, c.same) << c.what;

  // The template's values count, not its bytes.
  UnitConfiguration t = GreenAreaDefaults({2011, 1, 2});
  t.Source(CallSource::CallButt).PhNr1 = "0123456789";
  t.FacilityName = "StMary";
  std::ofstream(folder / "palette_4", std::ios::binary) << FormatPaletteRecord(t);
  // palette_4 is also another file name, so neither the template's name nor its date goes into the
  // uuid.
  EXPECT_EQ(LoadPlan(folder, "ward.csv", "palette_4", kToday).uuid, plan.uuid)
      << "only the template's date differs";
  t.FacilityName = "StJohn";
  std::ofstream(folder / "palette_5", std::ios::binary) << FormatPaletteRecord(t);
  EXPECT_NE(LoadPlan(folder, "ward.csv", "palette_5", kToday).uuid, plan.uuid);
}

TEST_F(PlanRunsTest, ANewRunStartsWaitingAndTheOldRunStaysAsItWas) {
  Planning p(*this);
  ASSERT_TRUE(p.ledger.Open());
  EXPECT_EQ(p.ledger.RunNumber(), 1);
  EXPECT_EQ(p.ledger.RunUuid(), plan.uuid);
  ChooseRow(p, 2);
  ASSERT_EQ(StoreFollowed(p), DeviceOutcome::Done);
  ASSERT_TRUE(p.ledger.Skip(3));
  // A copy taken with the rows in three different states: 2 stored, 3 skipped, 4 untouched.
  const auto before = p.ledger.ReportLines();

  ASSERT_TRUE(p.ledger.StartNewRun()) << p.ledger.Problem();
  EXPECT_EQ(p.ledger.RunNumber(), 2);
  // A later run's uuid is worked out from the plan's uuid and the run's number, so another PC
  // arrives at the same tag by itself.
  EXPECT_EQ(p.ledger.RunUuid(), PlanRunUuid(plan.uuid, 2));
  EXPECT_NE(p.ledger.RunUuid(), plan.uuid);
  for (const RowStatus& row : p.ledger.Rows()) EXPECT_EQ(row.state, RowState::Waiting);
  EXPECT_EQ(p.ledger.Runs(), (std::vector<int>{1, 2}));

  // The first run's verified event proves its room again, but never in run 2.
  ChooseRow(p, 4);
  ASSERT_EQ(StoreFollowed(p), DeviceOutcome::Done);
  EXPECT_EQ(EventsOnDisk().at(0).event.planUuid, p.ledger.RunUuid());
  Planning again(*this);
  ASSERT_TRUE(again.ledger.Open());
  EXPECT_EQ(again.ledger.RunNumber(), 2) << "the latest run opens";
  EXPECT_EQ(again.ledger.Row(2)->state, RowState::Waiting);
  EXPECT_EQ(again.ledger.Row(4)->state, RowState::Verified);

  Planning first(*this);
  ASSERT_TRUE(first.ledger.Open(1));
  const auto old = first.ledger.ReportLines();
  ASSERT_EQ(old.size(), before.size());
  for (size_t i = 0; i < old.size(); ++i) {
    EXPECT_EQ(old[i].row.state, before[i].row.state) << i;
    EXPECT_EQ(old[i].row.eventUuid, before[i].row.eventUuid) << i;
  }
  Planning none(*this);
  EXPECT_FALSE(none.ledger.Open(3)) << "no third run";
}

TEST_F(PlanRunsTest, ARunAnotherPcStartedIsFollowedOnceItsEventsAreHere) {
  {
    // Leaves the database with run 1 only. StartNewRun is not called in this test, so run 2 can
    // come only from the event's tag.
    Planning p(*this);
    ASSERT_TRUE(p.ledger.Open());
  }
  // Run 2's STORE of room 201, as another PC that started run 2 made it.
  StoreTagged(2, RowConfiguration(plan, *FindRow(plan, 2), kToday), PlanRunUuid(plan.uuid, 2));
  Planning p(*this);
  ASSERT_TRUE(p.ledger.Open());
  EXPECT_EQ(p.ledger.RunNumber(), 2);
  EXPECT_EQ(p.ledger.Row(2)->state, RowState::Verified);
  EXPECT_EQ(p.ledger.Row(3)->state, RowState::Waiting);
}

TEST_F(PlanRunsTest, APlanBegunBeforeRunsKeepsItsState) {
  // As an earlier release kept it: the plan known by its files' bytes.
  {
    Planning p(*this);
    ASSERT_TRUE(p.ledger.Open());
    const std::string stored = StoreTagged(2, RowConfiguration(plan, *FindRow(plan, 2), kToday));
    ASSERT_TRUE(p.ledger.Skip(3));
    // Both tables are changed together so that the event's tag still matches the uuid its plan is
    // stored under.
    Connection(DbFile()).Run(
        {"UPDATE plans SET uuid = '" + plan.bytesUuid + "', content_uuid = '', run = 1",
         "UPDATE events SET plan_uuid = '" + plan.bytesUuid + "' WHERE uuid = '" + stored + "'"});
  }
  // With equal uuids the checks below could not tell the older form from the present one.
  ASSERT_NE(plan.bytesUuid, plan.uuid);
  Planning p(*this);
  ASSERT_TRUE(p.ledger.Open());
  EXPECT_EQ(p.ledger.RunNumber(), 1);
  EXPECT_EQ(p.ledger.RunUuid(), plan.bytesUuid) << "its events keep their tag";
  EXPECT_EQ(p.ledger.Row(2)->state, RowState::Verified);
  EXPECT_EQ(p.ledger.Row(3)->state, RowState::Skipped);
  EXPECT_EQ(p.ledger.Runs(), (std::vector<int>{1}));
}

}  // namespace
}  // namespace dialset::test
