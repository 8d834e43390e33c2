// One sync against a real PostgreSQL server: two PCs see each other's events
// byte for byte, nothing is sent or taken twice, rows that commit out of
// order are not skipped, a server out of reach leaves the events waiting and
// is told, and nothing from the server is kept unchecked.
#include <sys/socket.h>
#include <sys/un.h>

#include <fstream>
#include <map>
#include <set>

#include "support/other_account.h"
#include "team_events.h"
#include "team_fixture.h"
#include "teamsync/server_init.h"

namespace dialset::test {
namespace {

using namespace std::chrono_literals;

// The fixture makes the schema before each test, so every test starts with an empty events table.
// Events come from two sides: RecordEvents or a HistoryStore writes them into a PC's folder, and
// hand-written SQL puts them on the server as if another PC had sent them. SyncOnce then moves
// them, and the tests compare its report with the events in the folder, the rows on the server and
// the status that ReadSyncStatus gives for the folder.
class SyncTest : public TeamServerTest {
 protected:
  void SetUp() override {
    TeamServerTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns only from that function. Without this
    // line the init below would run with no server to reach.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(InitServer(Place(), 30s).result, InitResult::Made);
  }

  // Writes the server file too, which ReadSyncStatus needs because it is given only the folder.
  // Tests that want other contents in that file use NewPc and write it themselves.
  std::filesystem::path NamedPc(const std::string& name) {
    const auto pc = NewPc(name);
    std::ofstream(pc / kHistoryServerFileName) << Connection() << "\n";
    return pc;
  }

  // An event of another PC, inserted by hand on the server.
  static std::string ServerEventSql(const std::string& uuid, const std::string& technician = "",
                                    int records = 24) {
    // The values are pasted in unescaped, so a technician with a single quote would break the
    // statement. seq is not named: the server numbers the row. The bytes 5632 are the text "V2",
    // and 41ff is an "A" followed by the byte ff, repeated once for each record.
    return "INSERT INTO dialset.events (uuid, pc, technician, time_utc, time_local, command, port,"
           " port_target, unit_version, facility, room, serial, sent_count, outcome,"
           " outcome_text, messages, plan_uuid, plan_row, received, sent) VALUES ('" +
           uuid + "', 'other-pc', '" + technician +
           "', '2026-12-13T15:30:05Z', '2026-12-13T16:30:05+01:00', 'READ', 2, 'COM2',"
           " '\\x5632'::bytea, '', '', '', 0, 'read', '', '', '', 0, array_fill('\\x41ff'::bytea,"
           " ARRAY[" +
           std::to_string(records) + "]), '{}')";
  }
};

// Compares what an event says, not how a PC keeps it: origin and synced are left out, since they
// rightly differ between the original and a copy taken from the server.
void ExpectSameEvent(const StoredEvent& copy, const StoredEvent& original) {
  EXPECT_EQ(copy.uuid, original.uuid);
  EXPECT_EQ(copy.pc, original.pc);
  EXPECT_EQ(copy.technician, original.technician);
  EXPECT_EQ(copy.timeUtc, original.timeUtc);
  EXPECT_EQ(copy.timeLocal, original.timeLocal);
  EXPECT_EQ(copy.facility, original.facility);
  EXPECT_EQ(copy.room, original.room);
  EXPECT_EQ(copy.serial, original.serial);
  const DeviceEvent& a = copy.event;
  const DeviceEvent& b = original.event;
  EXPECT_EQ(a.command, b.command);
  EXPECT_EQ(a.port, b.port);
  EXPECT_EQ(a.portTarget, b.portTarget);
  EXPECT_EQ(a.unitVersion, b.unitVersion);
  EXPECT_EQ(a.received, b.received);
  EXPECT_EQ(a.sent, b.sent);
  EXPECT_EQ(a.sentCount, b.sentCount);
  EXPECT_EQ(a.outcome, b.outcome);
  EXPECT_EQ(a.outcomeText, b.outcomeText);
  EXPECT_EQ(a.messages, b.messages);
  EXPECT_EQ(a.planUuid, b.planUuid);
  EXPECT_EQ(a.planRow, b.planRow);
}

// A uuid met twice leaves one entry, the later one.
std::map<std::string, StoredEvent> ByUuid(const std::vector<StoredEvent>& events) {
  std::map<std::string, StoredEvent> by;
  for (const StoredEvent& e : events) by[e.uuid] = e;
  return by;
}

TEST_F(SyncTest, TwoPcsTakeEachOthersEventsByteForByteAndNothingTwice) {
  const auto a = NamedPc("a");
  const auto b = NamedPc("b");
  RecordEvents(a, 2, "Anna Berg", 0);
  RecordEvents(b, 1, "Ben O'Neil \\\\ Jr", 10);  // quotes and backslashes travel as they are
  // Read before the first sync, so that the comparison below is with the events as they were
  // recorded.
  const auto originalA = ByUuid(EventsIn(a));
  const auto originalB = ByUuid(EventsIn(b));

  // The order gives the numbers. A sends its 2 while the server is empty; B sends 1 and takes
  // those 2, its own not counted; A needs a second sync to take B's 1, and sends nothing again.
  const SyncReport firstA = SyncOnce(a, Place(), 30s);
  ASSERT_EQ(firstA.result, SyncResult::Done) << firstA.why;
  EXPECT_EQ(firstA.sent, 2);
  EXPECT_EQ(firstA.waiting, 0);
  const SyncReport firstB = SyncOnce(b, Place(), 30s);
  ASSERT_EQ(firstB.result, SyncResult::Done) << firstB.why;
  EXPECT_EQ(firstB.sent, 1);
  EXPECT_EQ(firstB.taken, 2);
  const SyncReport secondA = SyncOnce(a, Place(), 30s);
  ASSERT_EQ(secondA.result, SyncResult::Done) << secondA.why;
  EXPECT_EQ(secondA.sent, 0);
  EXPECT_EQ(secondA.taken, 1);

  // The same checks run for both PCs with the roles of own and other exchanged. Each must end with
  // 2 + 1 = 3 events.
  for (const auto& [pc, own, other] :
       {std::tuple{a, originalA, originalB}, std::tuple{b, originalB, originalA}}) {
    const auto events = ByUuid(EventsIn(pc));
    ASSERT_EQ(events.size(), 3u);
    for (const auto& [uuid, original] : own) {
      SCOPED_TRACE("own " + uuid);
      ASSERT_EQ(events.count(uuid), 1u);
      // A PC's own event also lies on the server, but it must not come back as one of the team's.
      EXPECT_EQ(events.at(uuid).origin, EventOrigin::Here);
      EXPECT_TRUE(events.at(uuid).synced);
      ExpectSameEvent(events.at(uuid), original);
    }
    for (const auto& [uuid, original] : other) {
      SCOPED_TRACE("taken " + uuid);
      ASSERT_EQ(events.count(uuid), 1u);
      EXPECT_EQ(events.at(uuid).origin, EventOrigin::Team);
      ExpectSameEvent(events.at(uuid), original);
    }
  }
  // On the server each event once, the unit's bytes exactly.
  auto admin = Admin();
  // The first number counts rows, the second different uuids: an event stored twice would give
  // "4/3".
  EXPECT_EQ(admin->One("SELECT count(*) || '/' || count(DISTINCT uuid) FROM dialset.events"),
            "3/3");
  std::string every;
  for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
  // PostgreSQL counts array elements from 1, so this joins records 13 to 23, which together must
  // hold each byte value from 00 to ff once and in order. Without ORDER BY o the order of joining
  // would not be fixed. LIMIT 1 takes whichever row comes first, so the recorded events must all
  // carry these bytes.
  EXPECT_EQ(admin->One("SELECT encode(string_agg(r, ''::bytea ORDER BY o), 'hex') FROM"
                       " (SELECT received FROM dialset.events LIMIT 1) e,"
                       " unnest(e.received[13:23]) WITH ORDINALITY AS u(r, o)"),
            QByteArray::fromStdString(every).toHex().toStdString());
  EXPECT_EQ(admin->One("SELECT count(DISTINCT technician) FROM dialset.events"), "2");

  // Nothing left either way.
  for (const auto& pc : {a, b}) {
    // With everything exchanged, a further sync must move nothing either way, and the status must
    // show a success and no failure.
    const SyncReport again = SyncOnce(pc, Place(), 30s);
    EXPECT_EQ(again.result, SyncResult::Done);
    EXPECT_EQ(again.sent + again.taken, 0);
    const SyncStatus status = ReadSyncStatus(pc);
    EXPECT_EQ(status.waiting, 0);
    EXPECT_NE(status.lastSuccessUtc, "");
    EXPECT_EQ(status.failingSinceUtc, "");
  }
}

TEST_F(SyncTest, ARowThatCommitsAfterALaterNumberedOneIsStillTaken) {
  const auto pc = NamedPc("pc");
  const std::string early = "11111111-1111-4111-8111-111111111111";
  const std::string late = "22222222-2222-4222-8222-222222222222";
  // The early row takes its number first, but its transaction stays open
  // while the later one commits.
  SqlSession slow(Connection());
  // Two sessions are needed, as one connection has only one transaction at a time. The BEGIN keeps
  // the early row uncommitted, while the insert of the other session commits at once.
  ASSERT_TRUE(slow.Exec("BEGIN")) << slow.Error();
  ASSERT_TRUE(slow.Exec(ServerEventSql(early))) << slow.Error();
  auto fast = Admin();
  ASSERT_TRUE(fast->Exec(ServerEventSql(late))) << fast->Error();
  // Number 2 proves that the open transaction already holds number 1, without which the test would
  // not show the case it is for.
  EXPECT_EQ(fast->One("SELECT seq FROM dialset.events WHERE uuid = '" + late + "'"), "2");

  // The early row cannot be seen yet. A cursor that kept only the highest number seen would stand
  // at 2 after this sync and never go back for number 1.
  const SyncReport first = SyncOnce(pc, Place(), 30s);
  ASSERT_EQ(first.result, SyncResult::Done) << first.why;
  ASSERT_TRUE(slow.Exec("COMMIT")) << slow.Error();
  const SyncReport second = SyncOnce(pc, Place(), 30s);
  ASSERT_EQ(second.result, SyncResult::Done) << second.why;

  const auto events = ByUuid(EventsIn(pc));
  EXPECT_EQ(events.count(early), 1u);
  EXPECT_EQ(events.count(late), 1u);
  // Only the sum is fixed: the sync may take the later row at once (1 + 1) or wait until the open
  // transaction has ended (0 + 2). Three would mean that a row was taken twice.
  EXPECT_EQ(first.taken + second.taken, 2);
  EXPECT_EQ(SyncOnce(pc, Place(), 30s).taken, 0);
}

TEST_F(SyncTest, WhatTheServerHoldsIsCheckedBeforeItIsKept) {
  const auto pc = NamedPc("pc");
  auto admin = Admin();
  // A server of the first release checks nothing itself: each PC's checks
  // stand alone there (a server of this release refuses these rows: see
  // TheServerRefusesWhatNoPcWouldKeep).
  ASSERT_TRUE(admin->Exec("DROP SCHEMA dialset CASCADE")) << admin->Error();
  ASSERT_TRUE(MakeVersionOneServer(*admin)) << admin->Error();
  const std::string good = "33333333-3333-4333-8333-333333333333";
  const struct {
    const char* what;
    std::string sql;
  } bad[] = {
      {"an escape sequence in the technician's name",
       ServerEventSql("44444444-4444-4444-8444-444444444444", "Anna\x1b[2J")},
      {"23 records", ServerEventSql("55555555-5555-4555-8555-555555555555", "", 23)},
      {"an unknown command",
       "INSERT INTO dialset.events (uuid, pc, technician, time_utc, time_local, command, port,"
       " port_target, unit_version, facility, room, serial, sent_count, outcome, outcome_text,"
       " messages, plan_uuid, plan_row, received, sent) VALUES"
       " ('66666666-6666-4666-8666-666666666666', 'pc', '', 'yesterday', 'x', 'READ', 1, '',"
       " '', '', '', '', 0, 'read', '', '', '', 0, '{}', '{}')"},
  };
  // The bad rows go in before the good one, so the sync has to get past all three to reach it.
  for (const auto& row : bad) ASSERT_TRUE(admin->Exec(row.sql)) << row.what << admin->Error();
  ASSERT_TRUE(admin->Exec(ServerEventSql(good, "Ben Olsen"))) << admin->Error();

  const SyncReport report = SyncOnce(pc, Place(), 30s);
  // Refused events do not make the sync fail: the result is Done, and the reason only tells how
  // many were left out.
  EXPECT_EQ(report.result, SyncResult::Done) << report.why;
  EXPECT_EQ(report.taken, 1);
  EXPECT_NE(report.why.find("3 of the server's events were refused"), std::string::npos)
      << report.why;
  const auto events = EventsIn(pc);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].uuid, good);
  EXPECT_EQ(events[0].technician, "Ben Olsen");
  // These are the values that ServerEventSql wrote: 24 records of 41ff, and 5632 read as "V2". The
  // byte ff is not valid UTF-8, so it arrives whole only if the records are never treated as text.
  EXPECT_EQ(events[0].event.received, std::vector<std::string>(24, "A\xff"));
  EXPECT_EQ(events[0].event.unitVersion, "V2");
}

TEST_F(SyncTest, AServerOutOfReachLeavesTheEventsWaitingAndSaysSince) {
  const auto pc = NewPc("pc");
  // A host that begins with a slash is a folder for a Unix socket. This one does not exist, so the
  // connection fails without any network or name lookup.
  const HistoryServerPlace nowhere{"host=/nonexistent/dialset dbname=h connect_timeout=2", "test"};
  std::ofstream(pc / kHistoryServerFileName) << nowhere.connection;
  RecordEvents(pc, 2, "Anna Berg");

  const SyncReport failed = SyncOnce(pc, nowhere, 10s);
  EXPECT_EQ(failed.result, SyncResult::Unreachable) << failed.why;
  EXPECT_EQ(failed.waiting, 2);
  SyncStatus status = ReadSyncStatus(pc);
  EXPECT_EQ(status.waiting, 2);
  EXPECT_FALSE(status.refused);
  EXPECT_NE(status.lastFailure.find("cannot reach the server"), std::string::npos)
      << status.lastFailure;
  // Kept for the comparison after the second failure: the status must tell since when the server
  // has been out of reach, not when it was last tried.
  const std::string since = status.failingSinceUtc;
  EXPECT_NE(since, "");
  EXPECT_EQ(status.lastSuccessUtc, "");

  // A second failure keeps the first one's time.
  EXPECT_EQ(SyncOnce(pc, nowhere, 10s).result, SyncResult::Unreachable);
  EXPECT_EQ(ReadSyncStatus(pc).failingSinceUtc, since);

  // Opening the stream empties the file first, so the real server takes the place of the
  // unreachable one. The same two events then go up, and the success clears the time of failure.
  std::ofstream(pc / kHistoryServerFileName) << Connection();
  const SyncReport done = SyncOnce(pc, Place(), 30s);
  EXPECT_EQ(done.result, SyncResult::Done) << done.why;
  EXPECT_EQ(done.sent, 2);
  status = ReadSyncStatus(pc);
  EXPECT_EQ(status.waiting, 0);
  EXPECT_EQ(status.failingSinceUtc, "");
  EXPECT_NE(status.lastSuccessUtc, "");
}

TEST_F(SyncTest, AServerThatNeverAnswersCannotHoldTheSyncPastItsBudget) {
  // A socket that takes connections into its backlog and never says a word.
  const auto pc = NewPc("pc");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The PostgreSQL client library looks in the host's folder for a socket of this name, with the
  // port at its end; 5432 is the usual port.
  const std::string path = (pc / ".s.PGSQL.5432").string();
  // sun_path is a small array of fixed size. Strictly less leaves room for the closing zero, which
  // is already there because the address was zeroed.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::copy(path.begin(), path.end(), address.sun_path);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The kernel completes connections into the backlog without an accept, so the client believes it
  // is connected and then waits for an answer that does not come.
  ASSERT_EQ(::listen(listener, 8), 0);
  RecordEvents(pc, 1, "Anna Berg");

  SyncReport report;
  const auto started = std::chrono::steady_clock::now();
  // Three limits are at work: the sync's budget of 3 seconds, the 30 seconds that it may really
  // take on a slow machine, and the 60 seconds allowed for the call as a whole.
  EXPECT_TRUE(EndsWithin(60s, [&] {
    report = SyncOnce(pc, {"host=" + pc.string() + " dbname=h", "test"}, 3s);
  }));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_LT(took, 30s);
  EXPECT_EQ(report.result, SyncResult::Unreachable) << report.why;
  EXPECT_EQ(report.waiting, 1);
  ::close(listener);
}

TEST_F(SyncTest, AStopEndsTheSyncBeforeItSendsAnything) {
  const auto pc = NamedPc("pc");
  RecordEvents(pc, 3, "Anna Berg");
  // Set before the sync begins, so the outcome does not depend on timing. The events must still be
  // counted as waiting, although none was sent.
  const std::atomic<bool> stop{true};
  const SyncReport report = SyncOnce(pc, Place(), 30s, &stop);
  EXPECT_EQ(report.result, SyncResult::Stopped);
  EXPECT_EQ(report.sent, 0);
  EXPECT_EQ(report.waiting, 3);
  EXPECT_EQ(Admin()->One("SELECT count(*) FROM dialset.events"), "0");
  // A stop is no failure of the server's.
  EXPECT_EQ(ReadSyncStatus(pc).failingSinceUtc, "");
}

TEST_F(SyncTest, ARefusedServerFileShowsAsRefusedInTheStatus) {
  const auto pc = NewPc("pc");
  RecordEvents(pc, 1, "Anna Berg");
  std::ofstream(pc / kHistoryServerFileName) << Connection() << " password=secret\n";
  // No sync has run here, so the refusal can come only from reading the file.
  const SyncStatus status = ReadSyncStatus(pc);
  EXPECT_TRUE(status.refused);
  EXPECT_EQ(status.waiting, 1);
  // The reason must name the setting that is not accepted but must not repeat its value, since the
  // status is there to be shown.
  EXPECT_NE(status.lastFailure.find("password"), std::string::npos) << status.lastFailure;
  EXPECT_EQ(status.lastFailure.find("secret"), std::string::npos) << status.lastFailure;
}

}  // namespace
}  // namespace dialset::test

namespace dialset::test {
namespace {

// A PC keeps a verified STORE's read-back once, but the server gets, and a
// PC of the release before reads, the event as that release sends it: 24
// records sent and 24 read back. An event sent as the release before sends
// it (a verified STORE with both lists) is taken and kept the compact way.
TEST_F(SyncTest, ThePcOfTheReleaseBeforeAndThisOneSeeTheSameEventsOnTheServer) {
  const auto pc = NamedPc("new");
  DeviceEvent verified = TeamEvent(1);
  // Makes the read-back equal to what was sent, which is the case that the store keeps only once.
  verified.received = verified.sent;
  {
    // The block closes the store before SyncOnce works on the same folder. An empty uuid would
    // mean that nothing was recorded.
    HistoryStore store(pc);
    store.Record(verified);
    ASSERT_FALSE(store.LastRecordedUuid().empty()) << store.Problem();
  }
  auto admin = Admin();
  // A fixed uuid lets the queries below leave this row out and so find the one that the PC sent.
  const std::string before = "0a0b0c0d-0000-4000-8000-00000000beef";
  ASSERT_TRUE(admin->Exec(
      ServerEventInsert(before, {{"command", "'STORE'"},
                                 {"outcome", "'verified'"},
                                 {"sent_count", "24"},
                                 {"received", "array_fill('\\x53e9'::bytea, ARRAY[24])"},
                                 {"sent", "array_fill('\\x53e9'::bytea, ARRAY[24])"}})));

  const SyncReport sync = SyncOnce(pc, Place(), 30s);
  ASSERT_EQ(sync.result, SyncResult::Done) << sync.why;
  EXPECT_EQ(sync.sent, 1);
  EXPECT_EQ(sync.taken, 1);

  // The lengths and the comparison are joined into one text, in which a boolean is written as
  // "true". Had the event been sent in its compact form, the two lists would not both have 24
  // records.
  EXPECT_EQ(admin->One("SELECT array_length(received, 1) || '/' || array_length(sent, 1) || '/' ||"
                       " (received = sent) FROM dialset.events WHERE uuid <> '" +
                       before + "'"),
            "24/24/true");
  std::string sentBytes;
  for (const std::string& record : verified.sent) sentBytes += record;
  // Both sides join the records in order, so this compares the received list on the server, byte
  // for byte, with what the PC recorded as sent.
  EXPECT_EQ(admin->One("SELECT encode(string_agg(r, ''::bytea ORDER BY o), 'hex') FROM"
                       " (SELECT received FROM dialset.events WHERE uuid <> '" +
                       before + "') e, unnest(e.received) WITH ORDINALITY AS u(r, o)"),
            QByteArray::fromStdString(sentBytes).toHex().toStdString());

  const auto events = ByUuid(EventsIn(pc));
  ASSERT_EQ(events.count(before), 1u);
  const DeviceEvent& taken = events.at(before).event;
  // The bytes 53e9 from the insert above are "S" followed by e9. Both lists must read back in
  // full, however the store keeps them.
  EXPECT_EQ(taken.received, std::vector<std::string>(24, "S\xE9"));
  EXPECT_EQ(taken.sent, taken.received);
}

}  // namespace
}  // namespace dialset::test
