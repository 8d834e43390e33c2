// Palette files that are not what they claim: a link or a FIFO at a
// palette's name is refused with its message, at once, and nothing outside
// the working folder changes.
#include "palettes/palette_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "model/defaults.h"
#include "palette_fixtures.h"
#include "palettes/palette_commands.h"
#include "support/hostile_folder.h"
#include "support/other_account.h"
#include "support/recording_screen.h"

namespace dialset {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::EndsWithin;
using test::FilledGreenArea;
using test::kFilledLine;

constexpr auto kLimit = 10s;  // a hang would last for ever
using test::BytesOf;

// The folder, the victim file and kVictimBytes come from the base class. One screen serves all the
// cases of a test's loop, so each pass has to reset what it reads from it.
class HostilePaletteTest : public test::HostileFolderTest {
 protected:
  HostilePaletteTest() : HostileFolderTest("dialset_hostile_palette") {}

  test::RecordingScreen screen_;
};

struct Hostile {
  const char* name;
  bool fifo;  // else a link to the victim
  // Words the refusal must contain. For a link the text stops after "a link to ", so the target's
  // path is not pinned.
  const char* described;
};
const Hostile kHostile[] = {{"a FIFO", true, "a FIFO"},
                            {"a link to a file outside", false, "a link to "}};

// The name must be free first, as mkfifo and create_symlink both fail on an existing one.
// remove_all deletes a link itself and not its target, so clearing the way leaves the victim
// alone. An ASSERT in here leaves just this function, not the calling test.
void Place(const Hostile& c, const fs::path& at, const fs::path& victim) {
  fs::remove_all(at);
  if (c.fifo)
    ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0);
  else
    fs::create_symlink(victim, at);
}

TEST_F(HostilePaletteTest, StoreRefusesALinkOrFifoAtThePalettesNameWithItsMessage) {
  for (const Hostile& c : kHostile) {
    SCOPED_TRACE(c.name);
    Place(c, folder_ / "palette_4", victim_);
    // Without this the second case would count the first case's messages too and miss the size of
    // 2.
    screen_.events.clear();
    screen_.green = FilledGreenArea();
    screen_.storePaletteIndex = 4;
    // Opening a FIFO that has no peer can block, so the call runs under a time limit and a hang
    // becomes a failure.
    ASSERT_TRUE(EndsWithin(kLimit, [&] { StoreInPalette(screen_, folder_); }));

    const auto messages = screen_.Messages();
    ASSERT_EQ(messages.size(), 2u);
    const std::string refused =
        "message:Store in Palette  |  The Information has NOT been STORED in  Palette Nr   4  "
        "!   \n  palette_4 :  it is ";
    EXPECT_EQ(messages[1].substr(0, refused.size()), refused);
    EXPECT_NE(messages[1].find(c.described), std::string::npos) << messages[1];
    // Left as it stood; nothing written through it.
    EXPECT_EQ(BytesOf(victim_), kVictimBytes);
    // symlink_status looks at the name itself; status would follow the link and report the
    // victim's type.
    EXPECT_NE(fs::symlink_status(folder_ / "palette_4").type(), fs::file_type::regular);
  }
}

TEST_F(HostilePaletteTest, ReadRefusesALinkOrFifoAtThePalettesNameWithItsMessage) {
  for (const Hostile& c : kHostile) {
    SCOPED_TRACE(c.name);
    Place(c, folder_ / "palette_6", victim_);
    // A link to a well-formed palette is not followed either.
    std::ofstream(victim_, std::ios::binary) << kFilledLine;
    screen_.events.clear();
    // The defaults differ from what kFilledLine holds, so a palette read through the link would
    // show up as a changed green area.
    screen_.green = GreenAreaDefaults({2019, 5, 6});
    const UnitConfiguration before = screen_.green;
    screen_.readPaletteIndex = 6;
    ASSERT_TRUE(EndsWithin(kLimit, [&] { ReadFromPalette(screen_, folder_); }));

    EXPECT_EQ(screen_.green, before);
    const auto messages = screen_.Messages();
    ASSERT_EQ(messages.size(), 2u);
    const std::string refused =
        "message:Read Palette|  Palette Nr   6  could NOT be READ  !   \n  palette_6 :  it is ";
    EXPECT_EQ(messages[1].substr(0, refused.size()), refused);
    EXPECT_NE(messages[1].find(c.described), std::string::npos) << messages[1];
  }
}

TEST_F(HostilePaletteTest, AStoredPaletteIsAPlainFileWithTheUmasksRights) {
  // The umask belongs to the whole process, so it is put back before the first ASSERT can leave
  // the test. With 077 masked out, the owner's read and write bits remain: 0666 & ~077 = 0600.
  const mode_t before = ::umask(077);
  const auto failure = WritePaletteFile(folder_, 2, kFilledLine);
  ::umask(before);
  ASSERT_EQ(failure, std::nullopt);
  struct stat info {};
  ASSERT_EQ(::lstat((folder_ / "palette_2").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(BytesOf(folder_ / "palette_2"), kFilledLine);
}

TEST_F(HostilePaletteTest, APaletteLongerThanItsFieldsCanBeIsNotReadWhole) {
  const std::size_t longest = LongestPaletteFile();
  // Every palette the store writes fits, with room to spare.
  EXPECT_GE(longest, std::string(kFilledLine).size() * 2);
  // Commas alone make no valid palette, yet the state is Read: this step judges the size, not the
  // fields. Exactly the longest size passes and one byte more is TooLarge. Each temporary stream
  // closes at the end of its statement, so the bytes are on disk before the read.
  std::ofstream(folder_ / "palette_1", std::ios::binary) << std::string(longest, ',');
  EXPECT_EQ(ReadPaletteFile(folder_, 1).state, PaletteFileState::Read);
  std::ofstream(folder_ / "palette_1", std::ios::binary) << std::string(longest + 1, ',');
  EXPECT_EQ(ReadPaletteFile(folder_, 1).state, PaletteFileState::TooLarge);
}

}  // namespace
}  // namespace dialset
