// Two PCs of a team on a real PostgreSQL server the test starts itself: a
// room verified on PC B turns verified in PC A's open plan panel once PC A's
// window syncs (after any command), with no button pressed; the rooms PC B
// did not verify stay as they were, and so does the room chosen in the table.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <fstream>

#include "app/sync_wiring.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "model/defaults.h"
#include "model/technician.h"
#include "palettes/palette_record.h"
#include "planwindow/plan_panel.h"
#include "support/plan_events.h"
#include "support/recording_screen.h"
#include "teamsync/server_init.h"
#include "teamsync/team_fixture.h"
#include "window_fixture.h"

namespace dialset::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr CalendarDate kToday{2026, 12, 14};

class SyncPlanPanelTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (PostgresServer::BinFolder().empty())
      GTEST_SKIP() << "PostgreSQL's server programs are not installed (Debian package postgresql)";
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
      GTEST_SKIP() << "Qt's PostgreSQL driver is not installed (Debian package libqt6sql6-psql)";
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    SqlSession admin(server.Connection("postgres", PostgresServer::kSuperuser));
    ASSERT_TRUE(admin.Opened()) << admin.Error();
    ASSERT_TRUE(admin.Exec("CREATE DATABASE team")) << admin.Error();
    place = {server.Connection("team", PostgresServer::kSuperuser), "test"};
    ASSERT_EQ(InitServer(place, 30s).result, InitResult::Made);
    qunsetenv("DIALSET_HISTORY_SERVER");
    pcB = pcBDir.path().toStdString();
    for (const fs::path& pc : {folder, pcB}) MakeWardPc(pc);
  }

  // A PC of the team with the ward's plan and its template.
  void MakeWardPc(const fs::path& pc) {
    std::ofstream(pc / "HistoryServer") << place.connection << "\n";
    UnitConfiguration templ = GreenAreaDefaults({2020, 1, 1});
    templ.FacilityName = "StMary";
    templ.Source(CallSource::CallButt).PhNr1 = "0123456789";
    std::ofstream(pc / "palette_3", std::ios::binary) << FormatPaletteRecord(templ);
    std::ofstream(pc / "ward.csv", std::ios::binary)
        << "RoomNr,SerialNr\r\n201,SN-1\r\n202,SN-2\r\n203,SN-3\r\n";
  }

  // PC B stores row `row` of the ward, verified, and syncs.
  void VerifiedOnPcB(int row) {
    const Plan plan = LoadPlan(pcB, "ward.csv", "palette_3", kToday);
    HistoryStore store(pcB);
    store.Record(VerifiedRowStore(plan, *FindRow(plan, row), kToday));
    ASSERT_TRUE(store.Problem().empty()) << store.Problem();
    const SyncReport report = SyncOnce(pcB, place, 30s);
    ASSERT_EQ(report.result, SyncResult::Done) << report.why;
  }

  static std::string StateShown(const QTableWidget& rooms, int tableRow) {
    return rooms.item(tableRow, 3)->text().toStdString();
  }

  // Lets the window's event loop run until `done` holds; false after a minute.
  template <typename Condition>
  static bool WaitFor(Condition done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      if (timer.elapsed() > 60000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
    return true;
  }

  PostgresServer server;
  HistoryServerPlace place;
  QTemporaryDir pcBDir;
  fs::path pcB;
};

TEST_F(SyncPlanPanelTest, ARoomVerifiedOnPcBTurnsVerifiedInPcAsOpenPanelAfterPcAsSync) {
  // PC A: the window's history, its plan panel open on the ward, every room
  // waiting, and room 203 chosen in the table.
  HistoryStore history(folder);
  RecordingScreen screen;
  screen.green = GreenAreaDefaults(kToday);
  auto recorder = std::make_shared<HistoryRecorder>(history, folder);
  PlanPanel panel({history,
                   screen,
                   recorder,
                   folder,
                   [] { return kToday; },
                   {},
                   {},
                   [] { return std::string("Ada"); }});
  ASSERT_TRUE(panel.OpenPlan(folder / "ward.csv", "palette_3"));
  auto* rooms = panel.findChild<QTableWidget*>("TablePlanRooms");
  ASSERT_NE(rooms, nullptr);
  ASSERT_EQ(rooms->rowCount(), 3);
  rooms->selectRow(2);
  ASSERT_EQ(panel.SelectedRow(), 4);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(StateShown(*rooms, r), "waiting") << r;

  WindowSync team(Window(), folder, {}, 1h);
  team.TellTakenTo(history.Changes());

  // PC B verifies room 202 (row 3) and sends it; PC A has not synced yet.
  VerifiedOnPcB(3);
  QCoreApplication::processEvents();
  EXPECT_EQ(StateShown(*rooms, 1), "waiting") << "nothing is read before PC A's sync";

  // Any command's end on PC A syncs: the room turns verified in the open
  // panel, no button pressed.
  team.OnCommandEvent(command_event::Ended{});
  ASSERT_TRUE(WaitFor([&] { return StateShown(*rooms, 1).starts_with("verified"); }))
      << StateShown(*rooms, 1);
  EXPECT_EQ(panel.Rows()[1].state, RowState::Verified);
  EXPECT_EQ(panel.Rows()[1].serial, "SN-2");
  EXPECT_EQ(StateShown(*rooms, 0), "waiting");
  EXPECT_EQ(StateShown(*rooms, 2), "waiting");
  EXPECT_EQ(panel.SelectedRow(), 4) << "the room chosen in the table stays chosen";

  // Kept in PC A's history too: a panel opened afresh shows the same.
  PlanPanel again({history,
                   screen,
                   recorder,
                   folder,
                   [] { return kToday; },
                   {},
                   {},
                   [] { return std::string("Ada"); }});
  ASSERT_TRUE(again.OpenPlan(folder / "ward.csv", "palette_3"));
  EXPECT_EQ(again.Rows()[1].state, RowState::Verified);
  EXPECT_TRUE(team.Stop(10s));
}

}  // namespace
}  // namespace dialset::test
