// The plan's state in a real history file, followed from the STOREs of its
// rows on simulated time against the simulated unit.
#include "plan/plan_ledger.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "model/technician.h"
#include "plan/plan_ledger_fixture.h"

namespace dialset::test {
namespace {

TEST_F(PlanLedgerTest, AVerifiedStoreMarksItsRowAndIsTiedToItsEvent) {
  ASSERT_TRUE(plan.problems.empty());
  Planning p(*this);
  ASSERT_TRUE(p.ledger.Open()) << p.ledger.Problem();
  EXPECT_EQ(p.ledger.NextRow(), 2);
  EXPECT_EQ(p.ledger.RowsLeft(), 3);

  ChooseRow(p, 3, "UNIT-7");  // room 202 keeps the unit's serial number
  ASSERT_EQ(StoreFollowed(p), DeviceOutcome::Done);

  const auto events = EventsOnDisk();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event.planUuid, plan.uuid);
  EXPECT_EQ(events[0].event.planRow, 3);
  const auto row = p.ledger.Row(3);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->state, RowState::Verified);
  EXPECT_EQ(row->serial, "UNIT-7");
  EXPECT_EQ(row->eventUuid, events[0].uuid);
  EXPECT_FALSE(p.follower.Following().has_value()) << "a verified row is no longer followed";
  EXPECT_EQ(p.ledger.NextRow(), 2);
  EXPECT_EQ(p.ledger.RowsLeft(), 2);

  // A restart finds the same state in the file.
  history.reset();
  planRecorder.reset();
  Planning again(*this);
  ASSERT_TRUE(again.ledger.Open());
  const auto rows = again.ledger.Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].state, RowState::Waiting);
  EXPECT_EQ(rows[1].state, RowState::Verified);
  EXPECT_EQ(rows[1].eventUuid, events[0].uuid);
  EXPECT_EQ(rows[2].state, RowState::Waiting);
  // The unit that holds room 202 with its own serial number is told apart.
  EXPECT_TRUE(again.ledger.VerifiedRowHeldBy("202", "UNIT-7").has_value());
  EXPECT_FALSE(again.ledger.VerifiedRowHeldBy("202", "UNIT-8").has_value());
  EXPECT_FALSE(again.ledger.VerifiedRowHeldBy("201", "SN-1").has_value()) << "row 2 waits";
}

TEST_F(PlanLedgerTest, AFailedStoreStaysFailedUntilItVerifiesAndWaitsBehindTheWaitingRows) {
  Planning p(*this);
  ASSERT_TRUE(p.ledger.Open());
  Attach(Options(sim::Fault::StopAfter, 5));
  ChooseRow(p, 2);
  ASSERT_EQ(StoreFollowed(p), DeviceOutcome::LinkFailure);
  auto row = p.ledger.Row(2);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->state, RowState::Failed);
  EXPECT_NE(row->reason, "");
  EXPECT_EQ(row->eventUuid, EventsOnDisk().at(0).uuid);
  ASSERT_TRUE(p.follower.LastResult().has_value());
  EXPECT_FALSE(p.follower.LastResult()->verified);
  EXPECT_EQ(p.follower.LastResult()->reason, row->reason);
  EXPECT_EQ(p.ledger.NextRow(), 3) << "waiting rows come first";
  EXPECT_EQ(p.ledger.RowsLeft(), 3);

  Attach(Options());
  ASSERT_EQ(StoreFollowed(p), DeviceOutcome::Done) << "the failed row is still followed";
  row = p.ledger.Row(2);
  EXPECT_EQ(row->state, RowState::Verified);
  EXPECT_EQ(row->reason, "");
}

TEST_F(PlanLedgerTest, OnlyAStoreIsTakenForTheRow) {
  Planning p(*this);
  ASSERT_TRUE(p.ledger.Open());
  ChooseRow(p, 2);
  RecordedContext c = Context();
  c.events.Subscribe(Recorder());
  c.events.Subscribe(p.follower);
  ASSERT_EQ(ReadFromDevice(c), DeviceOutcome::Done);
  EXPECT_EQ(p.ledger.Row(2)->state, RowState::Waiting);
  EXPECT_EQ(EventsOnDisk().at(0).event.planUuid, "") << "a READ is no plan's";

  // Answered No: nothing was sent, so the row stays as it was.
  screen.answers.assign(4, false);
  EXPECT_EQ(StoreFollowed(p), DeviceOutcome::Declined);
  EXPECT_EQ(p.ledger.Row(2)->state, RowState::Waiting);

  // A STORE after the row is no longer followed is nobody's.
  p.follower.Stop();
  screen.answers.assign(4, true);
  ASSERT_EQ(StoreFollowed(p), DeviceOutcome::Done);
  EXPECT_EQ(p.ledger.Row(2)->state, RowState::Waiting);
  EXPECT_EQ(EventsOnDisk().at(0).event.planUuid, "");
}

TEST_F(PlanLedgerTest, RowsAreSkippedAndChosenAgain) {
  Planning p(*this);
  ASSERT_TRUE(p.ledger.Open());
  ASSERT_TRUE(p.ledger.Skip(2));
  EXPECT_EQ(p.ledger.NextRow(), 3);
  EXPECT_EQ(p.ledger.RowsLeft(), 2);
  ASSERT_TRUE(p.ledger.ChooseAgain(2));
  EXPECT_EQ(p.ledger.NextRow(), 2);
  EXPECT_FALSE(p.ledger.Skip(7)) << "no row 7 in the plan";

  ChooseRow(p, 4);
  ASSERT_EQ(StoreFollowed(p), DeviceOutcome::Done);
  ASSERT_TRUE(p.ledger.Skip(2));
  ASSERT_TRUE(p.ledger.Skip(3));
  EXPECT_FALSE(p.ledger.NextRow().has_value()) << "verified and skipped rows are done";
  EXPECT_EQ(p.ledger.RowsLeft(), 0);

  // A verified row is stored again only when chosen again, and its old
  // event does not make it verified again.
  ASSERT_TRUE(p.ledger.ChooseAgain(4));
  EXPECT_EQ(p.ledger.NextRow(), 4);
  Planning again(*this);
  ASSERT_TRUE(again.ledger.Open());
  EXPECT_EQ(again.ledger.Row(4)->state, RowState::Waiting);
}

// This PC ended after the event was kept and before the row was marked, or
// another PC stored the row: its verified, tagged event is taken up.
TEST_F(PlanLedgerTest, AVerifiedEventOfARowIsTakenUpWhenTheRowsStateMissesIt) {
  {
    Planning p(*this);
    ASSERT_TRUE(p.ledger.Open());
  }
  screen.green = RowConfiguration(plan, *FindRow(plan, 2), kToday);
  screen.answers.assign(4, true);
  screen.planTag = {plan.uuid, 2};
  {
    RecordedContext c = Context();
    c.events.Subscribe(Recorder());
    ASSERT_EQ(StoreIntoDevice(c), DeviceOutcome::Done);
  }
  // A failed store of another row is no reason to change it.
  screen.planTag = {plan.uuid, 3};
  Attach(Options(sim::Fault::StopAfter, 3));
  {
    RecordedContext c = Context();
    c.events.Subscribe(Recorder());
    ASSERT_NE(StoreIntoDevice(c), DeviceOutcome::Done);
  }
  const auto events = EventsOnDisk();
  ASSERT_EQ(events.size(), 2u);

  Planning p(*this);
  EXPECT_FALSE(p.ledger.Row(2).has_value()) << "a ledger reads no row before Open";
  ASSERT_TRUE(p.ledger.Open());
  const auto row = p.ledger.Row(2);
  EXPECT_EQ(row->state, RowState::Verified);
  EXPECT_EQ(row->eventUuid, events[1].uuid);
  EXPECT_EQ(row->serial, "SN-1");
  EXPECT_EQ(p.ledger.Row(3)->state, RowState::Waiting);
}

// A row is verified by what its event proves, whoever tagged it.
TEST_F(PlanLedgerTest, ACopiedEventRetaggedForAnotherRoomVerifiesNothing) {
  {
    Planning p(*this);
    ASSERT_TRUE(p.ledger.Open());
  }
  const std::string genuine = StoreTagged(2, RowConfiguration(plan, *FindRow(plan, 2), kToday));
  // Room 201's verified STORE, tagged as rooms 202 and 203 and dated later.
  CopyEvent(genuine, 3, "2099-01-01T00:00:00Z");
  CopyEvent(genuine, 4, "2099-01-01T00:00:00Z");

  Planning p(*this);
  ASSERT_TRUE(p.ledger.Open());
  EXPECT_EQ(p.ledger.Row(2)->state, RowState::Verified);
  EXPECT_EQ(p.ledger.Row(2)->eventUuid, genuine);
  EXPECT_EQ(p.ledger.Row(3)->state, RowState::Waiting);
  EXPECT_EQ(p.ledger.Row(4)->state, RowState::Waiting);
  EXPECT_EQ(p.ledger.NextRow(), 3);
}

TEST_F(PlanLedgerTest, AGenuineStoreOfAnotherPcVerifiesItsRoom) {
  {
    Planning p(*this);
    ASSERT_TRUE(p.ledger.Open());
  }
  // Another PC stored room 202 (row 3, keeping the unit's serial number);
  // its event arrives here through the team's server.
  const std::string theirs =
      StoreTagged(3, RowConfiguration(plan, *FindRow(plan, 3), kToday, "UNIT-4"));
  const std::string arrived = CopyEvent(theirs, 3, "2099-01-01T00:00:00Z");
  Connection(DbFile()).Run(
      {"DELETE FROM event_records WHERE event_id = (SELECT id FROM events WHERE"
       " uuid = '" +
           theirs + "')",
       "DELETE FROM events WHERE uuid = '" + theirs + "'"});
  Planning p(*this);
  ASSERT_TRUE(p.ledger.Open());
  const auto row = p.ledger.Row(3);
  EXPECT_EQ(row->state, RowState::Verified);
  EXPECT_EQ(row->eventUuid, arrived);
  EXPECT_EQ(row->serial, "UNIT-4") << "the serial number read back";
}

TEST_F(PlanLedgerTest, AnOlderEventArrivingLateNeverUndoesARowChosenAgain) {
  Planning p(*this);
  ASSERT_TRUE(p.ledger.Open());
  ChooseRow(p, 2);
  ASSERT_EQ(StoreFollowed(p), DeviceOutcome::Done);
  const std::string stored = p.ledger.Row(2)->eventUuid;
  ASSERT_TRUE(p.ledger.ChooseAgain(2));
  // The same store as another PC made it an hour earlier, arriving now.
  const std::string hourAgo =
      QDateTime::currentDateTimeUtc().addSecs(-3600).toString(Qt::ISODate).toStdString();
  CopyEvent(stored, 2, hourAgo);
  Planning again(*this);
  ASSERT_TRUE(again.ledger.Open());
  EXPECT_EQ(again.ledger.Row(2)->state, RowState::Waiting);
  // One made after the row was chosen again does count.
  const std::string later = CopyEvent(stored, 2, "2099-01-01T00:00:00Z");
  Planning third(*this);
  ASSERT_TRUE(third.ledger.Open());
  EXPECT_EQ(third.ledger.Row(2)->state, RowState::Verified);
  EXPECT_EQ(third.ledger.Row(2)->eventUuid, later);
}

TEST_F(PlanLedgerTest, ARowThatAnEarlierReleaseTookFromAForgedEventWaitsAgain) {
  {
    Planning p(*this);
    ASSERT_TRUE(p.ledger.Open());
  }
  const std::string genuine = StoreTagged(2, RowConfiguration(plan, *FindRow(plan, 2), kToday));
  const std::string forged = CopyEvent(genuine, 4, "2099-01-01T00:00:00Z");
  Connection(DbFile()).Run({"UPDATE plan_rows SET state = 'verified', event_uuid = '" + forged +
                            "', serial = 'SN-3' WHERE row_number = 4"});
  Planning p(*this);
  ASSERT_TRUE(p.ledger.Open());
  EXPECT_EQ(p.ledger.Row(4)->state, RowState::Waiting);
  EXPECT_EQ(p.ledger.Row(4)->eventUuid, "");
  EXPECT_EQ(p.ledger.Row(2)->state, RowState::Verified) << "its genuine event still proves it";
}

TEST_F(PlanLedgerTest, AStoreOfOtherSettingsThanTheRowsFailsTheRow) {
  Planning p(*this);
  ASSERT_TRUE(p.ledger.Open());
  ChooseRow(p, 2);
  screen.green.Source(CallSource::CallButt).PhNr1 = "0111111111";  // edited after the row filled it
  ASSERT_EQ(StoreFollowed(p), DeviceOutcome::Done) << "the unit holds what was stored";
  const auto row = p.ledger.Row(2);
  EXPECT_EQ(row->state, RowState::Failed);
  EXPECT_NE(row->reason.find("does not hold room 201"), std::string::npos) << row->reason;
  ASSERT_TRUE(p.follower.LastResult().has_value());
  EXPECT_FALSE(p.follower.LastResult()->verified);
  // Nor does the event count when the ledger is opened again.
  Planning again(*this);
  ASSERT_TRUE(again.ledger.Open());
  EXPECT_EQ(again.ledger.Row(2)->state, RowState::Failed);
}

TEST_F(PlanLedgerTest, TheSummaryGivesEachRowWithTheEventBehindIt) {
  ASSERT_FALSE(KeepTechnicianName(folder, "Ann Smith").has_value());
  Planning p(*this);
  ASSERT_TRUE(p.ledger.Open());
  ChooseRow(p, 2);
  ASSERT_EQ(StoreFollowed(p), DeviceOutcome::Done);
  const auto lines = p.ledger.ReportLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].row.room, "201");
  EXPECT_EQ(lines[0].row.state, RowState::Verified);
  EXPECT_EQ(lines[0].unitVersion, EventsOnDisk().at(0).event.unitVersion);
  EXPECT_NE(lines[0].unitVersion, "");
  EXPECT_EQ(lines[0].technician, "Ann Smith");
  EXPECT_EQ(lines[0].pc, PcName());
  EXPECT_EQ(lines[1].row.state, RowState::Waiting);
  EXPECT_EQ(lines[1].unitVersion, "");
  EXPECT_EQ(lines[2].row.room, "203");
}

TEST_F(PlanLedgerTest, TwoPlansKeepTheirOwnRows) {
  Planning p(*this);
  ASSERT_TRUE(p.ledger.Open());
  ASSERT_TRUE(p.ledger.Skip(2));
  std::ofstream(folder / "other.csv", std::ios::binary) << "RoomNr\n301\n302\n";
  const Plan other = LoadPlan(folder, "other.csv", "palette_3", kToday);
  ASSERT_NE(other.uuid, plan.uuid);
  PlanLedger second(History(), other);
  ASSERT_TRUE(second.Open());
  const auto rows = second.Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].state, RowState::Waiting);
  EXPECT_EQ(rows[0].room, "301");
  EXPECT_EQ(p.ledger.Row(2)->state, RowState::Skipped);
}

}  // namespace
}  // namespace dialset::test
