// Three logins on one real server: anna on PC A, carl on PC B, and bob, a
// colleague with a login of his own. A room counts as verified on a PC only
// by an event whose records prove it, whoever sent the event.
#include <gtest/gtest.h>

#include <fstream>

#include "model/defaults.h"
#include "model/parameter_list.h"
#include "model/technician.h"
#include "palettes/palette_record.h"
#include "plan/plan_ledger.h"
#include "support/plan_events.h"
#include "teamsync/server_init.h"
#include "teamsync/team_fixture.h"

namespace dialset::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr CalendarDate kToday{2026, 12, 14};

class PlanProofTeamTest : public TeamServerTest {
 protected:
  void SetUp() override {
    TeamServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(InitServer(Place(), 30s).result, InitResult::Made);
    // Roles belong to the whole server: each test names its own.
    auto admin = Admin();
    for (const char* who : {"anna", "carl", "bob"}) {
      const std::string login = Login(who);
      ASSERT_TRUE(admin->Exec("CREATE ROLE " + login + " LOGIN IN ROLE dialset_technician"))
          << admin->Error();
    }
    pcA_ = TeamPc("a", "anna");
    pcB_ = TeamPc("b", "carl");
  }

  std::string Login(const std::string& who) const { return who + "_" + database_; }

  // A PC of the team with the ward's plan and template, its technician's
  // login naming the server.
  fs::path TeamPc(const std::string& name, const std::string& who) {
    const fs::path pc = NewPc(name);
    std::ofstream(pc / kHistoryServerFileName) << Connection(Login(who)) << "\n";
    EXPECT_FALSE(KeepTechnicianName(pc, who).has_value());
    UnitConfiguration t = GreenAreaDefaults({2020, 1, 1});
    t.FacilityName = "StMary";
    t.Source(CallSource::CallButt).PhNr1 = "0123456789";
    std::ofstream(pc / "palette_3", std::ios::binary) << FormatPaletteRecord(t);
    std::ofstream(pc / "ward.csv", std::ios::binary)
        << "RoomNr,SerialNr\r\n201,SN-1\r\n202,SN-2\r\n203,SN-3\r\n";
    return pc;
  }

  static Plan WardOf(const fs::path& pc) { return LoadPlan(pc, "ward.csv", "palette_3", kToday); }

  // A verified STORE of row `row` as the unit read it back, kept on `pc`,
  // made `ago` before now.
  static std::string StoreRoom(const fs::path& pc, int row,
                               std::chrono::seconds ago = std::chrono::seconds(0)) {
    const Plan plan = WardOf(pc);
    HistoryStore store(pc);
    store.Record(VerifiedRowStore(plan, *FindRow(plan, row), kToday,
                                  std::chrono::system_clock::now() - ago));
    return store.LastRecordedUuid();
  }

  static void Sync(const fs::path& pc) {
    std::string problem;
    const auto place = FindHistoryServer(pc, problem);
    ASSERT_TRUE(place.has_value()) << problem;
    const SyncReport report = SyncOnce(pc, *place, 30s);
    ASSERT_EQ(report.result, SyncResult::Done) << report.why;
  }

  static std::vector<RowState> States(const fs::path& pc) {
    HistoryStore history(pc);
    const Plan plan = WardOf(pc);
    PlanLedger ledger(history, plan);
    EXPECT_TRUE(ledger.Open()) << ledger.Problem();
    std::vector<RowState> states;
    for (const RowStatus& row : ledger.Rows()) states.push_back(row.state);
    return states;
  }

  fs::path pcA_, pcB_;
};

TEST_F(PlanProofTeamTest, ACopyRetaggedForOtherRoomsLeavesThemWaitingOnEveryPc) {
  // Both PCs have begun the plan before anything arrives.
  EXPECT_EQ(States(pcA_), std::vector<RowState>(3, RowState::Waiting));
  EXPECT_EQ(States(pcB_), std::vector<RowState>(3, RowState::Waiting));
  const std::string genuine = StoreRoom(pcA_, 2);
  Sync(pcA_);

  // bob copies anna's verified STORE of room 201 as rooms 202 and 203,
  // claiming carl on PC B made them.
  SqlSession bob(Connection(Login("bob")));
  ASSERT_TRUE(bob.Opened()) << bob.Error();
  for (int row : {3, 4})
    ASSERT_TRUE(bob.Exec(
        "INSERT INTO dialset.events (uuid, pc, technician, time_utc, time_local, command, port,"
        " port_target, unit_version, facility, room, serial, sent_count, outcome, outcome_text,"
        " messages, plan_uuid, plan_row, received, sent) SELECT gen_random_uuid(), 'pc-b',"
        " 'carl', time_utc, time_local, command, port, port_target, unit_version, facility,"
        " room, serial, sent_count, outcome, outcome_text, messages, plan_uuid, " +
        std::to_string(row) + ", received, sent FROM dialset.events WHERE uuid = '" + genuine +
        "'"))
        << bob.Error();

  Sync(pcB_);
  Sync(pcA_);
  const std::vector<RowState> expected{RowState::Verified, RowState::Waiting, RowState::Waiting};
  EXPECT_EQ(States(pcB_), expected) << "PC B";
  EXPECT_EQ(States(pcA_), expected) << "PC A";

  // carl's genuine store of room 202 on PC B marks it on PC A.
  StoreRoom(pcB_, 3);
  Sync(pcB_);
  Sync(pcA_);
  EXPECT_EQ(States(pcA_),
            (std::vector<RowState>{RowState::Verified, RowState::Verified, RowState::Waiting}));
}

TEST_F(PlanProofTeamTest, AStoreMadeEarlierElsewhereArrivingLateNeverUndoesARoomChosenAgain) {
  // carl verified room 201 on PC B, then chose it again to store it anew.
  StoreRoom(pcB_, 2);
  {
    HistoryStore history(pcB_);
    const Plan plan = WardOf(pcB_);
    PlanLedger ledger(history, plan);
    ASSERT_TRUE(ledger.Open());
    ASSERT_EQ(ledger.Row(2)->state, RowState::Verified);
    ASSERT_TRUE(ledger.ChooseAgain(2));
  }
  // anna stored room 201 an hour ago on PC A, offline; it arrives only now.
  StoreRoom(pcA_, 2, std::chrono::hours(1));
  Sync(pcA_);
  Sync(pcB_);
  EXPECT_EQ(States(pcB_)[0], RowState::Waiting);
  // A store made after the room was chosen again does count.
  StoreRoom(pcA_, 2);
  Sync(pcA_);
  Sync(pcB_);
  EXPECT_EQ(States(pcB_)[0], RowState::Verified);
}

}  // namespace
}  // namespace dialset::test
