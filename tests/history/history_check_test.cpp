// No event is lost to the history's size or to a failed write: nothing reads
// the whole file before a write, the check for damage goes in bounded steps
// that take up where the last stopped, and an event a write could not keep
// waits beside the file until the next opening adds it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QSqlQuery>
#include <filesystem>
#include <fstream>
#include <set>

#include "history/history_fixture.h"
#include "history/pending_events.h"
#include "history/sql_connection.h"
#include "model/technician.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class HistoryCheckTest : public HistoryTest {
 protected:
  // `count` READs beside the file's own events, each with its 24 records,
  // made by SQL in one go.
  void ManyEvents(int count) {
    Read();
    history.reset();
    Connection db(DbFile());
    const std::string n = std::to_string(count);
    ASSERT_EQ(
        db.Run({"BEGIN",
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n +
                    ") INSERT INTO events (time_utc, time_local, command, port,"
                    " port_target, unit_version, facility, room, serial, sent_count,"
                    " outcome, outcome_text, messages, uuid, pc, technician)"
                    " SELECT '2020-01-01T00:00:00Z', '2020-01-01T01:00:00+01:00', 'READ',"
                    " 1, '', 'V2.4', 'F', printf('%d', i), 'S', 0, 'read', '', '',"
                    " printf('%08x-0000-4000-8000-000000000000', i), 'pc', '' FROM n",
                "WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < 24)"
                " INSERT INTO records (event_id, direction, number, text) SELECT id,"
                " 'received', j, printf('%-24d', id * 100 + j) FROM events, k"
                " WHERE uuid LIKE '%-0000-4000-8000-000000000000'",
                "COMMIT"}),
        "");
  }

  long long LastEventId() {
    Connection db(DbFile());
    QSqlQuery q(db.Db());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT max(id) FROM events")) && q.next());
    return q.value(0).toLongLong();
  }

  fs::path Pending() const { return folder / kPendingEventsFileName; }

  // A file of a newer release: nothing may be written to it.
  void NewerFile() {
    Connection db(DbFile());
    ASSERT_EQ(db.Run({"PRAGMA user_version = 99", "CREATE TABLE events (whatever TEXT)"}), "");
  }
};

TEST_F(HistoryCheckTest, AFileTooLargeToCheckInAStepIsWrittenToAndTheCheckTakesUpWhereItStopped) {
  ManyEvents(5000);
  const long long last = LastEventId();

  // A step far too short for the file: it stops part of the way.
  HistoryStore first(folder);
  const auto step = first.CheckSomeMore(1ms);
  EXPECT_FALSE(step.whole);
  EXPECT_FALSE(step.damaged);
  EXPECT_GT(step.checkedUpTo, 0);
  EXPECT_LT(step.checkedUpTo, last);

  // Commands keep their events meanwhile, and they are listed.
  Read();
  Store();
  history.reset();
  HistoryStore lister(folder);
  const EventPage page = lister.EventsPage({}, std::nullopt, 2);
  ASSERT_EQ(page.events.size(), 2u);
  EXPECT_EQ(page.events[0].event.command, DeviceCommandKind::Store);
  EXPECT_EQ(page.events[1].event.command, DeviceCommandKind::Read);
  EXPECT_TRUE(page.more);

  // Another program's step goes on from there, and a pass ends whole.
  HistoryStore second(folder);
  const auto next = second.CheckSomeMore(1ms);
  EXPECT_GT(next.checkedUpTo, step.checkedUpTo);
  HistoryStore::CheckProgress rest;
  for (int steps = 0; steps < 1000 && !rest.whole; ++steps) rest = second.CheckSomeMore(10s);
  EXPECT_TRUE(rest.whole);
  EXPECT_FALSE(rest.damaged);
  EXPECT_EQ(rest.checkedUpTo, 0) << "the next pass starts again at the beginning";
}

TEST_F(HistoryCheckTest, DamageFoundByTheCheckMovesTheFileAsideAndKeepsThisProgramsEvents) {
  ManyEvents(3000);
  HistoryStore& store = History();
  // This program's event, in the file before the damage is found.
  screen.answers.assign(4, true);
  {
    RecordedContext c = Context();
    c.events.Subscribe(*(recorder.emplace(store, folder), &*recorder));
    ASSERT_EQ(ReadFromDevice(c), DeviceOutcome::Done);
  }
  const std::string mine = store.LastRecordedUuid();
  ASSERT_FALSE(mine.empty());

  // A leaf page of the records, overwritten.
  {
    Connection db(DbFile());
    QSqlQuery q(db.Db());
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA page_size")) && q.next());
    const long long pageSize = q.value(0).toLongLong();
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
    const long long pages = q.value(0).toLongLong();
    std::fstream file(DbFile(), std::ios::binary | std::ios::in | std::ios::out);
    // Pages near the middle of a file made of records; each overwritten
    // keeps its page type, so only its cells are nonsense.
    for (long long page = pages / 3; page < pages / 3 + 8; ++page) {
      file.seekp(page * pageSize + 8);
      file << std::string(static_cast<size_t>(pageSize - 8), '\xff');
    }
  }
  testing::internal::CaptureStderr();
  HistoryStore::CheckProgress progress;
  for (int steps = 0; steps < 100 && !progress.whole && !progress.damaged; ++steps)
    progress = store.CheckSomeMore(10s);
  const std::string told = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(progress.damaged) << told;
  EXPECT_NE(told.find("moved aside"), std::string::npos) << told;
  const auto events = EventsOnDisk();
  ASSERT_EQ(events.size(), 1u) << "the new file holds this program's event";
  EXPECT_EQ(events[0].uuid, mine);
  EXPECT_EQ(events[0].event.received.size(), 24u);
}

TEST_F(HistoryCheckTest, AFileFoundDamagedByAWriteIsMovedAsideAndTheEventKeptInTheNewOne) {
  ManyEvents(300);
  // The root page of the events, where every insert starts, overwritten
  // past its first bytes: the file opens, its first write meets the damage.
  {
    Connection db(DbFile());
    QSqlQuery q(db.Db());
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA page_size")) && q.next());
    const long long pageSize = q.value(0).toLongLong();
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'events'")) &&
        q.next());
    const long long root = q.value(0).toLongLong();
    std::fstream file(DbFile(), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp((root - 1) * pageSize + 8);
    file << std::string(static_cast<size_t>(pageSize - 8), '\xff');
  }
  testing::internal::CaptureStderr();
  Read();
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("moved aside"), std::string::npos) << told;
  const std::string uuid = History().LastRecordedUuid();
  history.reset();
  const auto events = EventsOnDisk();
  ASSERT_EQ(events.size(), 1u) << "the read, in the new file";
  EXPECT_EQ(events[0].uuid, uuid);
  EXPECT_FALSE(fs::exists(Pending())) << "written, not kept aside";
}

TEST_F(HistoryCheckTest, AnEventNoWriteCouldKeepWaitsBesideTheFileAndIsAddedAtTheNextOpening) {
  NewerFile();
  KeepTechnicianName(folder, "Ann Smith");
  testing::internal::CaptureStderr();
  Store();
  testing::internal::GetCapturedStderr();
  const std::string uuid = History().LastRecordedUuid();
  EXPECT_FALSE(uuid.empty()) << "kept, if not yet in the file";
  EXPECT_NE(History().Problem().find(kPendingEventsFileName), std::string::npos)
      << History().Problem();
  ASSERT_TRUE(fs::is_regular_file(Pending()));
  struct stat st {};
  ASSERT_EQ(::stat(Pending().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string sentBefore = Bytes(Pending());

  // The newer file taken away (the newer release removed): the next
  // opening adds the event, as it was, and the journal is gone.
  history.reset();
  fs::remove(DbFile());
  const auto events = EventsOnDisk();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].uuid, uuid);
  EXPECT_EQ(events[0].technician, "Ann Smith");
  EXPECT_EQ(events[0].event.command, DeviceCommandKind::Store);
  EXPECT_EQ(events[0].event.outcome, EventOutcome::Verified);
  EXPECT_EQ(events[0].event.sent.size(), 24u);
  EXPECT_EQ(events[0].event.received, events[0].event.sent);
  EXPECT_EQ(events[0].event.received, Vector(device->Records()));
  EXPECT_FALSE(fs::exists(Pending()));

  // Kept twice (two programs gave it back), it is added once.
  std::ofstream(Pending(), std::ios::binary) << sentBefore << sentBefore;
  EXPECT_EQ(EventsOnDisk().size(), 1u);
}

// Another connection holds the file for a write (the team's sync keeping
// a batch of the team's events): a command's event does not wait for it. It
// goes to the journal, with nothing told as wrong, and is in the file after
// the store's next write; so is the next command's.
TEST_F(HistoryCheckTest, ACommandsEventNeverWaitsForAnotherWriteToTheFile) {
  Read();  // the file made, the store open
  const size_t before = EventsOnDisk().size();
  {
    Connection sync(DbFile());
    ASSERT_EQ(sync.Run({"BEGIN IMMEDIATE",
                        "INSERT INTO sync_state VALUES ('s', '', '', '', '', '', 0, '')"}),
              "");
    Store();
    EXPECT_FALSE(History().LastRecordedUuid().empty());
    EXPECT_EQ(History().Problem(), "");
    EXPECT_TRUE(fs::is_regular_file(Pending())) << "the event waits beside the file";
    ASSERT_EQ(sync.Run({"COMMIT"}), "");
  }
  const std::string held = History().LastRecordedUuid();
  Read();
  const std::string next = History().LastRecordedUuid();
  EXPECT_EQ(History().Problem(), "");
  EXPECT_FALSE(fs::exists(Pending()));
  const auto events = EventsOnDisk();
  ASSERT_EQ(events.size(), before + 2);
  std::set<std::string> uuids;
  for (const StoredEvent& e : events) uuids.insert(e.uuid);
  EXPECT_EQ(uuids.count(held), 1u);
  EXPECT_EQ(uuids.count(next), 1u);
}

TEST_F(HistoryCheckTest, TheJournalIsADoorLikeAnyFile) {
  NewerFile();
  testing::internal::CaptureStderr();
  Read();
  const std::string good = Bytes(Pending());
  ASSERT_FALSE(good.empty());
  history.reset();
  fs::remove(DbFile());
  fs::remove(Pending());

  struct Case {
    const char* what;
    std::string bytes;
    size_t kept;
  };
  std::string badUuid = good;
  badUuid.replace(badUuid.find("\"uuid\":\"") + 8, 8, "zzzzzzzz");
  std::string badRecord = good;
  const auto at = badRecord.find("\"received\":[\"") + 13;
  badRecord.replace(at, 2, "4g");
  const Case cases[] = {
      {"a line that is no event, then a good one", "{\"uuid\":1}\nnonsense\n" + good, 1},
      {"an id that is no UUID", badUuid, 0},
      {"a record that is not hexadecimal", badRecord, 0},
      {"a line cut off by a full disk", good.substr(0, good.size() / 2), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(DbFile());
    std::ofstream(Pending(), std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_EQ(EventsOnDisk().size(), c.kept);
    EXPECT_FALSE(fs::exists(Pending()));
  }

  // A link at the journal's name is never written through.
  fs::remove(DbFile());
  NewerFile();
  const fs::path victim = folder / "victim";
  std::ofstream(victim) << "mine";
  fs::create_symlink(victim, Pending());
  history.reset();
  Read();
  EXPECT_EQ(Bytes(victim), "mine");
  EXPECT_NE(History().Problem().find("could not be kept aside"), std::string::npos)
      << History().Problem();
  testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace dialset::test
