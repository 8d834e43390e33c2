// dialset-cli's history commands as a team uses them: the programs
// themselves, dialsim over a pseudo-terminal as each PC's unit, and a real
// PostgreSQL server that is stopped, crashed and restarted under them.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <fstream>
#include <map>
#include <set>

#include "device_state_file.h"
#include "palettes/palette_fixtures.h"
#include "support/dialsim_process.h"
#include "team_events.h"
#include "team_fixture.h"
#include "teamsync/server_init.h"

namespace dialset::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct CliRun {
  int exitCode = -1;
  std::string out;
  std::string err;
  std::string Describe() const {
    return "exit " + std::to_string(exitCode) + "\nstdout:\n" + out + "\nstderr:\n" + err;
  }
};

// Runs the built command-line programs as separate processes against the fixture's PostgreSQL
// server. Each PC is only a working folder, so a test usually makes one with TeamPc, attaches a
// simulated unit with UnitOf if it will store, and then calls Run. StartCli and Finish are the two
// halves of Run, for tests that must act while the program is working.
class CliTeamTest : public TeamServerTest {
 protected:
  void SetUp() override {
    TeamServerTest::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before the server is used.
    if (IsSkipped() || HasFatalFailure()) return;
    // Opening one pseudo-terminal and closing it again shows whether the simulated units can have
    // their serial line. Without one the tests are skipped, not failed.
    const int pty = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (pty < 0) GTEST_SKIP() << "this system offers no pseudo-terminals";
    ::close(pty);
    ASSERT_EQ(InitServer(Place(), 30s).result, InitResult::Made);
  }
  void TearDown() override {
    // The simulators are destroyed before the base fixture tears down. Left to the member's own
    // destructor, they would still exist during that teardown.
    units_.clear();
    TeamServerTest::TearDown();
  }

  // A PC of the team: its working folder names the server and the
  // technician, and holds a palette to store.
  fs::path TeamPc(const std::string& name, const std::string& technician, bool named = true) {
    const fs::path pc = NewPc(name);
    // With named false no server file is written. StartCli also removes the environment variable,
    // so such a PC has no server named in either way.
    if (named) std::ofstream(pc / kHistoryServerFileName) << Connection() << "\n";
    EXPECT_FALSE(KeepTechnicianName(pc, technician).has_value());
    std::ofstream(pc / "ward.palette") << kFilledLine;
    return pc;
  }

  // dialsim as the PC's unit on COM1.
  DialsimProcess& UnitOf(const fs::path& pc) {
    auto unit = std::make_unique<DialsimProcess>(DIALSIM_PATH, pc);
    std::string error;
    EXPECT_TRUE(unit->Start({}, error)) << error;
    // The vector holds pointers, so the reference returned here stays valid when a later call
    // makes the vector grow. It ends when TearDown clears the vector.
    units_.push_back(std::move(unit));
    return *units_.back();
  }

  static void StartCli(QProcess& cli, const fs::path& pc, const QStringList& arguments,
                       int batch = 0) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A server named in the environment of whoever runs the tests must not reach the program; the
    // PC's own folder decides. A batch of 0 leaves the sync's batch size as inherited.
    environment.remove(kHistoryServerVariable);
    if (batch > 0) environment.insert("DIALSET_SYNC_BATCH", QString::number(batch));
    cli.setProcessEnvironment(environment);
    cli.setWorkingDirectory(QString::fromStdString(pc.string()));
    cli.start(DIALSET_CLI_PATH, arguments);
  }

  static CliRun Finish(QProcess& cli) {
    CliRun run;
    // A program that hangs is killed after two minutes, and the second wait collects it. It then
    // counts as not having exited normally, so exitCode is -1 and fails a test that expects 0,
    // while the output so far is still kept for Describe.
    if (!cli.waitForFinished(120000)) {
      cli.kill();
      cli.waitForFinished(5000);
    }
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = cli.readAllStandardOutput().toStdString();
    run.err = cli.readAllStandardError().toStdString();
    return run;
  }

  static CliRun Run(const fs::path& pc, const QStringList& arguments) {
    QProcess cli;
    StartCli(cli, pc, arguments);
    return Finish(cli);
  }

  static std::vector<std::string> Held(const DialsimProcess& unit) {
    const auto held = sim::LoadDeviceRecords(unit.StatePath());
    EXPECT_TRUE(held.has_value());
    // An unreadable state file has already failed the expectation above. The empty list only lets
    // the caller go on to its own comparison.
    return held ? std::vector<std::string>(held->begin(), held->end()) : std::vector<std::string>{};
  }

  // The unit's bytes from the JSON of `history list`: one character a byte.
  static std::vector<std::string> Records(const QJsonValue& list) {
    // Latin-1 maps the characters 0 to 255 to one byte each, so U+00E9 becomes the single byte E9.
    // A conversion to UTF-8 would make two bytes of it, and the record would no longer match the
    // unit's.
    std::vector<std::string> records;
    for (const QJsonValue& record : list.toArray())
      records.push_back(record.toString().toLatin1().toStdString());
    return records;
  }

  // Waits until the server shows the sync blocked on a lock, in the middle
  // of a batch.
  bool SyncBlockedOnTheServer() {
    auto watcher = Admin();
    // Polls up to 600 times with 100 ms between, about a minute, and then gives false so that the
    // caller can fail with the sync's output. The query recognises the sync by its application
    // name and counts only sessions waiting for a lock, so exactly one must be blocked.
    for (int i = 0; i < 600; ++i) {
      if (watcher->One("SELECT count(*) FROM pg_stat_activity WHERE application_name = "
                       "'dialset' AND wait_event_type = 'Lock'") == "1")
        return true;
      QThread::msleep(100);
    }
    return false;
  }

  std::vector<std::unique_ptr<DialsimProcess>> units_;
};

TEST_F(CliTeamTest, TwoPcsStoreSyncAndListBothStoresWithTheirRecordsByteForByte) {
  const fs::path a = TeamPc("a", "Anna Berg");
  const fs::path b = TeamPc("b", "Ben Olsen");
  const DialsimProcess& unitA = UnitOf(a);
  const DialsimProcess& unitB = UnitOf(b);

  // The PCs take turns, so A has finished its sync before B stores. B's sync can take A's event at
  // once, but A needs the further sync after the loop to get B's.
  for (const fs::path& pc : {a, b}) {
    const CliRun store = Run(pc, {"store", "--port", "COM1", "ward.palette"});
    ASSERT_EQ(store.exitCode, 0) << store.Describe();
    // The store's own sync already sent its event.
    EXPECT_EQ(ReadSyncStatus(pc).waiting, 0) << store.err;
    const CliRun sync = Run(pc, {"history", "sync"});
    EXPECT_EQ(sync.exitCode, 0) << sync.Describe();
  }
  // A's second sync takes B's store.
  const CliRun sync = Run(a, {"history", "sync"});
  ASSERT_EQ(sync.exitCode, 0) << sync.Describe();
  EXPECT_EQ(sync.out, "0 sent, 1 taken, 0 waiting\n");

  for (const fs::path& pc : {a, b}) {
    SCOPED_TRACE(pc.filename().string());
    const CliRun list = Run(pc, {"history", "list", "--json"});
    ASSERT_EQ(list.exitCode, 0) << list.Describe();
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(list.out));
    ASSERT_TRUE(json.isArray()) << list.out;
    std::map<std::string, QJsonObject> byTechnician;
    for (const QJsonValue& event : json.array())
      byTechnician[event["technician"].toString().toStdString()] = event.toObject();
    // The technician serves as key because each PC has a different one. The size check comes
    // first, since operator[] below would quietly make an empty object for a missing store.
    ASSERT_EQ(byTechnician.size(), 2u) << list.out;
    for (const auto& [technician, unit, home] :
         {std::tuple{"Anna Berg", &unitA, a}, std::tuple{"Ben Olsen", &unitB, b}}) {
      const QJsonObject event = byTechnician[technician];
      EXPECT_EQ(event["command"].toString(), "STORE");
      EXPECT_EQ(event["outcome"].toString(), "verified");
      // Origin depends on whose list is read: in A's list A's store is "here" and B's is "team",
      // and in B's list it is the other way round.
      EXPECT_EQ(event["origin"].toString(), home == pc ? "here" : "team");
      // Both record lists are compared with the state file of the unit that made the store. For
      // the other PC's event this covers the whole way through the sending PC, the server and the
      // receiving PC.
      EXPECT_EQ(Records(event["received"]), Held(*unit));
      EXPECT_EQ(Records(event["sent"]), Held(*unit));
    }
    // Nothing in the output can drive a terminal.
    for (const char c : list.out)
      EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << static_cast<int>(c);
  }
  // On the server each store once.
  EXPECT_EQ(Admin()->One("SELECT count(*) || '/' || count(DISTINCT uuid) FROM dialset.events"),
            "2/2");

  // The list's filters and its text form.
  const QJsonArray listed =
      QJsonDocument::fromJson(QByteArray::fromStdString(Run(a, {"history", "list", "--json"}).out))
          .array();
  ASSERT_FALSE(listed.isEmpty());
  // Both PCs stored the same palette line, so the serial of the first listed event also selects
  // the other one, and two lines are expected.
  const std::string serial = listed.first().toObject()["serial"].toString().toStdString();
  const CliRun bySerial = Run(a, {"history", "list", "--serial", QString::fromStdString(serial)});
  ASSERT_EQ(bySerial.exitCode, 0) << bySerial.Describe();
  EXPECT_EQ(std::count(bySerial.out.begin(), bySerial.out.end(), '\n'), 2) << bySerial.out;
  EXPECT_NE(bySerial.out.find("Anna Berg"), std::string::npos);
  EXPECT_NE(bySerial.out.find("Ben Olsen"), std::string::npos);
  // A filter that matches nothing is not an error: the exit code stays 0 and the output is empty.
  const CliRun none = Run(a, {"history", "list", "--room", "no such room"});
  EXPECT_EQ(none.exitCode, 0) << none.Describe();
  EXPECT_EQ(none.out, "");
}

TEST_F(CliTeamTest, AStoreWhileTheServerIsDownEndsAsAlwaysAndItsEventIsSentLater) {
  // The PC without a server gives the yardstick. The same store on the named PC must end with the
  // same exit code and standard output though its server goes away; only the error stream may tell
  // of the waiting event.
  const fs::path alone = TeamPc("alone", "Anna Berg", false);
  const fs::path named = TeamPc("named", "Anna Berg");
  UnitOf(alone);
  UnitOf(named);
  const CliRun expected = Run(alone, {"store", "--port", "COM1", "ward.palette"});
  ASSERT_EQ(expected.exitCode, 0) << expected.Describe();

  // The server goes down while the store talks to the unit (a store takes
  // seconds over the line; stopping the server, a fraction of one).
  const auto started = std::chrono::steady_clock::now();
  QProcess storing;
  StartCli(storing, named, {"store", "--port", "COM1", "ward.palette"});
  // Stopping the server before the program runs would test a server that was down from the start,
  // so the process must be known to have started first.
  ASSERT_TRUE(storing.waitForStarted(30000));
  std::string error;
  ASSERT_TRUE(server_->Stop(error)) << error;
  const CliRun store = Finish(storing);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(store.exitCode, expected.exitCode) << store.Describe();
  EXPECT_EQ(store.out, expected.out);
  EXPECT_NE(store.err.find("1 events wait for the team's server"), std::string::npos) << store.err;
  EXPECT_LT(took, 60s);
  const CliRun down = Run(named, {"history", "sync"});
  // A sync that cannot reach the server ends with 4 and leaves the event waiting, which is why the
  // sync after the restart has exactly one to send.
  EXPECT_EQ(down.exitCode, 4) << down.Describe();
  EXPECT_EQ(ReadSyncStatus(named).waiting, 1);

  ASSERT_TRUE(server_->Start(error)) << error;
  const CliRun sync = Run(named, {"history", "sync"});
  EXPECT_EQ(sync.exitCode, 0) << sync.Describe();
  EXPECT_EQ(sync.out, "1 sent, 0 taken, 0 waiting\n");
  const auto events = EventsIn(named);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(
      Admin()->One("SELECT count(*) FROM dialset.events WHERE uuid = '" + events[0].uuid + "'"),
      "1");
}

TEST_F(CliTeamTest, WithoutAServerTheHistoryCommandsSayHowToNameOneAndListStillWorks) {
  const fs::path pc = TeamPc("pc", "Anna Berg", false);
  // The events are recorded straight into the PC's folder, so the list has two lines to show
  // without any server.
  RecordEvents(pc, 2, "Anna Berg");
  for (const char* action : {"sync", "init-server"}) {
    SCOPED_TRACE(action);
    const CliRun run = Run(pc, {"history", action});
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_NE(run.err.find("HistoryServer"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("DIALSET_HISTORY_SERVER"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  const CliRun list = Run(pc, {"history", "list"});
  EXPECT_EQ(list.exitCode, 0) << list.Describe();
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 2) << list.out;
  EXPECT_EQ(list.err, "");
}

// Splits `text` into lines, and a line into its TAB-separated columns.
std::vector<std::vector<std::string>> Table(const std::string& text) {
  // Empty columns are kept, so a column's index never shifts: "a", TAB, TAB, "b" gives three
  // columns, the middle one empty. The newline at the end of the text adds no row, and an empty
  // text gives no rows at all.
  std::vector<std::vector<std::string>> rows;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> columns;
    const std::string line = text.substr(start, end - start);
    for (size_t from = 0;;) {
      const size_t tab = line.find('\t', from);
      // Without a further TAB the length is npos, which makes substr take the rest of the line as
      // the last column.
      columns.push_back(line.substr(from, tab == std::string::npos ? tab : tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    rows.push_back(columns);
    start = end + 1;
  }
  return rows;
}

TEST_F(CliTeamTest, TheListShowsTheLoginThatSentEachTeamEventBesidePcAndTechnician) {
  // PostgreSQL roles belong to the whole server and not to one database, so the database's name is
  // added to keep this role apart from those of other test databases.
  const std::string anna = "anna_" + database_;
  ASSERT_TRUE(Admin()->Exec("CREATE ROLE " + anna + " LOGIN IN ROLE " + kTechnicianRole));
  // A PC of Anna's, whose events claim another technician's name.
  const fs::path a = NewPc("a");
  const std::string fromA = RecordEvents(a, 1, "Ben Olsen")[0];
  // The sync runs under the login just made, while the event names another technician. The two
  // differ on purpose, so the list can only pass if it shows the login separately from the claimed
  // name.
  ASSERT_EQ(SyncOnce(a, Place(anna), 30s).result, SyncResult::Done);
  const fs::path b = TeamPc("b", "Carl Dahl");
  const std::string fromB = RecordEvents(b, 1, "Carl Dahl", 5)[0];

  const CliRun json = Run(b, {"history", "list", "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.Describe();
  std::map<std::string, QJsonObject> byUuid;
  for (const QJsonValue& event :
       QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).array())
    byUuid[event["uuid"].toString().toStdString()] = event.toObject();
  ASSERT_EQ(byUuid.size(), 2u) << json.out;
  EXPECT_EQ(byUuid[fromA]["technician"].toString().toStdString(), "Ben Olsen");
  EXPECT_EQ(byUuid[fromA]["sent_by"].toString().toStdString(), anna);
  EXPECT_TRUE(byUuid[fromA]["arrived_utc"].toString().endsWith('Z')) << json.out;
  // B's own event carries no login and no arrival time in its list. The JSON gives empty strings
  // for them, and the text form shows the missing login as "-" so that the column is not blank.
  EXPECT_EQ(byUuid[fromB]["sent_by"].toString().toStdString(), "");
  EXPECT_EQ(byUuid[fromB]["arrived_utc"].toString().toStdString(), "");

  const CliRun text = Run(b, {"history", "list"});
  ASSERT_EQ(text.exitCode, 0) << text.Describe();
  std::map<std::string, std::vector<std::string>> lines;
  for (const auto& columns : Table(text.out)) {
    // The count is asserted before columns are picked by index. Column 7 is the technician, 8 the
    // origin, 9 the uuid used as key here, and 10 the login.
    ASSERT_EQ(columns.size(), 11u) << text.out;
    lines[columns[9]] = columns;
  }
  ASSERT_EQ(lines.size(), 2u) << text.out;
  // PC and technician stay where they were; the login comes last.
  EXPECT_EQ(lines[fromA][7], "Ben Olsen");
  EXPECT_EQ(lines[fromA][8], "team");
  EXPECT_EQ(lines[fromA][10], anna);
  EXPECT_EQ(lines[fromB][10], "-");
}

TEST_F(CliTeamTest, ASyncOfAServerHoldingAHugeRowStaysSmallAndTakesTheEventsAfterIt) {
  // A server of the first release checks no size; a login stores 32 MB.
  auto admin = Admin();
  // SetUp has already made a server of the current kind, so its schema is dropped with everything
  // in it before the older form is built in its place.
  ASSERT_TRUE(admin->Exec("DROP SCHEMA dialset CASCADE")) << admin->Error();
  ASSERT_TRUE(MakeVersionOneServer(*admin)) << admin->Error();
  const std::string bob = "bob_" + database_;
  ASSERT_TRUE(admin->Exec("CREATE ROLE " + bob + " LOGIN IN ROLE " + kTechnicianRole));
  // The three rows are inserted in this order, so the sync must get past the huge one to reach the
  // last. Taking two events shows that the refused row neither ends the sync nor hides what
  // follows.
  const std::string before = NewUuid(), huge = NewUuid(), after = NewUuid();
  ASSERT_TRUE(admin->Exec(ServerEventInsert(before))) << admin->Error();
  {
    // The huge row is inserted through the second login's own session, because the refusal is
    // expected to name the login that sent it.
    SqlSession forger(Connection(bob));
    ASSERT_TRUE(forger.Exec(ServerEventInsert(
        huge, {{"messages", "convert_to(repeat('A', 32 * 1024 * 1024), 'UTF8')"}})))
        << forger.Error();
  }
  ASSERT_TRUE(admin->Exec(ServerEventInsert(after))) << admin->Error();

  const fs::path pc = TeamPc("pc", "Anna Berg");
  const CliRun sync = Run(pc, {"history", "sync"});
  EXPECT_EQ(sync.exitCode, 0) << sync.Describe();
  EXPECT_EQ(sync.out, "0 sent, 2 taken, 0 waiting\n");
  // The size in the message is the column's length in bytes: 32 * 1024 * 1024 = 33554432, as each
  // repeated letter is one byte in UTF-8.
  EXPECT_NE(sync.err.find("refused " + huge + " sent by " + bob + ": its messages hold 33554432"),
            std::string::npos)
      << sync.err;
  // The peak of every child this test process waited for, the sync's
  // included (the kernel's own count, not a timing).
  rusage children{};
  ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &children), 0);
  // Linux gives ru_maxrss in KiB, so the limit is 100 MiB. For children it is the peak of the
  // largest one and not a sum, so the simulators or servers of other tests do not add up in it.
  EXPECT_LT(children.ru_maxrss, 100L * 1024) << "KiB";
  const auto events = EventsIn(pc);
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(CliTeamTest, HistorySyncSaysHowLongAnOpenTransactionHeldEventsBackAndWhenItStartsAgain) {
  const fs::path pc = TeamPc("pc", "Anna Berg");
  // This session stays in its transaction with one uncommitted row while another session commits a
  // second row. The sync may not take the later row yet, or its cursor could pass the open one and
  // miss it once it commits.
  SqlSession open(Connection());
  ASSERT_TRUE(open.Exec("BEGIN")) << open.Error();
  ASSERT_TRUE(open.Exec(ServerEventInsert(NewUuid()))) << open.Error();
  ASSERT_TRUE(Admin()->Exec(ServerEventInsert(NewUuid(), {{"arrived", "now() - interval '3 hours'"},
                                                          {"time_utc", UtcTimeIn("-4 hours")}})));
  const CliRun held = Run(pc, {"history", "sync"});
  EXPECT_EQ(held.exitCode, 0) << held.Describe();
  EXPECT_EQ(held.out, "0 sent, 0 taken, 0 waiting\n");
  // Only the committed row is counted, since an uncommitted one is invisible to other sessions.
  // The three hours come from that row's backdated arrival, so the test need not wait.
  EXPECT_NE(held.err.find("1 event is held back by a transaction open on the server for 3 h"),
            std::string::npos)
      << held.err;
  ASSERT_TRUE(open.Exec("COMMIT")) << open.Error();
  const CliRun free = Run(pc, {"history", "sync"});
  // After the commit both rows can be taken in one sync, and the notice must be gone.
  EXPECT_EQ(free.out, "0 sent, 2 taken, 0 waiting\n");
  EXPECT_EQ(free.err.find("held back"), std::string::npos) << free.err;

  // A cursor beyond the server's transactions (a server restored from a
  // dump) is started again, and said so.
  {
    // The block closes this store before the next command opens the same PC's history in its own
    // process.
    HistoryStore store(pc);
    ASSERT_TRUE(store.InTransaction("test", 5s, [](QSqlDatabase& db, std::string& error) {
      QSqlQuery query(db);
      if (query.exec("UPDATE sync_state SET cursor = '9000000000:1'")) return true;
      error = query.lastError().text().toStdString();
      return false;
    }));
  }
  ASSERT_TRUE(Admin()->Exec(ServerEventInsert(NewUuid())));
  const CliRun again = Run(pc, {"history", "sync"});
  EXPECT_EQ(again.exitCode, 0) << again.Describe();
  // Starting again from the beginning meets all three events on the server, but two of them are
  // already in this PC's history, so only the new one counts as taken.
  EXPECT_EQ(again.out, "0 sent, 1 taken, 0 waiting\n");
  EXPECT_NE(again.err.find("its events are taken from the beginning again"), std::string::npos)
      << again.err;
}

// The sync is held in the middle of its third batch (a row of the same id
// locked by another transaction), then the client or the server is killed.
class InterruptedSyncTest : public CliTeamTest {
 protected:
  // Sixty events in batches of ten make six batches. Holding the third leaves two committed before
  // the break and more to send after it.
  static constexpr int kEvents = 60;
  static constexpr int kBatch = 10;

  void HoldTheThirdBatch() {
    pc_ = TeamPc("pc", "Anna Berg");
    uuids_ = RecordEvents(pc_, kEvents, "Anna Berg");
    blocker_ = std::make_unique<SqlSession>(Connection());
    ASSERT_TRUE(blocker_->Exec("BEGIN")) << blocker_->Error();
    // The id is that of event 24 counted from 0, the fifth of the third batch, which holds 20 to
    // 29. PostgreSQL makes a second insert of the same unique key wait until the first transaction
    // ends, so the sync stops with part of its batch inserted but not committed.
    ASSERT_TRUE(blocker_->Exec(
        "INSERT INTO dialset.events (uuid, pc, technician, time_utc, time_local, command, port,"
        " port_target, unit_version, facility, room, serial, sent_count, outcome, outcome_text,"
        " messages, plan_uuid, plan_row, received, sent) VALUES ('" +
        uuids_[2 * kBatch + 4] +
        "', 'blocker', '', '2026-12-13T15:30:05Z', 'x', 'READ', 1, '', '', '', '', '', 0,"
        " 'read', '', '', '', 0, '{}', '{}')"))
        << blocker_->Error();
    StartCli(sync_, pc_, {"history", "sync"}, kBatch);
    // The message after the assertion is evaluated only when it fails, so Finish does not wait for
    // the blocked sync in the normal case.
    ASSERT_TRUE(SyncBlockedOnTheServer()) << Finish(sync_).Describe();
    // Twenty rows are visible: the first two batches. Neither the blocker's row nor the unfinished
    // third batch is committed, so neither is counted.
    EXPECT_EQ(Admin()->One("SELECT count(*) FROM dialset.events"), std::to_string(2 * kBatch));
  }

  // Every event of the PC is on the server exactly once, and none waits.
  void ExpectEveryEventOnceAfterTheNextSync() {
    const CliRun again = Run(pc_, {"history", "sync"});
    EXPECT_EQ(again.exitCode, 0) << again.Describe();
    auto admin = Admin();
    // The total and the distinct count must both be 60, which rules out lost and doubled rows.
    // Comparing the sets below then shows that they are this PC's events and not others.
    EXPECT_EQ(admin->One("SELECT count(*) || '/' || count(DISTINCT uuid) FROM dialset.events"),
              std::to_string(kEvents) + "/" + std::to_string(kEvents));
    const auto onServer = admin->Column("SELECT uuid::text FROM dialset.events");
    EXPECT_EQ(std::set<std::string>(onServer.begin(), onServer.end()),
              std::set<std::string>(uuids_.begin(), uuids_.end()));
    EXPECT_EQ(ReadSyncStatus(pc_).waiting, 0);
  }

  fs::path pc_;
  std::vector<std::string> uuids_;
  std::unique_ptr<SqlSession> blocker_;
  QProcess sync_;
};

TEST_F(InterruptedSyncTest, AClientKilledInTheMiddleOfABatchLosesAndDoublesNothing) {
  HoldTheThirdBatch();
  // A failed assertion inside the helper returns only from the helper, so the test has to stop
  // itself before it kills a sync that may not be blocked.
  if (HasFatalFailure()) return;
  ::kill(static_cast<pid_t>(sync_.processId()), SIGKILL);
  const CliRun killed = Finish(sync_);
  EXPECT_EQ(killed.exitCode, -1) << killed.Describe();
  // The blocker's row must be rolled back and not committed, because it has the id of a real event
  // and would stand in that event's place on the server.
  ASSERT_TRUE(blocker_->Exec("ROLLBACK")) << blocker_->Error();
  // The two committed batches were marked; the third was not.
  EXPECT_EQ(ReadSyncStatus(pc_).waiting, kEvents - 2 * kBatch);
  ExpectEveryEventOnceAfterTheNextSync();
}

TEST_F(InterruptedSyncTest, AServerKilledInTheMiddleOfACommitLosesAndDoublesNothing) {
  HoldTheThirdBatch();
  if (HasFatalFailure()) return;
  std::string error;
  ASSERT_TRUE(server_->Crash(error)) << error;
  // Here the client survives and must end by itself once its connection breaks, with the same exit
  // code 4 as when the server was down from the start. The 40 events not confirmed still wait.
  const CliRun cut = Finish(sync_);
  EXPECT_EQ(cut.exitCode, 4) << cut.Describe();
  EXPECT_EQ(ReadSyncStatus(pc_).waiting, kEvents - 2 * kBatch);
  // The blocker's connection ended with the server, so its session is dropped. Its uncommitted row
  // does not survive the crash recovery, and the next sync can insert the real event.
  blocker_.reset();
  ASSERT_TRUE(server_->Start(error)) << error;
  ExpectEveryEventOnceAfterTheNextSync();
}

}  // namespace
}  // namespace dialset::test
