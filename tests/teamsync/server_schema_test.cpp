// The team's history on a real PostgreSQL server: made once and left alone,
// the packaged SQL is the same, a foreign or newer schema is refused and not
// changed, and the roles keep the events an audit trail.
#include "teamsync/server_schema.h"

#include <QProcess>
#include <fstream>
#include <iterator>

#include "team_events.h"
#include "team_fixture.h"
#include "teamsync/server_init.h"

namespace dialset::test {
namespace {

using namespace std::chrono_literals;

// Each test brings the server into a known state itself, by InitServer, by the packaged script or
// by hand-written SQL, because nothing here makes the schema beforehand. The tests then let
// InitServer, SyncOnce or a plain SqlSession act on it and look at the result through the
// administrator's connection. SchemaSnapshot ties them together: it is taken before and after a
// step, and two equal strings mean that the step left the columns and indexes alone. What the rows
// hold is asked separately.
class ServerSchemaTest : public TeamServerTest {
 protected:
  // Everything about the schema "dialset" that a change would touch.
  std::string SchemaSnapshot() {
    // The text has one line for each column, such as "events.uuid:uuid", then one for each index
    // name. Both queries are ordered, since without that the same schema could give two different
    // strings. Rows are no part of it, so a changed version number does not show here.
    auto admin = Admin();
    std::string snapshot;
    for (const std::string& line :
         admin->Column("SELECT table_name || '.' || column_name || ':' || data_type FROM"
                       " information_schema.columns WHERE table_schema = 'dialset'"
                       " ORDER BY table_name, ordinal_position"))
      snapshot += line + "\n";
    for (const std::string& line :
         admin->Column("SELECT indexname FROM pg_indexes WHERE schemaname = 'dialset'"
                       " ORDER BY indexname"))
      snapshot += line + "\n";
    return snapshot;
  }
};

TEST_F(ServerSchemaTest, InitTwiceIsHarmlessAndKeepsTheEvents) {
  const InitReport made = InitServer(Place(), 30s);
  ASSERT_EQ(made.result, InitResult::Made) << made.why;
  EXPECT_EQ(made.version, kServerSchemaVersion);

  const auto pc = NewPc("a");
  // The events must be on the server before the second init: tables made anew would then show as a
  // count other than 3.
  RecordEvents(pc, 3, "Anna Berg");
  ASSERT_EQ(SyncOnce(pc, Place(), 30s).result, SyncResult::Done);
  const std::string before = SchemaSnapshot();

  const InitReport again = InitServer(Place(), 30s);
  EXPECT_EQ(again.result, InitResult::UpToDate) << again.why;
  EXPECT_EQ(SchemaSnapshot(), before);
  auto admin = Admin();
  EXPECT_EQ(admin->One("SELECT count(*) FROM dialset.events"), "3");
  // string_agg joins the versions of all rows, so this also checks that there is one row: a second
  // init that added its own would give the number twice with a comma between.
  EXPECT_EQ(admin->One("SELECT string_agg(version::text, ',') FROM dialset.schema_version"),
            std::to_string(kServerSchemaVersion));
}

TEST_F(ServerSchemaTest, ThePackagedScriptIsWhatInitServerRunsAndMakesTheSameSchema) {
  // The path is joined to DIALSET_SOURCE_DIR by the compiler, so that macro must be a string
  // literal. Binary mode keeps the comparison below one of bytes, line ends included.
  std::ifstream in(DIALSET_SOURCE_DIR "/packaging/postgresql/dialset-history.sql",
                   std::ios::binary);
  ASSERT_TRUE(in) << "packaging/postgresql/dialset-history.sql is missing";
  // istreambuf_iterator takes every character, while istream_iterator would skip the white space
  // and the comparison would fail.
  const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(file, ServerSchemaScript());

  // Run by an administrator with psql, it makes what init-server finds up to
  // date, and the same schema.
  QProcess psql;
  // -X keeps a personal psqlrc out of the run. ON_ERROR_STOP=1 is what gives the exit code its
  // meaning: without it psql goes on after a failed statement of the file and still ends with 0.
  psql.start(QString::fromStdString((PostgresServer::BinFolder() / "psql").string()),
             {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", QString::fromStdString(Connection()), "-f",
              DIALSET_SOURCE_DIR "/packaging/postgresql/dialset-history.sql"});
  ASSERT_TRUE(psql.waitForFinished(60000));
  ASSERT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();
  const std::string byScript = SchemaSnapshot();
  // UpToDate shows that InitServer recognises what the script made as its own, and the equal
  // snapshots show that it added nothing to it.
  const InitReport report = InitServer(Place(), 30s);
  EXPECT_EQ(report.result, InitResult::UpToDate) << report.why;
  EXPECT_EQ(SchemaSnapshot(), byScript);
  // Two empty snapshots would be equal as well, so one column that must exist is looked for.
  EXPECT_NE(byScript.find("events.uuid:uuid"), std::string::npos) << byScript;
}

TEST_F(ServerSchemaTest, AForeignOrNewerSchemaIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* what;
    std::vector<std::string> setup;  // run by the administrator after init-server (when asked)
    // False where the setup makes the schema itself: after an init its CREATE SCHEMA would fail,
    // as the name would be taken.
    bool initFirst;
  };
  const Case cases[] = {
      {"a schema of the same name made by something else",
       {"CREATE SCHEMA dialset", "CREATE TABLE dialset.events (id integer, note text)"},
       false},
      {"a newer version", {"UPDATE dialset.schema_version SET version = 99"}, true},
      {"our version with a column of someone else's",
       {"ALTER TABLE dialset.events ADD COLUMN comment text"},
       true},
      {"our version with its version row gone", {"DELETE FROM dialset.schema_version"}, true},
  };
  // The cases share one database, so each begins by dropping what the one before left. The order
  // is drop, init when asked, setup, and only then the snapshot, which therefore holds the case's
  // own alteration.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto admin = Admin();
      ASSERT_TRUE(admin->Exec("DROP SCHEMA IF EXISTS dialset CASCADE")) << admin->Error();
    }
    if (c.initFirst) {
      ASSERT_EQ(InitServer(Place(), 30s).result, InitResult::Made);
    }
    {
      auto admin = Admin();
      for (const std::string& sql : c.setup) ASSERT_TRUE(admin->Exec(sql)) << admin->Error();
    }
    const std::string before = SchemaSnapshot();
    // The first case has no schema_version table to ask, hence the condition. In the last case the
    // table is empty and string_agg gives NULL, which coalesce turns into an empty string that can
    // be compared.
    const std::string versionBefore =
        c.initFirst ? Admin()->One(
                          "SELECT coalesce(string_agg(version::text, ','), '') FROM "
                          "dialset.schema_version")
                    : std::string();

    const InitReport init = InitServer(Place(), 30s);
    EXPECT_EQ(init.result, InitResult::Refused);
    EXPECT_NE(init.why.find("nothing was changed"), std::string::npos) << init.why;

    // The distance of c from the start of the array is its index, so the folders are pc0 to pc3
    // and no case meets the events of another. This works only while c is a reference into the
    // array.
    const auto pc = NewPc(std::string("pc") + std::to_string(&c - cases));
    RecordEvents(pc, 1, "Anna Berg");
    // SyncOnce is handed the place, but ReadSyncStatus gets only the folder, so the connection
    // must also be in its file. The unnamed stream is closed at the end of the statement, before
    // anything reads the file.
    std::ofstream(pc / kHistoryServerFileName) << Connection();
    const SyncReport sync = SyncOnce(pc, Place(), 30s);
    EXPECT_EQ(sync.result, SyncResult::Refused) << sync.why;
    EXPECT_EQ(sync.waiting, 1);
    const SyncStatus status = ReadSyncStatus(pc);
    EXPECT_TRUE(status.refused);
    EXPECT_EQ(status.waiting, 1);
    EXPECT_NE(status.failingSinceUtc, "");

    // Compared after both the init and the sync, so neither of them may have touched the refused
    // schema.
    EXPECT_EQ(SchemaSnapshot(), before);
    if (c.initFirst) {
      EXPECT_EQ(Admin()->One("SELECT coalesce(string_agg(version::text, ','), '') FROM "
                             "dialset.schema_version"),
                versionBefore);
    }
  }
}

TEST_F(ServerSchemaTest, TechniciansInsertAndReadNeverChangeAndReadersOnlyRead) {
  ASSERT_EQ(InitServer(Place(), 30s).result, InitResult::Made);
  // Roles belong to the whole cluster and not to one database, so the database's name is added to
  // keep these logins apart from those of other tests.
  const std::string technician = "tech_" + database_;
  const std::string reader = "reader_" + database_;
  {
    auto admin = Admin();
    ASSERT_TRUE(admin->Exec("CREATE ROLE " + technician + " LOGIN IN ROLE " + kTechnicianRole))
        << admin->Error();
    ASSERT_TRUE(admin->Exec("CREATE ROLE " + reader + " LOGIN IN ROLE " + kReaderRole))
        << admin->Error();
  }
  // A technician's PC syncs: its events go up.
  const auto pc = NewPc("tech");
  RecordEvents(pc, 2, "Anna Berg");
  const SyncReport sent = SyncOnce(pc, Place(technician), 30s);
  ASSERT_EQ(sent.result, SyncResult::Done) << sent.why;
  EXPECT_EQ(sent.sent, 2);

  SqlSession tech(Connection(technician));
  ASSERT_TRUE(tech.Opened()) << tech.Error();
  EXPECT_EQ(tech.One("SELECT count(*) FROM dialset.events"), "2");
  const struct {
    const char* what;
    std::string sql;
  } changes[] = {
      {"update", "UPDATE dialset.events SET pc = 'forged'"},
      {"delete", "DELETE FROM dialset.events"},
      {"truncate", "TRUNCATE dialset.events"},
      {"insert with the server's own columns",
       "INSERT INTO dialset.events (seq, uuid, pc, technician, time_utc, time_local, command,"
       " port, port_target, unit_version, facility, room, serial, sent_count, outcome,"
       " outcome_text, messages, plan_uuid, plan_row, received, sent) OVERRIDING SYSTEM VALUE"
       " VALUES (1, gen_random_uuid(), 'pc', '', '2026-12-13T15:30:05Z', 'x', 'READ', 1, '',"
       " '', '', '', '', 0, 'read', '', '', '', 0, '{}', '{}')"},
      {"change the version", "UPDATE dialset.schema_version SET version = 2"},
  };
  // Failing is not enough: a mistyped statement would fail too. 42501 is PostgreSQL's code for a
  // missing privilege, so the roles' rights are what stops each change.
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    EXPECT_FALSE(tech.Exec(change.sql));
    EXPECT_EQ(tech.State(), "42501") << tech.Error();
  }
  EXPECT_EQ(Admin()->One("SELECT count(*) FROM dialset.events WHERE pc = 'forged'"), "0");

  // A reader reads and cannot insert; its PC's sync is refused and its event waits.
  SqlSession read(Connection(reader));
  ASSERT_TRUE(read.Opened()) << read.Error();
  EXPECT_EQ(read.One("SELECT count(*) FROM dialset.events"), "2");
  // This insert leaves out seq, unlike the technician's refused one, so what the reader lacks is
  // the right to insert at all.
  EXPECT_FALSE(read.Exec(
      "INSERT INTO dialset.events (uuid, pc, technician, time_utc, time_local, command, port,"
      " port_target, unit_version, facility, room, serial, sent_count, outcome, outcome_text,"
      " messages, plan_uuid, plan_row, received, sent) VALUES (gen_random_uuid(), 'pc', '',"
      " '2026-12-13T15:30:05Z', 'x', 'READ', 1, '', '', '', '', '', 0, 'read', '', '', '', 0,"
      " '{}', '{}')"));
  EXPECT_EQ(read.State(), "42501") << read.Error();
  const auto office = NewPc("office");
  RecordEvents(office, 1, "Office");
  const SyncReport refused = SyncOnce(office, Place(reader), 30s);
  EXPECT_EQ(refused.result, SyncResult::Refused) << refused.why;
  EXPECT_EQ(refused.waiting, 1);

  // Not even the owner changes an event.
  auto admin = Admin();
  // The text looked for is not the "permission denied" of a missing right: the refusal has to hold
  // for the administrator's login too.
  EXPECT_FALSE(admin->Exec("DELETE FROM dialset.events"));
  EXPECT_NE(admin->Error().find("never changed"), std::string::npos) << admin->Error();
  EXPECT_EQ(admin->One("SELECT count(*) FROM dialset.events"), "2");
}

TEST_F(ServerSchemaTest, ALoginWithoutTheRightsMakesNothingAndSaysWhy) {
  const std::string login = "plain_" + database_;
  ASSERT_TRUE(Admin()->Exec("CREATE ROLE " + login + " LOGIN")) << "cannot make the login";
  // The login belongs to neither the technicians' nor the readers' role. The server's own words
  // must come through in the report, so that the user can see what is missing.
  const InitReport report = InitServer(Place(login), std::chrono::seconds(30));
  EXPECT_EQ(report.result, InitResult::Refused);
  EXPECT_NE(report.why.find("permission denied"), std::string::npos) << report.why;
  // pg_namespace lists schemas whatever the asking login may do with them, so 0 means that not
  // even an empty schema was left behind.
  EXPECT_EQ(Admin()->One("SELECT count(*) FROM pg_namespace WHERE nspname = 'dialset'"), "0");
}

}  // namespace
}  // namespace dialset::test
