/*
 * Runs a device command once without a history and once with a history in trouble, and compares
 * what the window saw: trouble with the history must not change the command. Baseline() gives the
 * expected side and Recorded() the actual one, and both attach a fresh unit first so that they
 * start alike. The trouble is a folder without write permission, a limit on file size, a file that
 * is no database, or one of a newer schema. The tests then look at the file and at the problem
 * reported, and a last one reads the version number a new file carries.
 */
#include <unistd.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>

#include "history_fixture.h"
#include "support/full_disk.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// What the window saw of a command: every status, message and question, the
// buttons' state, and how it ended.
struct Seen {
  std::vector<std::string> events;
  std::string status;
  bool commandsEnabled;
  bool portOpen;
  // Compares all members, so one EXPECT_EQ covers the whole course of a command.
  bool operator==(const Seen&) const = default;
};

class HistoryFailureTest : public HistoryTest {
 protected:
  Seen Run(const std::function<void()>& command) {
    // The screen gathers events across commands, so those of the run before are dropped first.
    screen.events.clear();
    command();
    return {screen.events, screen.status, screen.commandsEnabled, link->IsOpen()};
  }
  // The same command without any history, on a fresh unit.
  Seen Baseline(bool store) {
    Attach(Options());
    return Run([this, store] {
      RecordedContext c = Context();
      store ? StoreIntoDevice(c) : ReadFromDevice(c);
    });
  }
  // Hides the fixture's Recorded() without arguments; Store() and Read() still call that one, as
  // they are members of the base class.
  Seen Recorded(bool store) {
    Attach(Options());
    return Run([this, store] { store ? Store() : Read(); });
  }

  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Makes the working folder refuse every write while it lives (root writes
// anywhere, so the process acts as "nobody" meanwhile).
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
    // First gives everyone reading and entering, because "nobody" is not the owner and reaches the
    // folder through the rights of others. Then the owner's write right goes, which is what counts
    // when the process is not root.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::remove);
    // Comes after the changes of mode, which "nobody" could not make on a folder it does not own.
    if (geteuid() == 0) switched_ = seteuid(kNobody) == 0;
    effective_ = geteuid() != 0;
  }
  ~ReadOnlyFolder() {
    // Root comes back first, since the mode can be changed only by the folder's owner or root.
    if (switched_) (void)seteuid(0);
    fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
  }
  bool effective() const { return effective_; }

 private:
  static constexpr uid_t kNobody = 65534;
  fs::path folder_;
  bool switched_ = false;
  bool effective_ = false;
};

TEST_F(HistoryFailureTest, AReadOnlyFolderChangesNothingOfTheCommandAndShowsTheWarning) {
  for (bool store : {false, true}) {
    SCOPED_TRACE(store ? "store" : "read");
    // Taken while the folder is still writable, so the two runs differ in the history and in the
    // folder's state.
    const Seen expected = Baseline(store);
    Seen seen;
    {
      // The block ends the read-only state before the checks below, and a skip leaves through the
      // destructor as well.
      ReadOnlyFolder readOnly(folder);
      if (!readOnly.effective())
        GTEST_SKIP() << "cannot make the folder read-only for this process";
      testing::internal::CaptureStderr();
      seen = Recorded(store);
      const std::string stderrText = testing::internal::GetCapturedStderr();
      EXPECT_NE(stderrText.find("dialset: history: "), std::string::npos) << stderrText;
    }
    EXPECT_EQ(seen, expected);
    // The folder is writable again by now, yet the problem stands until an event has been kept.
    EXPECT_FALSE(History().Problem().empty());
    ASSERT_FALSE(problems.empty()) << "the warning was told";
    EXPECT_NE(problems.back().find(HistoryStore::kFileName), std::string::npos) << problems.back();
    EXPECT_FALSE(fs::exists(DbFile()));
  }

  // Once the folder takes files again, the next event is kept and the warning goes.
  Read();
  EXPECT_EQ(EventsOnDisk().size(), 1u);
  EXPECT_EQ(History().Problem(), "");
  // The handler is told an empty text when the problem is over, so a listener can take its warning
  // away.
  EXPECT_EQ(problems.back(), "");
}

TEST_F(HistoryFailureTest, AFullDiskLosesOnlyTheEventInFlight) {
  Read();
  ASSERT_EQ(EventsOnDisk().size(), 1u);
  // Runs before the limit is set and leaves no event, so the file still holds just the READ.
  const Seen expected = Baseline(true);
  Seen seen;
  {
    FullDisk full;
    if (!full.effective()) GTEST_SKIP() << "cannot limit the size of files";
    testing::internal::CaptureStderr();
    seen = Recorded(true);
    testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(History().Problem().empty());
  const auto events = EventsOnDisk();
  // An event and its records stand or fall together: the STORE that failed must not show up even
  // in part, and the READ before it keeps its 24 records.
  ASSERT_EQ(events.size(), 1u) << "the earlier event is whole, the failed one left nothing";
  EXPECT_EQ(events[0].event.command, DeviceCommandKind::Read);
  EXPECT_EQ(events[0].event.received.size(), 24u);
}

TEST_F(HistoryFailureTest, ADamagedFileIsMovedAsideAndANewOneStarted) {
  const std::string damaged =
      "this is no database, but somebody's work all the same\n" + std::string(5000, 'x');
  for (bool store : {false, true}) {
    SCOPED_TRACE(store ? "store" : "read");
    fs::remove_all(folder);
    fs::create_directories(folder);
    history.reset();
    problems.clear();
    // Baseline() keeps no history, so it neither needs nor makes a file, and the damaged one is
    // written just after it.
    const Seen expected = Baseline(store);
    { std::ofstream(DbFile(), std::ios::binary) << damaged; }

    testing::internal::CaptureStderr();
    EXPECT_EQ(Recorded(store), expected);
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_NE(stderrText.find("moved aside"), std::string::npos) << stderrText;

    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().starts_with(std::string(HistoryStore::kFileName) +
                                                       ".damaged-"))
        aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    // Byte for byte the same, so whoever owns the content can still get it back from the file
    // moved aside.
    EXPECT_EQ(Bytes(aside[0]), damaged) << "moved, not changed";
    EXPECT_EQ(EventsOnDisk().size(), 1u) << "the event went to the new file";
    EXPECT_NE(History().Problem().find(aside[0].string()), std::string::npos)
        << History().Problem();
    ASSERT_FALSE(problems.empty());
  }
}

TEST_F(HistoryFailureTest, AFileOfANewerSchemaIsLeftAlone) {
  {
    // The block ends the life of this handle before removeDatabase is called, because Qt warns
    // about a connection still in use.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
    db.setDatabaseName(QString::fromStdString(DbFile().string()));
    ASSERT_TRUE(db.open());
    QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 99"));
    // DialSet makes no such table, yet the file stays where it is: the higher version number
    // counts before the content does.
    QSqlQuery(db).exec(QStringLiteral("CREATE TABLE events (whatever TEXT)"));
    db.close();
  }
  QSqlDatabase::removeDatabase("newer");
  const std::string before = Bytes(DbFile());
  const Seen expected = Baseline(false);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Recorded(false), expected);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Bytes(DbFile()), before);
  EXPECT_NE(History().Problem().find("newer"), std::string::npos) << History().Problem();
}

TEST_F(HistoryFailureTest, TheFileKeepsItsSchemaVersion) {
  Read();
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "look");
  db.setDatabaseName(QString::fromStdString(DbFile().string()));
  ASSERT_TRUE(db.open());
  {
    // The query has to be gone before the connection is closed and removed, hence the block.
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), HistoryStore::kSchemaVersion);
  }
  db.close();
  // Lets go of the last handle to the connection, so that it can be removed by name.
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase("look");
}

}  // namespace
}  // namespace dialset::test
