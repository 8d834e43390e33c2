/*
 * Checks which technician names are accepted, how one is kept in a folder and read back, and that
 * PcName gives short printable text. TechnicianNameProblem answers with an empty text for a good
 * name, and KeepTechnicianName returns a value only when the name was not kept. ReadTechnicianName
 * gives an empty name for a missing file and for one it does not accept, so a caller cannot tell
 * the two apart. The file tests get a fresh folder each.
 */
#include "model/technician.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace dialset {
namespace {

namespace fs = std::filesystem;

TEST(TechnicianNameTest, ANameIsPrintableTextOfAtMostFortyCharacters) {
  struct Case {
    const char* what;
    std::string name;
    const char* problem;  // a part of the problem; empty when the name is fine
  };
  const Case cases[] = {
      {"a plain name", "Dana Nowak", ""},
      {"letters beyond ASCII", "J\xC3\xBCrgen M\xC3\xBCller", ""},
      {"forty characters of two bytes each", std::string(40 * 2, '\0'), ""},
      {"empty", "", "empty"},
      {"forty-one characters", std::string(41, 'a'), "longer than 40"},
      {"a line feed", "Dana\nNowak", "control"},
      {"an escape", "Dana\x1b[2J", "control"},
      {"a C1 control", "Dana\xC2\x9B", "control"},
      {"a direction override", "Dana\xE2\x80\xAEkawoN", "control"},
      {"Latin-1, not UTF-8", "J\xFCrgen", "UTF-8"},
      {"an overlong encoding", "\xC0\xAF", "UTF-8"},
      {"a surrogate", "\xED\xA0\x80", "UTF-8"},
      {"a cut sequence", "Dana \xC3", "UTF-8"},
      {"a blank before", " Dana", "blank"},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    // The case of 80 zero bytes becomes forty characters of two bytes each here, so it passes only
    // if the limit counts characters and not bytes. The loop works on a copy because the table is
    // const.
    if (c.name.size() == 80 && c.name[0] == '\0')
      for (size_t i = 0; i < 80; i += 2) c.name.replace(i, 2, "\xC3\xA9");
    const std::string problem = TechnicianNameProblem(c.name);
    if (*c.problem == '\0')
      EXPECT_EQ(problem, "");
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

class TechnicianFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder =
        fs::temp_directory_path() / ("dialset_technician_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run may have left: the first check in a test relies on an empty
    // folder.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  void Write(const std::string& bytes) {
    // Binary mode keeps CRLF as written. The stream is a temporary, so the file is closed before
    // the next statement reads it.
    std::ofstream(folder / kTechnicianFileName, std::ios::binary) << bytes;
  }
  fs::path folder;
};

TEST_F(TechnicianFileTest, TheNameKeptIsTheNameReadAndNothingElseIsTaken) {
  EXPECT_EQ(ReadTechnicianName(folder), "") << "no file, no name";
  ASSERT_FALSE(KeepTechnicianName(folder, "Dana Nowak").has_value());
  EXPECT_EQ(ReadTechnicianName(folder), "Dana Nowak");

  const std::optional<std::string> refused = KeepTechnicianName(folder, "Dana\x1b[2J");
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(ReadTechnicianName(folder), "Dana Nowak") << "a refused name leaves the kept one";

  struct Case {
    const char* what;
    std::string bytes;
    const char* read;
  };
  // A byte-order mark in front and one line end behind are dropped. A second line, a control
  // character or too much text makes the whole file count as no name; nothing is cut to fit.
  const Case cases[] = {
      {"written by hand with CRLF", "Lee Park\r\n", "Lee Park"},
      {"with a byte-order mark", "\xEF\xBB\xBFLee Park\n", "Lee Park"},
      {"two lines", "Lee\nPark\n", ""},
      {"a terminal's escape", "\x1b]0;owned\x07", ""},
      {"too long", std::string(300, 'x'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.bytes);
    EXPECT_EQ(ReadTechnicianName(folder), c.read);
  }
}

TEST_F(TechnicianFileTest, ALinkOrAFifoIsNeverFollowedNorWaitedOn) {
  const fs::path file = folder / kTechnicianFileName;
  const fs::path outside = folder / "outside";
  // The target holds a good name, so an empty answer can only come from refusing the link itself.
  std::ofstream(outside) << "Somebody Else\n";
  fs::create_symlink(outside, file);
  EXPECT_EQ(ReadTechnicianName(folder), "") << "a link is not followed";
  fs::remove(file);
  // Opening a FIFO for reading normally blocks until a writer comes. None comes here, so a plain
  // open would hang the test.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_EQ(ReadTechnicianName(folder), "") << "a FIFO is not opened for good";
}

TEST(PcNameTest, IsPrintableAndNeverEmpty) {
  const std::string name = PcName();
  ASSERT_FALSE(name.empty());
  EXPECT_LE(name.size(), 64u);
  // The bounds shut out the blank too, not just control characters. A byte above 0x7F fails
  // whether char is signed or not.
  for (const char c : name) EXPECT_TRUE(c > 0x20 && c < 0x7f) << static_cast<int>(c);
}

}  // namespace
}  // namespace dialset
