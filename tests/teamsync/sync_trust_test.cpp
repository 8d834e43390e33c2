// The sync takes nothing on the server's word alone: events too large are
// stepped over without stopping the ones after them and within a bounded
// share of memory, refused events are kept and looked at again by another
// release, the cursor knows its server, and events held back by a
// transaction left open on the server are told.
#include "model/versions.h"
#include "team_events.h"
#include "team_fixture.h"
#include "teamsync/server_init.h"

namespace dialset::test {
namespace {

using namespace std::chrono_literals;

class SyncTrustTest : public TeamServerTest {
 protected:
  void SetUp() override {
    TeamServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(InitServer(Place(), 30s).result, InitResult::Made);
  }

  // Runs `sql` on the PC's history file.
  static bool OnFile(const std::filesystem::path& pc, const std::string& sql) {
    HistoryStore store(pc);
    return store.InTransaction("test", 5s, [&](QSqlDatabase& db, std::string& error) {
      QSqlQuery query(db);
      if (query.exec(QString::fromStdString(sql))) return true;
      error = query.lastError().text().toStdString();
      return false;
    });
  }

  std::string CursorOf(const std::string& uuid) {
    return Admin()->One("SELECT tx::text || ':' || seq FROM dialset.events WHERE uuid = '" + uuid +
                        "'");
  }
};

bool Holds(const std::filesystem::path& pc, const std::string& uuid) {
  for (const StoredEvent& e : EventsIn(pc))
    if (e.uuid == uuid) return true;
  return false;
}

TEST_F(SyncTrustTest, AnEventTooLargeIsSteppedOverAndTheEventsAfterItArriveInBoundedShares) {
  // The first release's server checks no size: only the PC's limits stand.
  auto admin = Admin();
  ASSERT_TRUE(admin->Exec("DROP SCHEMA dialset CASCADE")) << admin->Error();
  ASSERT_TRUE(MakeVersionOneServer(*admin)) << admin->Error();
  const std::string before = NewUuid(), huge = NewUuid(), after = NewUuid();
  ASSERT_TRUE(admin->Exec(ServerEventInsert(before))) << admin->Error();
  ASSERT_TRUE(admin->Exec(
      ServerEventInsert(huge, {{"messages", "convert_to(repeat('A', 100 * 1024), 'UTF8')"}})))
      << admin->Error();
  ASSERT_TRUE(admin->Exec(ServerEventInsert(after))) << admin->Error();
  // Forty events of 60 KB each fit one by one, not all in one request.
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(admin->Exec(
        ServerEventInsert(NewUuid(), {{"messages", "convert_to(repeat('B', 60 * 1024), 'UTF8')"}})))
        << admin->Error();

  const auto pc = NewPc("pc");
  const SyncReport report = SyncOnce(pc, Place(), 30s);
  ASSERT_EQ(report.result, SyncResult::Done) << report.why;
  EXPECT_EQ(report.taken, 42);
  EXPECT_TRUE(Holds(pc, before));
  EXPECT_TRUE(Holds(pc, after));
  EXPECT_FALSE(Holds(pc, huge));
  EXPECT_GT(report.mostBytesAsked, 60 * 1024);
  EXPECT_LE(report.mostBytesAsked, kBytesAskedAtOnce);
  ASSERT_EQ(report.refused.size(), 1u);
  EXPECT_EQ(report.refused[0].uuid, huge);
  EXPECT_EQ(report.refused[0].sentBy, PostgresServer::kSuperuser);
  EXPECT_NE(report.refused[0].reason.find("messages hold 102400 bytes"), std::string::npos)
      << report.refused[0].reason;
  EXPECT_NE(report.why.find(huge), std::string::npos) << report.why;

  // Later events still arrive; the refusal stays listed.
  const std::string later = NewUuid();
  ASSERT_TRUE(admin->Exec(ServerEventInsert(later))) << admin->Error();
  const SyncReport next = SyncOnce(pc, Place(), 30s);
  ASSERT_EQ(next.result, SyncResult::Done) << next.why;
  EXPECT_EQ(next.taken, 1);
  EXPECT_TRUE(Holds(pc, later));
  ASSERT_EQ(next.refused.size(), 1u);
  EXPECT_EQ(next.refused[0].uuid, huge);
}

TEST_F(SyncTrustTest, ARefusedEventIsKeptListedAndLookedAtAgainByAnotherRelease) {
  auto admin = Admin();
  // A name of 41 characters: the server takes it, this release does not.
  const std::string refused = NewUuid();
  ASSERT_TRUE(admin->Exec(ServerEventInsert(refused, {{"technician", "repeat('x', 41)"}})))
      << admin->Error();
  const auto pc = NewPc("pc");
  const SyncReport first = SyncOnce(pc, Place(), 30s);
  ASSERT_EQ(first.result, SyncResult::Done) << first.why;
  EXPECT_EQ(first.taken, 0);
  ASSERT_EQ(first.refused.size(), 1u);
  EXPECT_EQ(first.refused[0].uuid, refused);
  EXPECT_EQ(first.refused[0].release, kProgramVersion);
  EXPECT_NE(first.refused[0].reason.find("technician"), std::string::npos);
  EXPECT_NE(first.why.find("1 of the server's events were refused"), std::string::npos);

  // The same release does not look again (nothing new is refused), but
  // the refusal stays listed.
  const SyncReport same = SyncOnce(pc, Place(), 30s);
  EXPECT_EQ(same.why, "");
  ASSERT_EQ(same.refused.size(), 1u);

  // Another release looks at it again: refused again, now by this one.
  ASSERT_TRUE(OnFile(pc, "UPDATE sync_refused SET refused_by_release = '24.1'"));
  const SyncReport again = SyncOnce(pc, Place(), 30s);
  EXPECT_NE(again.why.find("1 of the server's events were refused"), std::string::npos)
      << again.why;
  ASSERT_EQ(again.refused.size(), 1u);
  EXPECT_EQ(again.refused[0].release, kProgramVersion);

  // An event an older release refused, that this one takes, is kept and
  // its refusal forgotten, though the cursor passed it long ago.
  const std::string good = NewUuid();
  ASSERT_TRUE(admin->Exec(ServerEventInsert(good))) << admin->Error();
  ASSERT_TRUE(OnFile(pc, "UPDATE sync_state SET cursor = '" + CursorOf(good) + "'"));
  ASSERT_TRUE(OnFile(pc, "INSERT INTO sync_refused VALUES ('" + Connection() + "', '" + good +
                             "', 'bob', 'its technician''s name is not one', '24.1', "
                             "'2026-12-01T10:00:00Z')"));
  const SyncReport upgraded = SyncOnce(pc, Place(), 30s);
  ASSERT_EQ(upgraded.result, SyncResult::Done) << upgraded.why;
  EXPECT_EQ(upgraded.taken, 1);
  EXPECT_TRUE(Holds(pc, good));
  ASSERT_EQ(upgraded.refused.size(), 1u);
  EXPECT_EQ(upgraded.refused[0].uuid, refused);
}

// This PC's clock ran days ahead for one event: the server refuses it, the
// others of its batch go, and it waits here, told.
TEST_F(SyncTrustTest, AnEventTheServerRefusesWaitsAndTheOthersOfItsBatchGo) {
  const auto pc = NewPc("pc");
  RecordEvents(pc, 1, "Anna Berg", 0);
  std::string ahead;
  {
    HistoryStore store(pc);
    DeviceEvent event = TeamEvent(1);
    event.endedAt = std::chrono::system_clock::now() + std::chrono::hours(72);
    store.Record(event);
    ahead = store.LastRecordedUuid();
  }
  RecordEvents(pc, 1, "Anna Berg", 2);
  const SyncReport report = SyncOnce(pc, Place(), 30s);
  EXPECT_EQ(report.result, SyncResult::Done) << report.why;
  EXPECT_EQ(report.sent, 2);
  EXPECT_EQ(report.waiting, 1);
  EXPECT_NE(report.why.find("the server refuses this PC's event " + ahead), std::string::npos)
      << report.why;
  EXPECT_EQ(Admin()->One("SELECT count(*) FROM dialset.events WHERE uuid = '" + ahead + "'"), "0");
  EXPECT_EQ(Admin()->One("SELECT count(*) FROM dialset.events"), "2");
}

TEST_F(SyncTrustTest, TheCursorStartsAgainOnAnotherServerOrWhenItLiesBeyondTheServer) {
  const struct {
    const char* what;
    std::string change;  // on the PC's file, after a first sync
    bool restarts;
  } cases[] = {
      {"the same server", "", false},
      {"another server's identity", "UPDATE sync_state SET server_identity = '1:2'", true},
      {"a cursor beyond the server's newest transaction",
       "UPDATE sync_state SET cursor = '9000000000:1'", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto pc = NewPc(std::string("pc") + std::to_string(&c - cases));
    auto admin = Admin();
    ASSERT_TRUE(admin->Exec(ServerEventInsert(NewUuid()))) << admin->Error();
    ASSERT_EQ(SyncOnce(pc, Place(), 30s).result, SyncResult::Done);
    if (!c.change.empty()) {
      ASSERT_TRUE(OnFile(pc, c.change));
    }
    const std::string next = NewUuid();
    ASSERT_TRUE(admin->Exec(ServerEventInsert(next))) << admin->Error();
    const SyncReport report = SyncOnce(pc, Place(), 30s);
    ASSERT_EQ(report.result, SyncResult::Done) << report.why;
    EXPECT_EQ(!report.restarted.empty(), c.restarts) << report.restarted;
    EXPECT_TRUE(Holds(pc, next));
    EXPECT_EQ(report.taken, 1);
  }
}

TEST_F(SyncTrustTest, EventsHeldBackByAnOpenTransactionAreToldWithHowLong) {
  const auto pc = NewPc("pc");
  SqlSession open(Connection());
  ASSERT_TRUE(open.Exec("BEGIN")) << open.Error();
  ASSERT_TRUE(open.Exec(ServerEventInsert(NewUuid()))) << open.Error();
  // Committed after the open transaction began, arrived three hours ago
  // (as an administrator may write): held back at least that long.
  auto admin = Admin();
  ASSERT_TRUE(admin->Exec(ServerEventInsert(
      NewUuid(), {{"arrived", "now() - interval '3 hours'"}, {"time_utc", UtcTimeIn("-4 hours")}})))
      << admin->Error();

  const SyncReport held = SyncOnce(pc, Place(), 30s);
  ASSERT_EQ(held.result, SyncResult::Done) << held.why;
  EXPECT_EQ(held.taken, 0);
  EXPECT_EQ(held.heldBack, 1);
  EXPECT_GE(held.heldBackSeconds, 3 * 3600);
  EXPECT_LT(held.heldBackSeconds, 4 * 3600);

  ASSERT_TRUE(open.Exec("COMMIT")) << open.Error();
  const SyncReport free = SyncOnce(pc, Place(), 30s);
  ASSERT_EQ(free.result, SyncResult::Done) << free.why;
  EXPECT_EQ(free.taken, 2);
  EXPECT_EQ(free.heldBack, 0);
}

}  // namespace
}  // namespace dialset::test
