// The plan's follower and the history's recorder hear a STORE in either
// order: the row is marked from the event the history kept of it (tied by
// its UUID), and that event carries the row's tag, whichever hears first.
#include <gtest/gtest.h>

#include "plan/plan_ledger.h"
#include "plan/plan_ledger_fixture.h"

namespace dialset::test {
namespace {

TEST_F(PlanLedgerTest, TheRowIsTiedToItsEventWhicheverOfFollowerAndRecorderHearsFirst) {
  struct Case {
    const char* what;
    bool followerFirst;
    sim::Fault fault;
    DeviceOutcome outcome;
    RowState state;
  };
  const Case cases[] = {
      {"recorder first, verified", false, sim::Fault::None, DeviceOutcome::Done,
       RowState::Verified},
      {"follower first, verified", true, sim::Fault::None, DeviceOutcome::Done, RowState::Verified},
      {"follower first, the unit going quiet", true, sim::Fault::StopAfter,
       DeviceOutcome::LinkFailure, RowState::Failed},
  };
  int stored = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Planning p(*this);
    ASSERT_TRUE(p.ledger.Open()) << p.ledger.Problem();
    p.ledger.ChooseAgain(2);
    ChooseRow(p, 2);
    Attach(Options(c.fault, 5));
    RecordedContext command = Context();
    if (c.followerFirst) command.events.Subscribe(p.follower);
    command.events.Subscribe(Recorder());
    if (!c.followerFirst) command.events.Subscribe(p.follower);
    ASSERT_EQ(StoreIntoDevice(command), c.outcome);
    ++stored;

    const auto events = EventsOnDisk();
    ASSERT_EQ(static_cast<int>(events.size()), stored);
    EXPECT_EQ(events[0].event.planUuid, p.ledger.RunUuid()) << "the event carries the tag";
    EXPECT_EQ(events[0].event.planRow, 2);
    const auto row = p.ledger.Row(2);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->state, c.state);
    EXPECT_EQ(row->eventUuid, events[0].uuid);
  }
}

}  // namespace
}  // namespace dialset::test
