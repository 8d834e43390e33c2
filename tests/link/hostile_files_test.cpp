// Files that another program or account could have placed where DialSet
// reads or writes: "CommPort", its temporary name and the serial lock files.
// Each look ends at once with a clear answer, nothing is followed through a
// link, and nothing outside the working folder changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "link/lock_files.h"
#include "link/port_file.h"
#include "model/plain_file.h"
#include "support/hostile_folder.h"
#include "support/other_account.h"

namespace dialset {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::AsOtherAccount;
using test::EndsWithin;

// Long enough for a loaded machine; a hang would last for ever.
constexpr auto kLimit = 10s;
using test::BytesOf;

class HostileFilesTest : public test::HostileFolderTest {
 protected:
  HostileFilesTest() : HostileFolderTest("dialset_hostile") {}
};

// What can stand at a name, made in the working folder.
enum class Entry { Fifo, LinkToZero, LinkToVictim, Folder };

struct EntryCase {
  const char* name;
  Entry entry;
  const char* described;  // what the reason names
};

const EntryCase kEntries[] = {
    {"a FIFO", Entry::Fifo, "a FIFO"},
    {"a link to /dev/zero", Entry::LinkToZero, "a link to /dev/zero"},
    {"a link to a file outside", Entry::LinkToVictim, "a link to "},
    {"a folder", Entry::Folder, "a folder"},
};

void Make(Entry entry, const fs::path& at, const fs::path& victim) {
  switch (entry) {
    case Entry::Fifo:
      ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0);
      break;
    case Entry::LinkToZero:
      fs::create_symlink("/dev/zero", at);
      break;
    case Entry::LinkToVictim:
      fs::create_symlink(victim, at);
      break;
    case Entry::Folder:
      fs::create_directory(at);
      break;
  }
}

TEST_F(HostileFilesTest, APlainFileReadTakesRegularFilesOnlyAndABoundedAmount) {
  for (const EntryCase& c : kEntries) {
    SCOPED_TRACE(c.name);
    const fs::path at = folder_ / "entry";
    fs::remove_all(at);
    Make(c.entry, at, victim_);
    PlainFileRead read;
    ASSERT_TRUE(EndsWithin(kLimit, [&] { read = ReadPlainFile(at, 256); }));
    EXPECT_EQ(read.state, PlainFileState::NotAFile);
    EXPECT_NE(read.reason.find(c.described), std::string::npos) << read.reason;
  }
  std::ofstream(folder_ / "small", std::ios::binary) << "12\r\n";
  EXPECT_EQ(ReadPlainFile(folder_ / "small", 4).state, PlainFileState::Read);
  EXPECT_EQ(ReadPlainFile(folder_ / "small", 4).bytes, "12\r\n");
  EXPECT_EQ(ReadPlainFile(folder_ / "small", 3).state, PlainFileState::TooLarge);
  EXPECT_EQ(ReadPlainFile(folder_ / "none", 3).state, PlainFileState::Missing);
}

TEST_F(HostileFilesTest, AStrangeCommPortIsPassedOverAsHoldingNoNumber) {
  for (const EntryCase& c : kEntries) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_ / "CommPort");
    Make(c.entry, folder_ / "CommPort", victim_);
    std::optional<int> port;
    ASSERT_TRUE(EndsWithin(kLimit, [&] { port = ReadPortFile(folder_); }));
    // Not missing, so start-up does not write over it; no number in it.
    EXPECT_EQ(port, 0);
  }
  // A huge file is not read whole either.
  fs::remove_all(folder_ / "CommPort");
  std::ofstream(folder_ / "CommPort", std::ios::binary) << std::string(1 << 20, '7');
  EXPECT_EQ(ReadPortFile(folder_), 0);
  ExpectVictimUntouched();
}

TEST_F(HostileFilesTest, WritingCommPortNeverFollowsALinkAtItsNameOrAtCommPortTmp) {
  // The temporary name of earlier versions, and the name itself.
  for (const char* name : {"CommPort.tmp", "CommPort"}) {
    SCOPED_TRACE(name);
    fs::remove_all(folder_ / "CommPort");
    fs::create_symlink(fs::path("..") / victim_.filename(), folder_ / name);
    ASSERT_TRUE(WritePortFile(folder_, 7));
    ExpectVictimUntouched();
    EXPECT_EQ(fs::symlink_status(folder_ / "CommPort").type(), fs::file_type::regular);
    EXPECT_EQ(BytesOf(folder_ / "CommPort"), "7\r\n");
    EXPECT_EQ(ReadPortFile(folder_), 7);
    fs::remove(folder_ / name);
  }
  // A FIFO at the name is replaced, never opened.
  fs::remove_all(folder_ / "CommPort");
  ASSERT_EQ(::mkfifo((folder_ / "CommPort").c_str(), 0666), 0);
  bool written = false;
  ASSERT_TRUE(EndsWithin(kLimit, [&] { written = WritePortFile(folder_, 3); }));
  EXPECT_TRUE(written);
  EXPECT_EQ(ReadPortFile(folder_), 3);
  // Nothing is left beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(HostileFilesTest, WrittenFilesTakeTheirRightsFromTheUmask) {
  for (const auto& [mask, rights] : {std::pair{mode_t{077}, 0600}, std::pair{mode_t{022}, 0644}}) {
    const mode_t before = ::umask(mask);
    fs::remove_all(folder_ / "CommPort");
    const bool written = WritePortFile(folder_, 5);
    ::umask(before);
    ASSERT_TRUE(written);
    struct stat info {};
    ASSERT_EQ(::stat((folder_ / "CommPort").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, static_cast<mode_t>(rights)) << "umask " << mask;
  }
}

// A lock folder as the shared ones are: anyone may place a file there.
class LockFolderTest : public HostileFilesTest {
 protected:
  void SetUp() override {
    HostileFilesTest::SetUp();
    locks_ = root_ / "lock";
    fs::create_directories(locks_);
    ::chmod(root_.c_str(), 0755);
    ::chmod(locks_.c_str(), 01777);
  }
  fs::path locks_;
};

TEST_F(LockFolderTest, AnotherAccountsFifoOrLinkAsLockFileEndsEveryLookAtOnce) {
  const fs::path device = "/dev/ttyS0";
  const std::string fifo = (locks_ / "LCK..ttyS0").string();
  const std::string zero = "/dev/zero";
  struct Case {
    const char* name;
    bool fifo;
    const char* described;
  };
  for (const Case& c : {Case{"a FIFO", true, "is a FIFO, not a lock file"},
                        Case{"a link to /dev/zero", false, "is a link to /dev/zero"}}) {
    SCOPED_TRACE(c.name);
    fs::remove(fifo);
    ASSERT_TRUE(AsOtherAccount([&] {
      return c.fifo ? ::mkfifo(fifo.c_str(), 0644) == 0
                    : ::symlink(zero.c_str(), fifo.c_str()) == 0;
    }));
    long owner = -1;
    std::optional<std::string> strange;
    ASSERT_TRUE(EndsWithin(kLimit, [&] {
      owner = LockOwnerOf(device, {locks_});
      strange = StrangeLockOf(device, {locks_});
    }));
    EXPECT_EQ(owner, 0);
    ASSERT_TRUE(strange.has_value());
    EXPECT_EQ(strange->rfind(fifo, 0), 0u) << *strange;
    EXPECT_NE(strange->find(c.described), std::string::npos) << *strange;
  }
}

TEST_F(LockFolderTest, ARegularLockFileNamesItsProcess) {
  std::ofstream(locks_ / "LCK..ttyUSB0") << "      4321\n";
  EXPECT_EQ(LockOwnerOf("/dev/ttyUSB0", {locks_}), 4321);
  EXPECT_EQ(StrangeLockOf("/dev/ttyUSB0", {locks_}), std::nullopt);
  // Looked for only in the folders given.
  EXPECT_EQ(LockOwnerOf("/dev/ttyUSB0", {folder_}), 0);
  // A pts device's lock name has "_" for "/".
  EXPECT_EQ(LockNameOf("/dev/pts/3"), "LCK..pts_3");
}

TEST(LockFolders, AreVarLockAndRunLockUnlessTheEnvironmentNamesOthers) {
  const char* before = std::getenv("DIALSET_LOCK_FOLDERS");
  const std::string saved = before ? before : "";
  ::unsetenv("DIALSET_LOCK_FOLDERS");
  EXPECT_EQ(LockFolders(), (std::vector<fs::path>{"/var/lock", "/run/lock"}));
  ::setenv("DIALSET_LOCK_FOLDERS", "/a::/b", 1);
  EXPECT_EQ(LockFolders(), (std::vector<fs::path>{"/a", "/b"}));
  ::setenv("DIALSET_LOCK_FOLDERS", "", 1);
  EXPECT_TRUE(LockFolders().empty());
  if (before)
    ::setenv("DIALSET_LOCK_FOLDERS", saved.c_str(), 1);
  else
    ::unsetenv("DIALSET_LOCK_FOLDERS");
}

}  // namespace
}  // namespace dialset
