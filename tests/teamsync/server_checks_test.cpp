// What the server itself checks (schema version 2), whoever inserts: a
// login that forges cannot store a far-future time, a name that drives a
// terminal or a value large enough to stop the team's sync, nor write who
// sent it. A server of version 1 is brought up to date by init-server.
#include "team_events.h"
#include "team_fixture.h"
#include "teamsync/server_init.h"

namespace dialset::test {
namespace {

using namespace std::chrono_literals;

class ServerChecksTest : public TeamServerTest {
 protected:
  // A technician's login of this test's own (roles are the cluster's).
  std::string MakeTechnician(const std::string& name) {
    const std::string login = name + "_" + database_;
    auto admin = Admin();
    EXPECT_TRUE(admin->Exec("CREATE ROLE " + login + " LOGIN IN ROLE " + kTechnicianRole))
        << admin->Error();
    return login;
  }
};

TEST_F(ServerChecksTest, TheServerRefusesWhatNoPcWouldKeepWhoeverSendsIt) {
  ASSERT_EQ(InitServer(Place(), 30s).result, InitResult::Made);
  const std::string bob = MakeTechnician("bob");
  SqlSession forger(Connection(bob));
  ASSERT_TRUE(forger.Opened()) << forger.Error();
  const struct {
    const char* what;
    std::map<std::string, std::string> values;
    const char* refusedWith;  // the SQLSTATE's class or the whole state; null: taken
  } cases[] = {
      {"an event as DialSet sends it", {}, nullptr},
      {"a time 23 hours ahead of its arrival", {{"time_utc", UtcTimeIn("23 hours")}}, nullptr},
      {"a technician's name of 41 characters (a newer release's)",
       {{"technician", "repeat('x', 41)"}},
       nullptr},
      {"a 32 MB value", {{"messages", "convert_to(repeat('A', 32 * 1024 * 1024), 'UTF8')"}}, "23"},
      {"messages one byte over 64 KB",
       {{"messages", "convert_to(repeat('A', 65537), 'UTF8')"}},
       "23"},
      {"a time at the end of time", {{"time_utc", "'9999-12-31T23:59:59Z'"}}, "23"},
      {"a time two days ahead of its arrival", {{"time_utc", UtcTimeIn("2 days")}}, "23"},
      // Refused by the check's pattern, or by the reading of the time itself.
      {"a time that is not one", {{"time_utc", "'yesterday'"}}, "2"},
      {"a technician's name over two lines", {{"technician", "E'Anna\\nBerg'"}}, "23"},
      {"an escape sequence in the PC's name", {{"pc", "E'pc\\x1b[2J'"}}, "23"},
      {"no PC's name", {{"pc", "''"}}, "23"},
      {"a PC's name of 201 bytes", {{"pc", "repeat('p', 201)"}}, "23"},
      {"a place of the port of 1025 bytes", {{"port_target", "repeat('p', 1025)"}}, "23"},
      {"a record of 25 bytes",
       {{"received", "array_fill(convert_to(repeat('A', 25), 'UTF8'), ARRAY[24])"}},
       "23"},
      {"23 records", {{"received", "array_fill('\\x41'::bytea, ARRAY[23])"}}, "23"},
      {"25 records", {{"sent", "array_fill('\\x41'::bytea, ARRAY[25])"}}, "23"},
      {"who sent it, written by the sender", {{"sent_by", "'anna'"}}, "42501"},
      {"when it arrived, written by the sender",
       {{"arrived", "now() + interval '9 years'"}},
       "42501"},
  };
  int taken = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string uuid = NewUuid();
    const bool done = forger.Exec(ServerEventInsert(uuid, c.values));
    if (!c.refusedWith) {
      ASSERT_TRUE(done) << forger.Error();
      ++taken;
      // Who sent it is the server's word: the login.
      EXPECT_EQ(Admin()->One("SELECT sent_by FROM dialset.events WHERE uuid = '" + uuid + "'"),
                bob);
      continue;
    }
    EXPECT_FALSE(done);
    EXPECT_EQ(forger.State().rfind(c.refusedWith, 0), 0u) << forger.State() << forger.Error();
  }
  EXPECT_EQ(Admin()->One("SELECT count(*) FROM dialset.events"), std::to_string(taken));
}

TEST_F(ServerChecksTest, AVersionOneServerIsBroughtUpToDateAndKeepsItsEvents) {
  auto admin = Admin();
  ASSERT_TRUE(MakeVersionOneServer(*admin)) << admin->Error();
  const std::string forged = NewUuid();
  ASSERT_TRUE(admin->Exec(ServerEventInsert(forged, {{"time_utc", "'9999-12-31T23:59:59Z'"}})))
      << admin->Error();

  const InitReport upgraded = InitServer(Place(), 30s);
  ASSERT_EQ(upgraded.result, InitResult::Upgraded) << upgraded.why;
  EXPECT_EQ(upgraded.version, kServerSchemaVersion);
  EXPECT_EQ(admin->One("SELECT string_agg(version::text, ',') FROM dialset.schema_version"),
            std::to_string(kServerSchemaVersion));
  // The events kept before stay as they are (an audit trail); new ones are checked.
  EXPECT_EQ(admin->One("SELECT count(*) FROM dialset.events"), "1");
  EXPECT_FALSE(admin->Exec(ServerEventInsert(NewUuid(), {{"time_utc", "'9999-12-31T23:59:59Z'"}})));
  EXPECT_EQ(InitServer(Place(), 30s).result, InitResult::UpToDate);
  // The script an administrator is shown says what to do with such a server.
  const std::string script = ServerSchemaScript();
  EXPECT_NE(script.find("(version 1) is brought up to date by\n-- `dialset-cli history "
                        "init-server`"),
            std::string::npos);

  // A PC refuses the forged event kept before, and names who sent it.
  const auto pc = NewPc("pc");
  const SyncReport report = SyncOnce(pc, Place(), 30s);
  ASSERT_EQ(report.result, SyncResult::Done) << report.why;
  EXPECT_EQ(report.taken, 0);
  ASSERT_EQ(report.refused.size(), 1u);
  EXPECT_EQ(report.refused[0].uuid, forged);
  EXPECT_EQ(report.refused[0].sentBy, PostgresServer::kSuperuser);
  EXPECT_NE(report.refused[0].reason.find("more than a day after it arrived"), std::string::npos)
      << report.refused[0].reason;
}

}  // namespace
}  // namespace dialset::test
