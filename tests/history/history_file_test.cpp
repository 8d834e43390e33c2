/*
 * Puts files of several kinds where the history expects its own and checks what becomes of them:
 * kept with narrower rights, brought up to date in place, or moved aside for a new one. A test
 * usually makes or changes the file first, often through a Connection of its own, and then lets a
 * store open it, since a file is judged on opening. Two stores are in play: the one behind
 * History() lives until it is reset, while EventsOnDisk() opens a fresh one per call and so shows
 * what really reached the file. One test needs no store and works on the connection guard alone.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include "history/history_schema.h"
#include "history/sqlite_guard.h"
#include "history_fixture.h"
#include "model/technician.h"
#include "sql_connection.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// Far beyond any budget of the history, far below a hang.
constexpr qint64 kReturnsWithinMs = 30000;

class HistoryFileTest : public HistoryTest {
 protected:
  // The files moved aside, by name.
  std::vector<fs::path> Aside() const {
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      // A journal under the aside name belongs to the file it was moved with, so it is not
      // counted; the tests expect exactly one entry per file moved.
      if (name.starts_with(std::string(HistoryStore::kFileName) + ".damaged-") &&
          !name.ends_with("-journal"))
        aside.push_back(entry.path());
    }
    return aside;
  }

  // A history file as this DialSet makes it, holding one READ.
  void OurFileWithOneEvent() {
    Read();
    // Drops the store, so that the next History() opens the file anew and judges whatever the test
    // has done to it in between.
    history.reset();
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(EventsOnDisk().size(), 1u);
  }

  // Uses lstat, so a link reports its own mode and not its target's. The mask drops the file type
  // and keeps the permission bits with setuid, setgid and sticky.
  static mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }

  // After a file was moved aside: the new one is ours, empty and takes events.
  void ExpectANewFileThatWorks() {
    // symlink_status does not follow links, so a link to a regular file would fail here.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(DbFile())));
    EXPECT_TRUE(EventsOnDisk().empty());
    Read();
    EXPECT_EQ(EventsOnDisk().size(), 1u);
  }
};

TEST_F(HistoryFileTest, ANewFileIsPrivateWhateverTheUmask) {
  // The last mask takes even the owner's write right: a file created with 0600 would come out as
  // 0600 & ~0277 = 0400. The expected 0600 therefore cannot come from the mode given at creation
  // alone.
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}, mode_t{0277}}) {
    SCOPED_TRACE(mask);
    fs::remove(DbFile());
    history.reset();
    // The umask belongs to the whole process, so it is put back before any check can fail.
    const mode_t before = ::umask(mask);
    Read();
    ::umask(before);
    EXPECT_EQ(ModeOf(DbFile()), 0600u);
    EXPECT_EQ(EventsOnDisk().size(), 1u);
  }
}

TEST_F(HistoryFileTest, AnExistingFileOfOursLosesTheRightsOfOthers) {
  OurFileWithOneEvent();
  fs::permissions(DbFile(), static_cast<fs::perms>(0664));
  // The fresh store opened here is what narrows the rights, so this call has to come before the
  // mode is looked at.
  EXPECT_EQ(EventsOnDisk().size(), 1u);
  EXPECT_EQ(ModeOf(DbFile()), 0600u);
  // A read-only file stays read-only, and is still read.
  fs::permissions(DbFile(), static_cast<fs::perms>(0444));
  EXPECT_EQ(EventsOnDisk().size(), 1u);
  // Rights are taken away and none are added: 0444 loses group and others and becomes 0400, not
  // 0600.
  EXPECT_EQ(ModeOf(DbFile()), 0400u);
  // Another account's file is not ours to change.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give the file to another account";
  constexpr uid_t kNobody = 65534;
  fs::permissions(DbFile(), static_cast<fs::perms>(0644));
  ASSERT_EQ(::chown(DbFile().c_str(), kNobody, kNobody), 0);
  EXPECT_EQ(EventsOnDisk().size(), 1u);
  // The group and others keep their read right here, unlike in the 0664 case above, because the
  // owner is now a different account.
  EXPECT_EQ(ModeOf(DbFile()), 0644u);
}

TEST_F(HistoryFileTest, WhatIsNotARegularFileIsMovedAsideUnfollowedAndUnopened) {
  // Lies beside the working folder, not in it, because each round removes that folder and the text
  // is checked only after the last round.
  const fs::path outside = folder.parent_path() / (folder.filename().string() + "-victim.txt");
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  // Each entry punishes a different careless open: the first link would lead into a stranger's
  // file, the dangling one could create its target, and a FIFO opened for reading waits until a
  // writer comes.
  const Case cases[] = {
      {"a link to a file elsewhere",
       [&] {
         // The unnamed stream closes at the end of the statement, so the text is written out
         // before the link is made.
         std::ofstream(outside) << "somebody's work";
         fs::create_symlink(outside, DbFile());
       }},
      {"a dangling link", [&] { fs::create_symlink(folder / "nowhere", DbFile()); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(DbFile().c_str(), 0600), 0); }},
      {"a folder", [&] { fs::create_directory(DbFile()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Without the reset, the store of the round before would still be in use and the new object
    // would not be examined on opening.
    history.reset();
    problems.clear();
    c.make();

    testing::internal::CaptureStderr();
    QElapsedTimer timer;
    timer.start();
    Read();
    EXPECT_LT(timer.elapsed(), kReturnsWithinMs);
    testing::internal::GetCapturedStderr();

    const std::vector<fs::path> aside = Aside();
    // An ASSERT, since aside[0] is used below.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(History().Problem().find("not a regular file"), std::string::npos)
        << History().Problem();
    EXPECT_NE(History().Problem().find(aside[0].string()), std::string::npos)
        << History().Problem();
    EXPECT_EQ(EventsOnDisk().size(), 1u) << "the event went to a new file";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(DbFile())));
  }
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "somebody's work");
  fs::remove(outside);
}

// Whatever DialSet does not make is not opened: the file is moved aside as
// it is, and a new one started.
TEST_F(HistoryFileTest, AFileThatHoldsWhatDialSetDoesNotMakeIsMovedAside) {
  struct Case {
    const char* what;
    std::vector<std::string> change;
    const char* named;  // what the problem names
  };
  // Each change is made to a proper file with one event, so a single difference must be enough to
  // have it moved. In the last case the tables are untouched and only the version is off: a new
  // SQLite file also says 0, so it is the tables under that number that give it away.
  const Case cases[] = {
      {"a view beside the tables", {"CREATE VIEW extra AS SELECT 1"}, "view \"extra\""},
      {"a trigger",
       {"CREATE TRIGGER t AFTER INSERT ON events BEGIN DELETE FROM records; END"},
       "trigger \"t\""},
      {"a table of its own", {"CREATE TABLE notes (x)"}, "table \"notes\""},
      {"an index of its own", {"CREATE INDEX by_time ON events(time_utc)"}, "index \"by_time\""},
      {"an index missing", {"DROP INDEX events_room"}, "index \"events_room\" missing"},
      {"a column more",
       {"ALTER TABLE events ADD COLUMN extra TEXT"},
       "table \"events\" not as DialSet makes it"},
      {"events as an endless view", EndlessEventsView(), "view \"events\""},
      {"DialSet's tables under another schema version", {"PRAGMA user_version = 0"}, "version 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    fs::create_directories(folder);
    history.reset();
    OurFileWithOneEvent();
    ASSERT_EQ(Connection(DbFile()).Run(c.change), "");
    // Taken after the change, so the later comparison shows that neither the check nor the move
    // wrote to the file.
    const std::string before = Bytes(DbFile());

    testing::internal::CaptureStderr();
    QElapsedTimer timer;
    timer.start();
    // A plain read is the first use of the store after the reset, so no event has to be recorded
    // for the file to be judged and moved.
    EXPECT_TRUE(History().Events().empty());
    EXPECT_LT(timer.elapsed(), kReturnsWithinMs);
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_NE(stderrText.find("moved aside"), std::string::npos) << stderrText;

    const std::vector<fs::path> aside = Aside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Bytes(aside[0]), before) << "moved, not changed";
    const std::string problem = History().Problem();
    EXPECT_NE(problem.find(c.named), std::string::npos) << problem;
    EXPECT_NE(problem.find(aside[0].string()), std::string::npos) << problem;
    ExpectANewFileThatWorks();
  }
}

// The counterpart of the test above: the same file without a change must pass the check, or every
// start would put a good history aside.
TEST_F(HistoryFileTest, AFileOfOursIsKeptAsItIs) {
  OurFileWithOneEvent();
  EXPECT_EQ(History().Events().size(), 1u);
  EXPECT_TRUE(History().LastReadWhole());
  EXPECT_TRUE(Aside().empty());
  EXPECT_EQ(History().Problem(), "");
}

// Should the file change under an open history, its views and triggers still
// never run: the reading fails at once and says so.
TEST_F(HistoryFileTest, AViewSwappedInWhileTheHistoryIsOpenIsNeverRun) {
  OurFileWithOneEvent();
  // This first read opens the file and passes the check made then, so the view below arrives
  // behind that check.
  ASSERT_EQ(History().Events().size(), 1u);
  ASSERT_EQ(Connection(DbFile()).Run(EndlessEventsView()), "");
  testing::internal::CaptureStderr();
  QElapsedTimer timer;
  timer.start();
  EXPECT_TRUE(History().Events().empty());
  EXPECT_LT(timer.elapsed(), kReturnsWithinMs);
  testing::internal::GetCapturedStderr();
  // An empty list alone could also mean an empty history; this flag tells the two apart.
  EXPECT_FALSE(History().LastReadWhole());
  EXPECT_NE(History().Problem().find("cannot read"), std::string::npos) << History().Problem();
}

// The guard on a connection of the test's own: the settings hold, and a
// statement past its budget is stopped.
TEST(SqliteGuard, StopsAStatementAtItsDeadlineAndTrustsNoSchema) {
  // Uses a file of its own outside the fixture's folder, so one left by an earlier run is removed
  // first.
  const fs::path file = fs::temp_directory_path() / "dialset_sqlite_guard.sqlite";
  fs::remove(file);
  {
    const Connection connection(file);
    // The view and the trigger are made before the guard is set, as they would be in a file that
    // comes from elsewhere.
    ASSERT_EQ(connection.Run({"CREATE TABLE t (x)", "CREATE VIEW v AS SELECT x FROM t",
                              "CREATE TRIGGER g AFTER INSERT ON t BEGIN DELETE FROM t; END"}),
              "");
    QueryDeadline deadline;
    ASSERT_EQ(GuardConnection(connection.Db(), deadline), "");

    QSqlQuery query(connection.Db());
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA trusted_schema")) && query.next());
    EXPECT_EQ(query.value(0).toInt(), 0);
    EXPECT_FALSE(query.exec(QStringLiteral("SELECT * FROM v"))) << "views are not run";
    ASSERT_EQ(connection.Run({"INSERT INTO t VALUES (1)"}), "");
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM t")) && query.next());
    // Had the trigger run, it would have emptied the table after the insert and the count would be
    // 0.
    EXPECT_EQ(query.value(0).toInt(), 1) << "the trigger did not run";

    // Cut before its WHERE and limited to ten rows, the statement ends by itself. No QueryBudget
    // is alive here, so the guard must let it finish.
    EXPECT_EQ(connection.Run({kEndless.substr(0, kEndless.find(" WHERE")) + " LIMIT 10"}), "")
        << "no budget, no limit";
    {
      // The budget holds for this block only. The statement must stop because of it, so the error
      // has to be an interruption and not just any failure.
      const QueryBudget budget(deadline, std::chrono::milliseconds(200));
      QElapsedTimer timer;
      timer.start();
      EXPECT_FALSE(query.exec(QString::fromStdString(kEndless)));
      EXPECT_LT(timer.elapsed(), kReturnsWithinMs);
      EXPECT_TRUE(IsInterruption(query.lastError())) << query.lastError().text().toStdString();
      EXPECT_TRUE(deadline.passed);
    }
    EXPECT_EQ(connection.Run({"SELECT count(*) FROM t"}), "") << "the next statement runs";
  }
  fs::remove(file);
}

// A file kept by the DialSet before events had ids of their own is brought up
// to date in place: its events stay, each gets a UUID of its own and this
// PC's name, and the file then holds what a new file holds.
TEST_F(HistoryFileTest, AnOlderFileIsBroughtUpToDateAndKeepsItsEvents) {
  // The statements exactly as the first version wrote them, blanks included.
  const std::vector<std::string> firstVersion{
      "CREATE TABLE events ( id INTEGER PRIMARY KEY, time_utc TEXT NOT NULL, time_local TEXT "
      "NOT NULL, command TEXT NOT NULL, port INTEGER NOT NULL, port_target TEXT NOT NULL, "
      "unit_version TEXT NOT NULL, facility TEXT NOT NULL, room TEXT NOT NULL, serial TEXT NOT "
      "NULL, sent_count INTEGER NOT NULL, outcome TEXT NOT NULL, outcome_text TEXT NOT NULL, "
      "messages TEXT NOT NULL)",
      "CREATE TABLE records ( event_id INTEGER NOT NULL REFERENCES events(id), direction TEXT "
      "NOT NULL CHECK (direction IN ('received', 'sent')), number INTEGER NOT NULL CHECK "
      "(number BETWEEN 1 AND 24), text TEXT NOT NULL, PRIMARY KEY (event_id, direction, "
      "number))",
      "CREATE INDEX events_facility ON events(facility)",
      "CREATE INDEX events_room ON events(room)",
      "CREATE INDEX events_serial ON events(serial)",
      "INSERT INTO events VALUES (1, '2026-01-02T03:04:05Z', '2026-01-02T04:04:05+01:00',"
      " 'READ', 1, '/dev/ttyUSB0', 'Version 24.2', 'Ward A', '204', 'S-1', 0, 'read', '', '')",
      "INSERT INTO events VALUES (2, '2026-01-03T03:04:05Z', '2026-01-03T04:04:05+01:00',"
      " 'STORE', 2, '/dev/ttyUSB1', 'Version 24.2', 'Ward A', '205', 'S-2', 24, 'verified',"
      " '', 'DialSet|Store?')",
      "INSERT INTO records VALUES (1, 'received', 1, 'first record')",
      "PRAGMA user_version = 1"};
  // No store has been opened yet in this test, so the old file is in place before the first one
  // looks at it.
  ASSERT_EQ(Connection(DbFile()).Run(firstVersion), "");

  // The fresh store opened here does the upgrade; History() below is a second store, which meets
  // the file already upgraded.
  const std::vector<StoredEvent> events = EventsOnDisk();
  EXPECT_TRUE(History().Problem().empty()) << History().Problem();
  EXPECT_TRUE(Aside().empty()) << "brought up to date, not moved aside";
  ASSERT_EQ(events.size(), 2u);
  // Newest first: event 2 of 3 January, room 205, comes before event 1 of 2 January, which owns
  // the one record.
  EXPECT_EQ(events[0].room, "205");
  EXPECT_EQ(events[1].event.received, std::vector<std::string>{"first record"});
  // The 4 that opens the third group is the UUID's version, and 8, 9, a or b at the start of the
  // fourth is its variant. Capital letters do not match.
  const QRegularExpression v4(
      QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
  for (const StoredEvent& e : events) {
    EXPECT_TRUE(v4.match(QString::fromStdString(e.uuid)).hasMatch()) << e.uuid;
    EXPECT_EQ(e.pc, PcName());
    EXPECT_EQ(e.technician, "");
    EXPECT_EQ(e.origin, EventOrigin::Here);
    EXPECT_FALSE(e.synced);
  }
  EXPECT_NE(events[0].uuid, events[1].uuid);

  {
    // What a new file holds, to the letter: nothing of the old one is left over.
    Connection upgraded(DbFile());
    EXPECT_EQ(FindSchema(upgraded.Db(), HistoryStore::kSchemaVersion).kind, SchemaKind::Ours);
    QSqlQuery version(upgraded.Db());
    ASSERT_TRUE(version.exec(QStringLiteral("PRAGMA user_version")) && version.next());
    EXPECT_EQ(version.value(0).toInt(), HistoryStore::kSchemaVersion);
  }

  // New events get their own UUID and the technician's name kept in the folder.
  ASSERT_FALSE(KeepTechnicianName(folder, "Dana Nowak").has_value());
  Read();
  const std::vector<StoredEvent> after = EventsOnDisk();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].technician, "Dana Nowak");
  // Compares what the recording store remembers with what a fresh store finds in the file.
  EXPECT_EQ(History().LastRecordedUuid(), after[0].uuid);
  EXPECT_NE(after[0].uuid, events[0].uuid);
  EXPECT_NE(after[0].uuid, events[1].uuid);
}

}  // namespace
}  // namespace dialset::test
