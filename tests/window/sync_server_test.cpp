// The window's sync against a real PostgreSQL server the test starts itself:
// a command's end sends the PC's event from the sync's thread and the
// History button says so; with the server stopped the event waits and the
// button says why; once the server is back the next command's end sends it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <fstream>

#include "app/sync_wiring.h"
#include "history/history_store.h"
#include "teamsync/server_init.h"
#include "teamsync/team_events.h"
#include "teamsync/team_fixture.h"
#include "window_fixture.h"

namespace dialset::test {
namespace {

using namespace std::chrono_literals;

// The test's server gets a database "team", and the HistoryServer file in the working folder names
// it for the sync. A test writes an event to the folder's history with Record, asks for a sync
// with OnCommandEvent, waits in TooltipSays for the button to tell the outcome, and then counts
// the server's rows with OnServer. The wait has to come before the count, because the sync runs on
// another thread and the row may not have arrived yet.
class WindowSyncServerTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (PostgresServer::BinFolder().empty())
      GTEST_SKIP() << "PostgreSQL's server programs are not installed (Debian package postgresql)";
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
      GTEST_SKIP() << "Qt's PostgreSQL driver is not installed (Debian package libqt6sql6-psql)";
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    // CREATE DATABASE needs a session on a database that exists already, so this one goes to
    // "postgres"; later sessions go to "team".
    SqlSession admin(server.Connection("postgres", PostgresServer::kSuperuser));
    ASSERT_TRUE(admin.Opened()) << admin.Error();
    ASSERT_TRUE(admin.Exec("CREATE DATABASE team")) << admin.Error();
    const HistoryServerPlace place{server.Connection("team", PostgresServer::kSuperuser), "test"};
    ASSERT_EQ(InitServer(place, 30s).result, InitResult::Made);
    std::ofstream(folder / "HistoryServer") << place.connection << "\n";
    // Cleared so that a value inherited from the shell has no say in which server is used.
    qunsetenv("DIALSET_HISTORY_SERVER");
  }

  void Record() {
    // The store lives for this call only, so the test holds no history open while the sync's
    // thread works on the same folder.
    HistoryStore history(folder);
    DeviceEvent event;
    event.command = DeviceCommandKind::Read;
    event.outcome = EventOutcome::Read;
    event.endedAt = std::chrono::system_clock::now();
    history.Record(event);
    ASSERT_TRUE(history.Problem().empty()) << history.Problem();
  }

  std::string OnServer() {
    // A new session for each count, since one kept from before the server was stopped would be
    // dead after the restart.
    SqlSession team(server.Connection("team", PostgresServer::kSuperuser));
    return team.One("SELECT count(*) FROM dialset.events");
  }

  // Looks for a part of the tooltip for up to 60 s. Events must run between the looks: this loop
  // occupies the window's thread, and the button could not change otherwise. Words left by an
  // earlier sync match at once, so each wait needs words that differ from the state before it.
  bool TooltipSays(const QString& words) {
    QElapsedTimer timer;
    timer.start();
    QPushButton* button = Find<QPushButton>("CmdHistory");
    while (!button->toolTip().contains(words)) {
      if (timer.elapsed() > 60000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
    return true;
  }

  PostgresServer server;
};

TEST_F(WindowSyncServerTest, ACommandsEndSendsTheEventAndTheButtonFollowsTheServer) {
  WindowSync team(Window(), folder, {}, 1h);
  Record();
  team.OnCommandEvent(command_event::Ended{});
  ASSERT_TRUE(TooltipSays("Every event of this PC is on the team's server"))
      << Find<QPushButton>("CmdHistory")->toolTip().toStdString();
  EXPECT_EQ(OnServer(), "1");
  EXPECT_TRUE(Find<QPushButton>("CmdHistory")
                  ->toolTip()
                  .contains("\nThe link to the server is a socket on this PC (no network)"));

  std::string error;
  ASSERT_TRUE(server.Stop(error)) << error;
  Record();
  team.OnCommandEvent(command_event::Ended{});
  ASSERT_TRUE(TooltipSays("1 event waiting for the server (unreachable since "))
      << Find<QPushButton>("CmdHistory")->toolTip().toStdString();
  // The server has been away for moments only, which is told in words but not yet as a warning.
  EXPECT_FALSE(Find<QPushButton>("CmdHistory")->property("syncWarning").toBool());

  ASSERT_TRUE(server.Start(error)) << error;
  team.OnCommandEvent(command_event::Ended{});
  ASSERT_TRUE(TooltipSays("Every event of this PC is on the team's server"));
  // The first event and the one recorded while the server was down; a third row would mean that
  // one was sent twice.
  EXPECT_EQ(OnServer(), "2");

  // A transaction left open on the server holds another PC's event back:
  // the tooltip says so.
  SqlSession open(server.Connection("team", PostgresServer::kSuperuser));
  ASSERT_TRUE(open.Exec("BEGIN")) << open.Error();
  ASSERT_TRUE(open.Exec(ServerEventInsert(NewUuid()))) << open.Error();
  {
    // No BEGIN here, so this row is committed at once while the insert before it stays uncommitted
    // and unseen by others. This is the 1 event the tooltip counts.
    SqlSession other(server.Connection("team", PostgresServer::kSuperuser));
    ASSERT_TRUE(other.Exec(ServerEventInsert(NewUuid()))) << other.Error();
  }
  team.OnCommandEvent(command_event::Ended{});
  ASSERT_TRUE(TooltipSays("1 event held back by a transaction open on the server for "))
      << Find<QPushButton>("CmdHistory")->toolTip().toStdString();
  ASSERT_TRUE(open.Exec("ROLLBACK")) << open.Error();
  EXPECT_TRUE(team.Stop(10s));
}

}  // namespace
}  // namespace dialset::test
