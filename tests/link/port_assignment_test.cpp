/*
 * Runs AssignPort and SuggestedCom on real symbolic links in a temporary folder, a new one for
 * each test. The Assign helper gives a scripted yes or no in the user's place and keeps each
 * question, so a test can check the outcome and also whether anything was asked. LinkText and
 * Entries then read the folder back; they look at the entries themselves and not at what they lead
 * to, so no serial device has to exist. Two tests call AssignPort directly to pass one more
 * callback, which changes the folder just before the new link is swapped in.
 */
#include "link/port_assignment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/made_up_ports.h"

namespace dialset {
namespace {

namespace fs = std::filesystem;

// A link to this port holds its plain device path, /dev/ttyACM0, as the first test checks.
const SystemPort& kWithoutStableName = test::kAcm;
using test::kFtdi;

// The recorded questions are not cleared between calls to Assign, so counts of them in a test are
// running totals.
class PortAssignmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the real name over the X's in place, so the pattern has to be a writable
    // string and is read back as the folder afterwards.
    std::string pattern = (fs::temp_directory_path() / "dialset-assign-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Assigns with the user answering `answer` to every question, which is recorded.
  Assignment Assign(int com, const SystemPort& port, bool answer = true,
                    PortNaming naming = PortNaming::Links) {
    return AssignPort(
        folder_, com, port,
        [&](const std::string& question) {
          // Kept before the answer is given, so a question answered with no is counted too.
          questions_.push_back(question);
          return answer;
        },
        naming);
  }

  std::string LinkText(const std::string& name) const {
    // Gives the text stored in the link without following it, so a target that is missing on this
    // machine does no harm. An entry that is not a link makes it throw.
    return fs::read_symlink(folder_ / name).string();
  }

  std::vector<fs::path> Entries() const {
    std::vector<fs::path> entries;
    // The iterator's order is unspecified, so tests compare the whole list only where one entry is
    // expected, and otherwise its size.
    for (const auto& entry : fs::directory_iterator(folder_)) entries.push_back(entry.path());
    return entries;
  }

  fs::path folder_;
  std::vector<std::string> questions_;
};

TEST_F(PortAssignmentTest, COMnLeadsToTheStableNameWhereThereIsOne) {
  const Assignment done = Assign(3, kFtdi);
  EXPECT_TRUE(done.done);
  EXPECT_EQ(done.com, 3);
  EXPECT_EQ(LinkText("COM3"), kFtdi.stableName);
  EXPECT_NE(done.text.find("COM3 now leads to " + kFtdi.stableName), std::string::npos)
      << done.text;
  EXPECT_TRUE(questions_.empty()) << "nothing was there to replace";

  EXPECT_TRUE(Assign(4, kWithoutStableName).done);
  EXPECT_EQ(LinkText("COM4"), "/dev/ttyACM0");
  // COM3 and COM4 are the two.
  EXPECT_EQ(Entries().size(), 2u) << "no temporary entry is left behind";
}

TEST_F(PortAssignmentTest, AnExistingLinkIsReplacedOnlyAfterYes) {
  // The link may dangle: what counts is that an entry COM3 exists, not that its target does.
  fs::create_symlink("/dev/ttyUSB7", folder_ / "COM3");

  const Assignment refused = Assign(3, kFtdi, false);
  EXPECT_FALSE(refused.done);
  EXPECT_EQ(LinkText("COM3"), "/dev/ttyUSB7");
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_NE(questions_[0].find("COM3 leads to /dev/ttyUSB7 now"), std::string::npos);
  EXPECT_NE(questions_[0].find(kFtdi.stableName), std::string::npos);
  EXPECT_NE(refused.text.find("left as it was"), std::string::npos) << refused.text;

  const Assignment replaced = Assign(3, kFtdi, true);
  EXPECT_TRUE(replaced.done);
  EXPECT_EQ(LinkText("COM3"), kFtdi.stableName);
  // One question from the refused call and one from this one.
  EXPECT_EQ(questions_.size(), 2u);
  EXPECT_EQ(Entries(), std::vector<fs::path>{folder_ / "COM3"});

  // Already leading there: nothing to ask.
  EXPECT_TRUE(Assign(3, kFtdi, false).done);
  // The answer was set to no, so being done with the count still at 2 shows that no question was
  // put.
  EXPECT_EQ(questions_.size(), 2u);
}

TEST_F(PortAssignmentTest, ReplacingALinkNeverTouchesWhatItLeadsTo) {
  std::ofstream(folder_ / "notes.txt") << "keep me";
  // COM2 leads to an ordinary file, so a write or a removal that followed the link would show up
  // in the file's text.
  fs::create_symlink(folder_ / "notes.txt", folder_ / "COM2");
  EXPECT_TRUE(Assign(2, kFtdi).done);
  EXPECT_EQ(LinkText("COM2"), kFtdi.stableName);
  std::ifstream in(folder_ / "notes.txt");
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), "keep me");
}

TEST_F(PortAssignmentTest, AnEntryThatIsNotALinkIsNeverReplaced) {
  std::ofstream(folder_ / "COM3") << "the user's own file";
  fs::create_directory(folder_ / "COM4");
  // A regular file and a folder get the same refusal, in the same words.
  for (int com : {3, 4}) {
    const Assignment refused = Assign(com, kFtdi);
    EXPECT_FALSE(refused.done);
    EXPECT_NE(refused.text.find("is a file, not a link: DialSet never replaces it"),
              std::string::npos)
        << refused.text;
  }
  EXPECT_TRUE(questions_.empty()) << "nothing to ask: the answer could not change it";
  // symlink_status does not follow links, so a link put in the file's place would fail here even
  // if it led to a regular file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder_ / "COM3")));
  std::ifstream in(folder_ / "COM3");
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), "the user's own file");
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder_ / "COM4")));
}

// A file that takes COMn's name between the look and the link's swap, as
// another program could place one: it keeps its bytes, and COMn is refused.
TEST_F(PortAssignmentTest, AFileThatAppearsBeforeTheSwapIsNeverReplaced) {
  struct Case {
    const char* name;
    bool linkBefore;  // COMn is a link at the look (Replace), else nothing (Create)
  };
  for (const Case& c : {Case{"over a link", true}, Case{"where nothing was", false}}) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for both cases, so the second one has to clear away what the first left.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    if (c.linkBefore) fs::create_symlink("/dev/ttyS9", folder_ / "COM4");
    const Assignment done = AssignPort(
        folder_, 4, kFtdi, [](const std::string&) { return true; }, PortNaming::Links,
        [&] {
          // Removing a name that is not there is no error, so the same callback serves the case
          // with a link and the case with nothing.
          fs::remove(folder_ / "COM4");
          std::ofstream(folder_ / "COM4", std::ios::binary) << "the user's own file";
        });
    EXPECT_FALSE(done.done);
    EXPECT_NE(done.text.find("COM4 in the working folder is a file, not a link"), std::string::npos)
        << done.text;
    EXPECT_EQ(fs::symlink_status(folder_ / "COM4").type(), fs::file_type::regular);
    std::ifstream in(folder_ / "COM4", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "the user's own file");
    // A link prepared under another name for the swap would show up here as a second entry.
    EXPECT_EQ(Entries(), std::vector<fs::path>{folder_ / "COM4"}) << "nothing left beside it";
  }
}

TEST_F(PortAssignmentTest, ALinkThatChangesBeforeTheSwapIsReplacedAsAsked) {
  fs::create_symlink("/dev/ttyS9", folder_ / "COM5");
  const Assignment done = AssignPort(
      folder_, 5, kFtdi, [](const std::string&) { return true; }, PortNaming::Links,
      [&] {
        // The yes was given while COM5 led to /dev/ttyS9, and at the swap it leads to /dev/ttyS8.
        // It is still a link, so the assignment goes through, unlike with a file in its place.
        fs::remove(folder_ / "COM5");
        fs::create_symlink("/dev/ttyS8", folder_ / "COM5");
      });
  EXPECT_TRUE(done.done) << done.text;
  EXPECT_EQ(LinkText("COM5"), kFtdi.stableName);
  EXPECT_EQ(Entries(), std::vector<fs::path>{folder_ / "COM5"});
}

TEST_F(PortAssignmentTest, WindowsNamingLeavesTheFolderUntouched) {
  fs::create_symlink("/dev/ttyUSB7", folder_ / "COM3");
  const SystemPort com3{"COM3", "", "USB Serial Port", "FTDI", "A1", 0x0403, 0x6001};
  const Assignment chosen = Assign(3, com3, true, PortNaming::Windows);
  EXPECT_TRUE(chosen.done);
  EXPECT_EQ(chosen.com, 3);
  // Whatever COMn was asked for, the port is chosen by its own name.
  const SystemPort com7{"COM7", "", "USB Serial Port", "FTDI", "A2", 0x0403, 0x6001};
  const Assignment own = Assign(2, com7, true, PortNaming::Windows);
  EXPECT_TRUE(own.done);
  EXPECT_EQ(own.com, 7);
  // 30 is past the last COMn, 24, so the port cannot be chosen even though COM2 was asked for.
  const SystemPort com30{"COM30", "", "", "", "", std::nullopt, std::nullopt};
  const Assignment beyond = Assign(2, com30, true, PortNaming::Windows);
  EXPECT_FALSE(beyond.done);
  EXPECT_NE(beyond.text.find("COM1 to COM24"), std::string::npos) << beyond.text;

  // The link made at the start is still the only entry and keeps its old target, though COM3
  // itself was chosen above.
  EXPECT_EQ(Entries(), std::vector<fs::path>{folder_ / "COM3"});
  EXPECT_EQ(LinkText("COM3"), "/dev/ttyUSB7");
  EXPECT_TRUE(questions_.empty());
}

TEST_F(PortAssignmentTest, AFolderThatTakesNoLinkSaysSo) {
  folder_ /= "missing";
  const Assignment failed = Assign(5, kFtdi);
  EXPECT_FALSE(failed.done);
  // A find from the back limited to position 0 matches only at the start of the text; the reason
  // that follows is left open.
  EXPECT_EQ(failed.text.rfind("Could not make the link COM5: ", 0), 0u) << failed.text;
  // Back to the folder that SetUp made, or TearDown would remove only the missing one and leave
  // the real one behind.
  folder_ = folder_.parent_path();
}

TEST_F(PortAssignmentTest, TheSuggestedCOMnIsOneThatReachesThePortOrAFreeOne) {
  const std::vector<SystemPort> ports{kFtdi, kWithoutStableName};
  // Takes every name but COM6, with links that lead to neither port in the list.
  for (int com = 1; com <= kLastCom; ++com)
    if (com != 6) fs::create_symlink("/dev/ttyUSB9", folder_ / ComName(com));
  EXPECT_EQ(SuggestedCom(folder_, kFtdi, ports, PortNaming::Links), 6) << "the only name left";
  fs::create_symlink("/dev/ttyUSB9", folder_ / "COM6");
  EXPECT_EQ(SuggestedCom(folder_, kFtdi, ports, PortNaming::Links), 1) << "none left";
  fs::remove(folder_ / "COM11");
  // COM11 now leads to the port itself and wins over the fallback to 1.
  fs::create_symlink(kFtdi.stableName, folder_ / "COM11");
  EXPECT_EQ(SuggestedCom(folder_, kFtdi, ports, PortNaming::Links), 11) << "it has one already";

  const SystemPort com9{"COM9", "", "", "", "", std::nullopt, std::nullopt};
  const SystemPort com30{"COM30", "", "", "", "", std::nullopt, std::nullopt};
  EXPECT_EQ(SuggestedCom(folder_, com9, {com9, com30}, PortNaming::Windows), 9);
  // COM30 is out of range and cannot be suggested, so the answer falls back to 1, while COM9 above
  // gives its own number.
  EXPECT_EQ(SuggestedCom(folder_, com30, {com9, com30}, PortNaming::Windows), 1);
}

}  // namespace
}  // namespace dialset
