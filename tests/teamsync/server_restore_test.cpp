// A team's server dumped with pg_dumpall and restored into a new cluster,
// reached by the PCs at the same place: the events made after it reach
// every PC, though the PCs' cursors point beyond every transaction of the
// new cluster. Two clusters of the test's own (the second made by initdb, so
// that its system identifier is its own): the only test that needs them.
#include <QProcess>
#include <fstream>

#include "team_events.h"
#include "team_fixture.h"
#include "teamsync/server_init.h"

namespace dialset::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs a PostgreSQL client program of the bin folder; its error output when
// it fails.
bool RunClient(const std::string& program, const QStringList& arguments, std::string& error) {
  QProcess client;
  client.start(QString::fromStdString((PostgresServer::BinFolder() / program).string()), arguments);
  if (!client.waitForFinished(120000)) {
    client.kill();
    client.waitForFinished(5000);
    error = program + " did not end";
    return false;
  }
  error = client.readAllStandardError().toStdString();
  return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}

bool Holds(const fs::path& pc, const std::string& uuid) {
  for (const StoredEvent& e : EventsIn(pc))
    if (e.uuid == uuid) return true;
  return false;
}

TEST(ServerRestoreTest, AServerRestoredFromADumpIntoANewClusterStillReachesEveryPc) {
  if (PostgresServer::BinFolder().empty())
    GTEST_SKIP() << "PostgreSQL's server programs are not installed (Debian package postgresql)";
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
    GTEST_SKIP() << "Qt's PostgreSQL driver is not installed (Debian package libqt6sql6-psql)";
  std::string error;
  PostgresServer before;
  ASSERT_TRUE(before.Start(error)) << error;

  // The PCs reach the server through a folder of their own whose socket
  // leads to one cluster, then to the other: the same place for both.
  const fs::path place =
      fs::temp_directory_path() / ("teamsync_restore_" + std::to_string(getpid()));
  fs::remove_all(place);
  fs::create_directories(place);
  const fs::path socket = place / ".s.PGSQL.5432";
  fs::create_symlink(before.Folder() / ".s.PGSQL.5432", socket);
  const std::string admin =
      std::string("host=") + place.string() + " port=5432 user=" + PostgresServer::kSuperuser;
  {
    SqlSession session(admin + " dbname=postgres");
    ASSERT_TRUE(session.Opened()) << session.Error();
    ASSERT_TRUE(session.Exec("CREATE DATABASE history")) << session.Error();
    ASSERT_TRUE(session.Exec("CREATE ROLE anna LOGIN")) << session.Error();
    ASSERT_TRUE(session.Exec("CREATE ROLE carl LOGIN")) << session.Error();
  }
  const HistoryServerPlace owner{admin + " dbname=history", "test"};
  ASSERT_EQ(InitServer(owner, 30s).result, InitResult::Made);
  {
    SqlSession session(owner.connection);
    ASSERT_TRUE(session.Exec(std::string("GRANT ") + kTechnicianRole + " TO anna, carl"))
        << session.Error();
  }
  const auto pcFor = [&](const std::string& name, const std::string& login) {
    const fs::path pc = place / ("pc_" + name);
    fs::create_directories(pc);
    return std::pair{
        pc, HistoryServerPlace{"host=" + place.string() + " port=5432 dbname=history user=" + login,
                               "test"}};
  };
  const auto [a, atA] = pcFor("a", "anna");
  const auto [b, atB] = pcFor("b", "carl");
  const auto [c, atC] = pcFor("c", "anna");  // a PC that joins after the restore

  RecordEvents(a, 2, "Anna Berg", 0);
  ASSERT_EQ(SyncOnce(a, atA, 30s).result, SyncResult::Done);
  // Many transactions on the first cluster: B's cursor lies far beyond any
  // transaction the new cluster will have made by the time it is used.
  {
    SqlSession session(owner.connection);
    ASSERT_TRUE(
        session.Exec("DO $$ BEGIN FOR i IN 1..3000 LOOP PERFORM pg_current_xact_id();"
                     " COMMIT; END LOOP; END $$"))
        << session.Error();
  }
  RecordEvents(a, 1, "Anna Berg", 2);
  ASSERT_EQ(SyncOnce(a, atA, 30s).result, SyncResult::Done);
  const SyncReport first = SyncOnce(b, atB, 30s);
  ASSERT_EQ(first.result, SyncResult::Done) << first.why;
  EXPECT_EQ(first.taken, 3);

  const fs::path dump = place / "dump.sql";
  ASSERT_TRUE(RunClient("pg_dumpall",
                        {"-h", QString::fromStdString(before.Folder().string()), "-p", "5432", "-U",
                         PostgresServer::kSuperuser, "-f", QString::fromStdString(dump.string())},
                        error))
      << error;
  PostgresServer after(/*ownCluster=*/true);
  ASSERT_TRUE(after.Start(error)) << error;
  // The superuser exists in the new cluster already: that one statement
  // fails, the rest is restored.
  RunClient(
      "psql",
      {"-X", "-q", "-h", QString::fromStdString(after.Folder().string()), "-p", "5432", "-U",
       PostgresServer::kSuperuser, "-d", "postgres", "-f", QString::fromStdString(dump.string())},
      error);
  ASSERT_TRUE(before.Stop(error)) << error;
  fs::remove(socket);
  fs::create_symlink(after.Folder() / ".s.PGSQL.5432", socket);
  {
    SqlSession session(owner.connection);
    ASSERT_TRUE(session.Opened()) << session.Error();
    EXPECT_EQ(session.One("SELECT count(*) FROM dialset.events"), "3");
  }

  // A stores on after the restore; B takes it, and says why it started again.
  const std::vector<std::string> made = RecordEvents(a, 2, "Anna Berg", 3);
  const SyncReport sent = SyncOnce(a, atA, 30s);
  ASSERT_EQ(sent.result, SyncResult::Done) << sent.why;
  EXPECT_EQ(sent.sent, 2);
  const SyncReport taken = SyncOnce(b, atB, 30s);
  ASSERT_EQ(taken.result, SyncResult::Done) << taken.why;
  EXPECT_EQ(taken.taken, 2);
  EXPECT_NE(taken.restarted.find("taken from the beginning again"), std::string::npos)
      << taken.restarted;
  for (const std::string& uuid : made) EXPECT_TRUE(Holds(b, uuid)) << uuid;
  // A PC that joins now takes every event, those restored too (their
  // transactions lie beyond the new cluster's), and is told of nothing
  // held back.
  const SyncReport joined = SyncOnce(c, atC, 30s);
  ASSERT_EQ(joined.result, SyncResult::Done) << joined.why;
  EXPECT_EQ(joined.taken, 5);
  EXPECT_EQ(joined.heldBack, 0);
  EXPECT_EQ(joined.restarted, "");
  // And B's own events go the other way.
  const std::vector<std::string> fromB = RecordEvents(b, 1, "Carl Dahl", 10);
  ASSERT_EQ(SyncOnce(b, atB, 30s).sent, 1);
  const SyncReport back = SyncOnce(a, atA, 30s);
  EXPECT_EQ(back.taken, 1);
  EXPECT_TRUE(Holds(a, fromB[0]));
  fs::remove_all(place);
}

}  // namespace
}  // namespace dialset::test
