/*
 * Runs StoreInPalette and ReadFromPalette on a temporary folder and a RecordingScreen, which
 * supplies the chosen palette, the Green Area and the answers, and records the messages. A store
 * refuses a missing choice or a value it cannot keep before it asks; once confirmed, it writes the
 * file and reports the result. A read asks first and checks the whole file before anything reaches
 * the Green Area, then stays silent on success. Prompts are compared literally, so their odd
 * blanks count.
 */
#include "palettes/palette_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "model/defaults.h"
#include "model/field_table.h"
#include "model/value_gate.h"
#include "palette_fixtures.h"
#include "palettes/palette_record.h"
#include "support/full_disk.h"
#include "support/gate_cases.h"
#include "support/recording_screen.h"

namespace dialset {
namespace {

namespace fs = std::filesystem;
using test::FilledGreenArea;
using test::kDefaultsLine;
using test::kFilledLine;

// The two blanks at the end belong to the title and are compared with the rest.
constexpr const char* kStoreTitle = "Store in Palette  ";
constexpr const char* kReadTitle = "Read Palette";

// Message and Ask spell an event as the recording screen notes it. The prefix tells a plain
// message from a question, so a test also sees when one was shown in place of the other.
std::string Message(const std::string& title, const std::string& prompt) {
  return "message:" + title + "|" + prompt;
}
std::string Ask(const std::string& title, const std::string& prompt) {
  return "ask:" + title + "|" + prompt;
}

class PaletteCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // The names of parameterized tests hold a slash, which the path below would take for a
    // subfolder.
    for (char& c : name)
      if (c == '/') c = '_';
    folder_ =
        fs::temp_directory_path() / ("dialset_palettes_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // A test takes the write permission off this folder. Without giving it back, the files inside
    // could not be removed.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }

  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  // Reads in binary, so line ends are compared byte for byte. A missing file gives an empty text
  // and no error.
  std::string Bytes(const std::string& name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> FilesInFolder() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared.
    // Each entry is listed, which also brings a leftover temporary file to light.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The index is also the palette's number: Store(3) writes "palette_3". Read works the same way.
  void Store(int index) {
    screen_.storePaletteIndex = index;
    StoreInPalette(screen_, folder_);
  }
  void Read(int index) {
    screen_.readPaletteIndex = index;
    ReadFromPalette(screen_, folder_);
  }

  fs::path folder_;
  test::RecordingScreen screen_;
};

TEST_F(PaletteCommandsTest, NoPaletteChosenAsksForOne) {
  const UnitConfiguration before = screen_.green;
  // Both 0 and a negative index count as no choice. They end in the message alone, with no
  // question and no file.
  for (int index : {0, -1}) {
    screen_.events.clear();
    Store(index);
    Read(index);
    EXPECT_EQ(screen_.Messages(),
              (std::vector<std::string>{Message(kStoreTitle, "  Select Palette  Nr .  !  "),
                                        Message(kReadTitle, "  Select Palette  Nr .  !  ")}))
        << "index " << index;
  }
  EXPECT_TRUE(FilesInFolder().empty());
  EXPECT_EQ(screen_.green, before);
}

TEST_F(PaletteCommandsTest, AnsweringNoWritesAndChangesNothing) {
  // The only answer prepared is No. Tests that prepare none go on as if the question had been
  // confirmed.
  screen_.answers = {false};
  Store(4);
  EXPECT_EQ(screen_.Messages(), std::vector<std::string>{Ask(
                                    kStoreTitle, "          STORE  in  PALETTE    Nr.  4  ?   ")});
  EXPECT_TRUE(FilesInFolder().empty());

  // A good palette has to be there: with no file, the Green Area would stay the same even if the
  // answer were ignored.
  Put("palette_4", kFilledLine);
  const UnitConfiguration before = screen_.green;
  screen_.events.clear();
  screen_.answers = {false};
  Read(4);
  EXPECT_EQ(screen_.Messages(), std::vector<std::string>{Ask(
                                    kReadTitle, "          Read  from  PALETTE    Nr.  4  ?   ")});
  EXPECT_EQ(screen_.green, before);
}

TEST_F(PaletteCommandsTest, StoreWritesTheGreenAreaAndSaysSo) {
  Store(3);  // the recording screen starts at the defaults of 17 May 2007
  EXPECT_EQ(Bytes("palette_3"), kDefaultsLine);
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"palette_3"});
  EXPECT_EQ(screen_.Messages(),
            (std::vector<std::string>{
                Ask(kStoreTitle, "          STORE  in  PALETTE    Nr.  3  ?   "),
                Message(kStoreTitle, "  The Information has been STORED in  Palette Nr   3")}));
}

TEST_F(PaletteCommandsTest, QuestionsCarryTheNumberAfterOneBlank) {
  struct Case {
    int number;
    std::string store, stored, read;
  };
  // A number of two digits follows the same blanks as one of a single digit, so the rest of the
  // prompt moves right by one.
  const Case cases[] = {
      {5, "          STORE  in  PALETTE    Nr.  5  ?   ",
       "  The Information has been STORED in  Palette Nr   5",
       "          Read  from  PALETTE    Nr.  5  ?   "},
      {10, "          STORE  in  PALETTE    Nr.  10  ?   ",
       "  The Information has been STORED in  Palette Nr   10",
       "          Read  from  PALETTE    Nr.  10  ?   "},
      {12, "          STORE  in  PALETTE    Nr.  12  ?   ",
       "  The Information has been STORED in  Palette Nr   12",
       "          Read  from  PALETTE    Nr.  12  ?   "},
  };
  for (const auto& c : cases) {
    screen_.events.clear();
    Store(c.number);
    Read(c.number);
    EXPECT_EQ(screen_.Messages(),
              (std::vector<std::string>{Ask(kStoreTitle, c.store), Message(kStoreTitle, c.stored),
                                        Ask(kReadTitle, c.read)}));
    EXPECT_TRUE(fs::exists(folder_ / ("palette_" + std::to_string(c.number))));
  }
}

TEST_F(PaletteCommandsTest, StoreTakesTheValuesAsTheyAreOnceConfirmed) {
  // The Code Blue light blinks on while the question is open.
  screen_.onMessage = [this](const std::string&, const std::string&) {
    screen_.green.Source(CallSource::CodeBlue).Light = "B";
    screen_.green.Source(CallSource::CodeBlue).LightColour = Rgb(0, 0, 128);
  };
  Store(8);
  // The record keeps the letter and the colour side by side. Rgb puts blue in the highest of its
  // three bytes, so Rgb(0, 0, 128) is 128 * 65536 = 8388608. Finding it shows that the values are
  // taken after the answer and not before the question.
  EXPECT_NE(Bytes("palette_8").find(R"(".1","Y","Y","N","B","8388608",)"), std::string::npos)
      << Bytes("palette_8");
}

TEST_F(PaletteCommandsTest, StoreReplacesAnExistingPaletteWithoutAFurtherQuestion) {
  // This text is no palette record, so the test also shows that a store does not depend on what
  // the old file holds.
  Put("palette_6", "an older palette\r\n");
  screen_.green = FilledGreenArea();
  Store(6);
  EXPECT_EQ(Bytes("palette_6"), kFilledLine);
  EXPECT_EQ(screen_.Messages().size(), 2u);  // the question and the confirmation
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"palette_6"});
}

TEST_F(PaletteCommandsTest, StoreThenReadRestoresEveryGreenValueButTheDate) {
  const UnitConfiguration filled = FilledGreenArea();
  screen_.green = filled;
  const UnitConfiguration yellow = screen_.yellow;
  Store(2);
  EXPECT_EQ(screen_.green, filled);

  // A different date and default values make it visible what the read brings back and what it
  // leaves alone.
  screen_.green = GreenAreaDefaults({2019, 2, 3});
  screen_.events.clear();
  Read(2);

  UnitConfiguration expected = filled;
  // The date stays as the screen had it before the read: 2019 is index 17, then February and the
  // third.
  expected.YearIndex = 17;
  expected.MonthIndex = 2;
  expected.DateIndex = 3;
  EXPECT_EQ(screen_.green, expected);
  // The Code Blue light shows the colour it had when stored, not its letter's.
  EXPECT_EQ(screen_.green.Source(CallSource::CodeBlue).LightColour, Rgb(0, 0, 128));
  EXPECT_EQ(screen_.green.FacilityName, "St.Mary's,Ward-7");
  EXPECT_EQ(screen_.yellow, yellow);
  // No message confirms a read.
  EXPECT_EQ(screen_.Messages(), std::vector<std::string>{Ask(
                                    kReadTitle, "          Read  from  PALETTE    Nr.  2  ?   ")});
}

TEST_F(PaletteCommandsTest, ReadRefusesATextLongerThanItsWidthRatherThanCuttingIt) {
  // No window writes a value longer than its field: such a file was made
  // elsewhere, and a cut would store a number that nobody typed.
  std::string line = kDefaultsLine;
  const std::string longNumber = "123456789012345678901234567890";
  // The defaults line starts with an empty quoted field, two characters long. They are replaced by
  // 30 quoted digits, six more than the field takes.
  line.replace(0, 2, '"' + longNumber + '"');  // CallButt PhNr1
  Put("palette_9", line);
  const UnitConfiguration before = screen_.green;
  Read(9);
  EXPECT_EQ(screen_.green, before);
  EXPECT_EQ(screen_.Messages().back(),
            Message(kReadTitle,
                    "  WRONG Palette FORMAT !   Try first to STORE into PALETTE  #   9"
                    "  !   "));
  // The message on screen keeps its general wording; the exact reason goes into details, one entry
  // for each refused read.
  ASSERT_EQ(screen_.details.size(), 1u);
  EXPECT_EQ(screen_.details[0],
            "\"CallButt -- PhNr1\" holds 30 characters; the field takes at most 24");
}

TEST_F(PaletteCommandsTest, ReadRefusesEveryValueThatTypingCouldNotGiveItsField) {
  const UnitConfiguration before = screen_.green;
  for (const test::GateCase& c : test::GateCases()) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.because);
    UnitConfiguration values = FilledGreenArea();
    TextOf(values, c.field) = c.value;
    // FormatPaletteRecord writes the value without checking it. Going through Store would fail, as
    // it refuses such values before it writes.
    Put("palette_4", FormatPaletteRecord(values));
    screen_.events.clear();
    screen_.details.clear();
    Read(4);
    EXPECT_EQ(screen_.green, before) << "nothing of the file reaches the Green Area";
    EXPECT_EQ(screen_.Messages().back(),
              Message(kReadTitle,
                      "  WRONG Palette FORMAT !   Try first to STORE into PALETTE  "
                      "#   4  !   "));
    ASSERT_EQ(screen_.details.size(), 1u);
    EXPECT_NE(screen_.details[0].find("\"" + FieldNameInMessages(c.field) + "\""),
              std::string::npos)
        << screen_.details[0];
    EXPECT_NE(screen_.details[0].find(c.because), std::string::npos) << screen_.details[0];
  }
}

struct ReadFailure {
  const char* name;
  // What the folder holds as "palette_7": nothing, a file, or a folder.
  enum { Nothing, File, Folder } kind;
  // Put into the folder only when kind is File.
  std::string bytes;
  std::string prompt;  // the expected message; a trailing '*' matches any rest
};

// Gives the quoted field "1" count times with commas between and no line end: two fields give
// "1","1".
std::string NumberedFields(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += std::string(i > 1 ? "," : "") + "\"1\"";
  return out;
}

TEST_F(PaletteCommandsTest, ReadFailuresLeaveTheGreenAreaAsItWas) {
  const std::string wrongFormat =
      "  WRONG Palette FORMAT !   Try first to STORE into PALETTE  #   7  !   ";
  std::string badColour = kDefaultsLine;
  // If the number were not in the line, find would return npos and replace would throw, so the
  // case cannot pass unnoticed on an unchanged line.
  badColour.replace(badColour.find("12648384"), 8, "green");  // field 8
  // The oversized file starts with a good record and adds 2097152 blanks, so it has to be refused
  // for its size or for what follows the record. A folder in the file's place is a read error and
  // gets another message than a wrong format.
  const ReadFailure cases[] = {
      {"never stored", ReadFailure::Nothing, "",
       "  This Palette Number    DOESN'T  YET  EXIST  !!  "},
      {"an empty file", ReadFailure::File, "", wrongFormat},
      {"87 fields", ReadFailure::File, NumberedFields(87) + "\r\n", wrongFormat},
      {"a colour that is no number", ReadFailure::File, badColour, wrongFormat},
      {"a file far too large to be a palette", ReadFailure::File,
       kDefaultsLine + std::string(2 << 20, ' '), wrongFormat},
      {"a folder in the palette's place", ReadFailure::Folder, "",
       "  Palette Nr   7  could NOT be READ  !   \n  palette_7 :  *"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the file or folder of the case before. remove_all accepts a missing path, so the
    // first round works too.
    fs::remove_all(folder_ / "palette_7");
    if (c.kind == ReadFailure::File) Put("palette_7", c.bytes);
    if (c.kind == ReadFailure::Folder) fs::create_directory(folder_ / "palette_7");
    screen_.green = FilledGreenArea();
    screen_.events.clear();

    Read(7);

    EXPECT_EQ(screen_.green, FilledGreenArea());
    const auto messages = screen_.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], Ask(kReadTitle, "          Read  from  PALETTE    Nr.  7  ?   "));
    const std::string expected = Message(kReadTitle, c.prompt);
    if (expected.back() == '*') {
      // Compares everything before the '*'; the text after it comes from the system and may differ
      // between machines.
      EXPECT_EQ(messages[1].substr(0, expected.size() - 1),
                expected.substr(0, expected.size() - 1));
      EXPECT_GT(messages[1].size(), expected.size());  // the reason is given
    } else {
      EXPECT_EQ(messages[1], expected);
    }
  }
}

TEST_F(PaletteCommandsTest, AfterAWrongFormatThePaletteCanBeStoredAndRead) {
  // 87 fields are too few for a record, so the first read fails. The store that follows has to
  // replace the file without tripping over it.
  Put("palette_7", NumberedFields(87));
  Read(7);
  screen_.green = FilledGreenArea();
  Store(7);
  screen_.green = GreenAreaDefaults({2007, 5, 17});
  Read(7);
  UnitConfiguration expected = FilledGreenArea();
  // The indexes of 17 May 2007, the date on the screen before the second read.
  expected.YearIndex = 5;
  expected.MonthIndex = 5;
  expected.DateIndex = 17;
  EXPECT_EQ(screen_.green, expected);
}

TEST_F(PaletteCommandsTest, ValuesThePaletteCannotKeepAreRefusedBeforeTheQuestion) {
  struct Case {
    FieldId field;
    std::string text;
    std::string prompt;
  };
  // Each text breaks a different rule. Priorities end at 6, so "7" is reported by its code 0x37,
  // and FlashDelay takes four characters, so "12345" is refused for its length.
  const Case cases[] = {
      {UnitField(UnitMember::FacilityName), "Ward\"7",
       "  A Palette cannot keep a double quote ( \" ) :   remove it from  FacilityName  !   "
       "Nothing has been STORED.  "},
      {SourceField(CallSource::BedButt, SourceMember::PhNr2), "12\n34",
       "  A Palette cannot keep a line break :   remove it from  BedButt -- PhNr2  !   "
       "Nothing has been STORED.  "},
      // What Copy & Paste can bring from a unit that holds what typing
      // cannot give: READ from Palette would refuse it.
      {UnitField(UnitMember::FacilityName), "St\x1B]0;x\x07",
       "  A Palette cannot keep the character 0x1B :   remove it from  FacilityName  !   "
       "Nothing has been STORED.  "},
      {SourceField(CallSource::Pendant, SourceMember::Prio), "7",
       "  A Palette cannot keep the character 0x37 :   remove it from  Pendant -- Prio  !   "
       "Nothing has been STORED.  "},
      {UnitField(UnitMember::FlashDelay), "12345",
       "  A Palette cannot keep a text of 5 characters :   remove it from  FlashDelay  !   "
       "Nothing has been STORED.  "},
  };
  for (const auto& c : cases) {
    screen_.green = FilledGreenArea();
    TextOf(screen_.green, c.field) = c.text;
    screen_.events.clear();
    Store(1);
    // Exactly one message and no question: the user is not asked to confirm a store that cannot
    // succeed.
    EXPECT_EQ(screen_.Messages(), std::vector<std::string>{Message(kStoreTitle, c.prompt)});
    EXPECT_TRUE(FilesInFolder().empty());
  }
}

// Makes every write into a folder fail for as long as it lives, in one of two
// ways: the folder refuses new files (the palette file itself stays
// writable, so only writing in place could succeed), or the process may
// write no more than a few bytes into any file, so a write breaks off midway.
class FailingWrites {
 public:
  enum Way { ReadOnlyFolder, FileSizeLimit };

  FailingWrites(Way way, const fs::path& folder) : way_(way), folder_(folder) {
    if (way_ == ReadOnlyFolder) {
      // palette_3 has to exist before this object is made, or permissions throws. It is opened to
      // everyone because the store may run as another user, and a write in place must not fail for
      // want of rights.
      fs::permissions(folder_ / "palette_3", fs::perms::all, fs::perm_options::add);
      fs::permissions(folder_,
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
      // Root writes anywhere: act as "nobody" meanwhile.
      if (geteuid() == 0) switched_ = seteuid(kNobody) == 0;
      // Permission bits do not stop root. If the switch failed, the object reports that it has no
      // effect and the test can skip.
      effective_ = geteuid() != 0;
    } else {
      // The limit lasts as long as fullDisk_ lives, so it ends with this object.
      effective_ = fullDisk_.emplace().effective();
    }
  }
  ~FailingWrites() {
    if (way_ == ReadOnlyFolder) {
      // Root has to be regained first, since the other user may not change the folder's
      // permissions.
      if (switched_) (void)seteuid(0);
      fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
    }
  }
  bool effective() const { return effective_; }

 private:
  static constexpr uid_t kNobody = 65534;
  Way way_;
  fs::path folder_;
  bool switched_ = false;
  bool effective_ = false;
  std::optional<test::FullDisk> fullDisk_;
};

TEST_F(PaletteCommandsTest, AFailedStoreKeepsTheOldPaletteAndSaysSo) {
  for (auto way : {FailingWrites::ReadOnlyFolder, FailingWrites::FileSizeLimit}) {
    SCOPED_TRACE(way == FailingWrites::ReadOnlyFolder ? "read-only folder" : "file size limit");
    // The first round ends with the filled palette in this file, so the old content is put back
    // before the second way of failing is tried.
    Put("palette_3", kDefaultsLine);
    screen_.green = FilledGreenArea();
    screen_.events.clear();
    {
      // The inner block ends the failure before the checks below read the folder and store again.
      FailingWrites failing(way, folder_);
      // A skip leaves the whole test, so the ways that follow are not tried either. The destructor
      // still runs and restores the folder.
      if (!failing.effective()) GTEST_SKIP() << "cannot make writes fail for this process";
      Store(3);
    }
    // Under the size limit a write breaks off midway, so writing straight into palette_3 would
    // leave a damaged file here.
    EXPECT_EQ(Bytes("palette_3"), kDefaultsLine);
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"palette_3"});  // no temporary left
    const auto messages = screen_.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], Ask(kStoreTitle, "          STORE  in  PALETTE    Nr.  3  ?   "));
    const std::string failure =
        Message(kStoreTitle,
                "  The Information has NOT been STORED in  Palette Nr   3  !   \n  palette_3 :  ");
    EXPECT_EQ(messages[1].substr(0, failure.size()), failure);
    EXPECT_GT(messages[1].size(), failure.size() + 2);  // the reason follows

    // Once writes work again, the next store works as usual.
    screen_.events.clear();
    Store(3);
    EXPECT_EQ(Bytes("palette_3"), kFilledLine);
  }
}

}  // namespace
}  // namespace dialset
