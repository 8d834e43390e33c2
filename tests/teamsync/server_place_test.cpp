// Where the team's server is: the variable wins over the file; what names a
// server is one printable line without a password, read without following a
// link or blocking on a FIFO.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "support/other_account.h"
#include "teamsync/connection_words.h"
#include "teamsync/team_sync.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// Sets or clears DIALSET_HISTORY_SERVER for one test and restores it.
class ServerVariable {
 public:
  // The old value is copied before the environment changes, because the pointer from getenv may
  // not outlive setenv or unsetenv. A null value removes the variable, while "" leaves it set but
  // empty; the tests need both states.
  explicit ServerVariable(const char* value) {
    if (const char* before = std::getenv(kHistoryServerVariable)) before_ = before;
    if (value)
      ::setenv(kHistoryServerVariable, value, 1);
    else
      ::unsetenv(kHistoryServerVariable);
  }
  // An empty before_ means the variable did not exist, so it is removed again rather than set to
  // an empty text. Objects of this class must end in the reverse order of their making, as block
  // scopes ensure.
  ~ServerVariable() {
    if (before_)
      ::setenv(kHistoryServerVariable, before_->c_str(), 1);
    else
      ::unsetenv(kHistoryServerVariable);
  }

 private:
  std::optional<std::string> before_;
};

class ServerPlaceTest : public ::testing::Test {
 protected:
  // The process id and the test's name keep tests that run at the same time apart. A folder left
  // behind under the same name is removed first, so each test starts without a HistoryServer file.
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("server_place_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Binary mode writes the bytes as given, which the CRLF case relies on. Each call replaces the
  // former content, and the temporary stream closes at the end of the statement, so the file is
  // complete before it is read.
  void WriteFile(const std::string& content) {
    std::ofstream(folder_ / kHistoryServerFileName, std::ios::binary) << content;
  }
  fs::path folder_;
};

// When connection and problemHolds are both empty, the file names no server and that is no
// mistake, as with the empty file.
struct PlaceCase {
  const char* what;
  std::string file;          // the HistoryServer file's bytes
  std::string connection;    // what is used; empty when nothing
  std::string problemHolds;  // a part of the problem; empty when none
};

TEST_F(ServerPlaceTest, TheFileIsCheckedAsAnyValueFromOutside) {
  const PlaceCase cases[] = {
      {"a connection string", "host=db.example dbname=history\n", "host=db.example dbname=history",
       ""},
      {"a URI", "postgresql://anna@db.example/history?sslmode=verify-full",
       "postgresql://anna@db.example/history?sslmode=verify-full", ""},
      {"a byte order mark and CRLF", "\xEF\xBB\xBFhost=db sslmode=require\r\n",
       "host=db sslmode=require", ""},
      {"an empty file", "", "", ""},
      {"a password key", "host=db password=secret", "", "password"},
      {"a password key in capitals", "host=db PASSWORD=secret", "", "password"},
      {"a password key with blanks", "host=db password = 'se cret'", "", "password"},
      {"a password in the URI", "postgresql://anna:secret@db/history", "", "password"},
      {"a password parameter in the URI", "postgres://db/history?password=secret", "", "password"},
      {"two lines", "host=db\nhost=other\n", "", "more than one line"},
      {"an escape sequence", "host=db\x1b[2J", "", "not printable"},
      {"a byte above ASCII", "host=d\xc3\xa9", "", "not printable"},
      {"an unclosed quote", "host='db", "", "closing quote"},
      {"a keyword without value", "host", "", "no value"},
      {"a ';' the driver would split on", "host=db options='-c a=1;b'", "", "';'"},
      {"a bad %-escape", "postgresql://db/hist%zzory", "", "%-escape"},
  };
  // Without this, a variable set in the environment of the test run would win over the file in
  // every case.
  ServerVariable none(nullptr);
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.file);
    // The starting text shows that FindHistoryServer clears the problem itself when there is none
    // to report.
    std::string problem = "stale";
    const auto place = FindHistoryServer(folder_, problem);
    if (c.connection.empty()) {
      EXPECT_FALSE(place.has_value()) << place->connection;
    } else {
      ASSERT_TRUE(place.has_value()) << problem;
      EXPECT_EQ(place->connection, c.connection);
      EXPECT_EQ(place->from, (folder_ / kHistoryServerFileName).string());
    }
    if (c.problemHolds.empty())
      EXPECT_EQ(problem, "");
    else
      EXPECT_NE(problem.find(c.problemHolds), std::string::npos) << problem;
    // A secret never reaches the message.
    EXPECT_EQ(problem.find("secret"), std::string::npos) << problem;
  }
}

TEST_F(ServerPlaceTest, TheVariableWinsOverTheFileAndIsCheckedTheSameWay) {
  WriteFile("host=from-file");
  std::string problem;
  {
    ServerVariable variable("host=from-variable dbname=h");
    const auto place = FindHistoryServer(folder_, problem);
    ASSERT_TRUE(place.has_value()) << problem;
    EXPECT_EQ(place->connection, "host=from-variable dbname=h");
    EXPECT_EQ(place->from, kHistoryServerVariable);
  }
  {
    // A refused variable does not fall back to the file: the user meant it.
    ServerVariable variable("host=db password=secret");
    EXPECT_FALSE(FindHistoryServer(folder_, problem).has_value());
    // The message has to name the variable, so that the user looks there and not in the file.
    EXPECT_NE(problem.find(kHistoryServerVariable), std::string::npos) << problem;
    EXPECT_NE(problem.find("password"), std::string::npos) << problem;
  }
  {
    // An empty variable names nothing: the file does.
    ServerVariable variable("");
    const auto place = FindHistoryServer(folder_, problem);
    ASSERT_TRUE(place.has_value()) << problem;
    EXPECT_EQ(place->connection, "host=from-file");
  }
  {
    ServerVariable variable(nullptr);
    fs::remove(folder_ / kHistoryServerFileName);
    EXPECT_FALSE(FindHistoryServer(folder_, problem).has_value());
    // Neither variable nor file is an ordinary state: no place is found and no problem is
    // reported.
    EXPECT_EQ(problem, "");
  }
}

TEST_F(ServerPlaceTest, ALinkOrAFifoAtTheFilesNameIsRefusedWithoutBlocking) {
  ServerVariable none(nullptr);
  // The link's target holds a valid connection, so the refusal can only come from the link.
  std::ofstream(folder_ / "elsewhere") << "host=db";
  fs::create_symlink(folder_ / "elsewhere", folder_ / kHistoryServerFileName);
  std::string problem;
  EXPECT_FALSE(FindHistoryServer(folder_, problem).has_value());
  EXPECT_NE(problem, "");

  fs::remove(folder_ / kHistoryServerFileName);
  ASSERT_EQ(::mkfifo((folder_ / kHistoryServerFileName).c_str(), 0600), 0);
  // Starting from true, the check below passes only if the call came to its end and found nothing.
  // Opening a FIFO for reading normally waits for a writer, and there is none here, hence the time
  // limit.
  bool found = true;
  EXPECT_TRUE(EndsWithin(std::chrono::seconds(10), [&] {
    std::string fifoProblem;
    found = FindHistoryServer(folder_, fifoProblem).has_value();
    problem = fifoProblem;
  }));
  EXPECT_FALSE(found);
  EXPECT_NE(problem, "");
}

TEST_F(ServerPlaceTest, AFileOthersMayWriteIsRefused) {
  ServerVariable none(nullptr);
  const fs::path file = folder_ / kHistoryServerFileName;
  WriteFile("host=db");
  std::string problem;
  // This sets mode 0644 whatever the umask was: others may read the file, and it is still
  // accepted.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  EXPECT_TRUE(FindHistoryServer(folder_, problem).has_value()) << problem;
  for (const fs::perms writable : {fs::perms::group_write, fs::perms::others_write}) {
    fs::permissions(file, writable, fs::perm_options::add);
    EXPECT_FALSE(FindHistoryServer(folder_, problem).has_value());
    EXPECT_NE(problem.find("other accounts may change it"), std::string::npos) << problem;
    // Taking the bit away again lets others_write be tried without group_write, and leaves the
    // mode at 0644 after the loop, so that the owner is the only reason for the refusal below.
    fs::permissions(file, writable, fs::perm_options::remove);
  }
  // Giving a file to another account normally needs root, so other runs leave this part out.
  if (::geteuid() == 0) {
    // Another account's file, as root sees it.
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNoGroup), 0);
    EXPECT_FALSE(FindHistoryServer(folder_, problem).has_value());
    EXPECT_NE(problem.find("another account"), std::string::npos) << problem;
  }
}

TEST(ConnectionWordsTest, StringsAndUrisAreTakenApartAsLibpqReadsThem) {
  struct Case {
    const char* text;
    ConnectionWords words;
  };
  // Hosts and ports are lists matched by position: db1:5433,db2 gives the port "5433,", whose
  // empty second entry belongs to db2. The rows also cover blanks around the equals sign, a
  // backslash before a blank or a quote, %2F decoded to a slash, and the brackets taken off an
  // IPv6 address.
  const Case cases[] = {
      {"host=db dbname=history", {{"host", "db"}, {"dbname", "history"}}},
      {"  host = 'my db'  dbname=a\\ b application_name='it\\'s'",
       {{"host", "my db"}, {"dbname", "a b"}, {"application_name", "it's"}}},
      {"postgresql://anna@db1:5433,db2/history?sslmode=require&connect_timeout=5",
       {{"user", "anna"},
        {"host", "db1,db2"},
        {"port", "5433,"},
        {"dbname", "history"},
        {"sslmode", "require"},
        {"connect_timeout", "5"}}},
      {"postgresql://%2Ftmp%2Fsock/h", {{"host", "/tmp/sock"}, {"dbname", "h"}}},
      {"postgresql://[::1]:5432/h", {{"host", "::1"}, {"port", "5432"}, {"dbname", "h"}}},
      {"postgresql://", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string problem;
    const auto words = SplitConnection(c.text, problem);
    ASSERT_TRUE(words.has_value()) << problem;
    EXPECT_EQ(*words, c.words);
    // Joined and split again, the words come back as they were.
    const auto again = SplitConnection(JoinConnection(*words), problem);
    ASSERT_TRUE(again.has_value()) << problem;
    // The words are compared, not the text, so JoinConnection may write them in its own way. It
    // must still protect values such as "my db" and "it's", whose blank or quote would otherwise
    // change how they are split.
    EXPECT_EQ(*again, *words);
  }
}

}  // namespace
}  // namespace dialset::test
