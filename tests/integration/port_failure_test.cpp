// Why a port would not open, over real device nodes: a missing device, a
// device this user may not read and write, and one that another program
// holds. Each keeps its prompt and says which device was tried and why.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <array>
#include <chrono>
#include <memory>

#include "commands/read_from_device.h"
#include "link/lock_files.h"
#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "pty_support.h"
#include "support/dialsim_process.h"
#include "support/other_account.h"
#include "support/recording_screen.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

class PortFailureTest : public PtyTest {
 protected:
  PortFailureTest() : PtyTest("dialset_open") {}

  void SetUp() override {
    PtyTest::SetUp();
    if (IsSkipped()) return;
    // Another user must reach the link in it.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    StartDialsim();
    link_ = std::make_unique<QtSerialLink>(folder_);
  }

  void TearDown() override {
    link_.reset();
    PtyTest::TearDown();
  }

  // The one detail shown names every part.
  void ExpectTheDetailNames(const std::vector<std::string>& parts) {
    ASSERT_EQ(screen_.details.size(), 1u);
    for (const auto& part : parts)
      EXPECT_NE(screen_.details[0].find(part), std::string::npos)
          << "\"" << part << "\" in " << screen_.details[0];
  }

  // READ from Device as its button runs it, on COMn.
  void Read(int port) {
    screen_.portListIndex = port;
    DeviceCommandContext c{screen_, *link_, host_, state_, folder_};
    c.events.Subscribe(screen_);
    ReadFromDevice(c, screen_.Request());
  }

  fs::path Com(int port) const { return folder_ / ("COM" + std::to_string(port)); }

  std::unique_ptr<QtSerialLink> link_;
  DeviceState state_;
};

TEST_F(PortFailureTest, AMissingDeviceIsAnInvalidPortNumberAndNamesThePath) {
  fs::create_symlink(folder_ / "unplugged-adapter", Com(7));
  Read(7);
  EXPECT_EQ(screen_.Messages(),
            std::vector<std::string>{"message:Read from Device|  Invalid COM Port Number !  "});
  ExpectTheDetailNames({Com(7).string(), "unplugged-adapter", "no such device"});
  EXPECT_FALSE(link_->IsOpen());
  EXPECT_TRUE(screen_.commandsEnabled);
}

TEST_F(PortFailureTest, APortHeldByAnotherOpenIsBusyAndNamesItsHolder) {
  QtSerialLink holder(folder_);
  ASSERT_EQ(holder.Open(1), OpenResult::Ok);
  Read(1);
  EXPECT_EQ(screen_.Messages(),
            std::vector<std::string>{"message:Read from Device|  Open COM Port !   "});
  ExpectTheDetailNames({Com(1).string(), "busy", "process " + std::to_string(getpid())});
  EXPECT_TRUE(holder.IsOpen()) << "the holder keeps the port";
}

// The open itself runs as a user without rights to the device: as root, a
// child process that gives up root for "nobody" (root may open anything);
// as any other user, this process, with the device's rights taken away.
TEST_F(PortFailureTest, ADeviceWithoutRightsIsToldApartFromABusyOne) {
  OpenResult result = OpenResult::Ok;
  std::string detail;
  const fs::path device = fs::canonical(Com(1));
  if (geteuid() != 0) {
    struct stat before {};
    ASSERT_EQ(stat(device.c_str(), &before), 0);
    ASSERT_EQ(chmod(device.c_str(), 0), 0);
    result = link_->Open(1);
    detail = link_->OpenFailureDetail();
    chmod(device.c_str(), before.st_mode & 07777);
  } else {
    // A copy of the probe that "nobody" may run, wherever the build lies.
    const fs::path probe = folder_ / "port_open_probe";
    fs::copy_file(PORT_OPEN_PROBE_PATH, probe);
    fs::permissions(probe, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec |
                               fs::perms::group_read | fs::perms::group_exec);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
      execl(probe.c_str(), probe.c_str(), folder_.c_str(), "1", static_cast<char*>(nullptr));
      _exit(4);
    }
    close(out[1]);
    std::string printed;
    std::array<char, 512> buffer{};
    for (ssize_t n; (n = read(out[0], buffer.data(), buffer.size())) > 0;)
      printed.append(buffer.data(), n);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "running as root and cannot become nobody";
    ASSERT_EQ(WEXITSTATUS(status), 0) << printed;
    const auto lineEnd = printed.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << printed;
    result = static_cast<OpenResult>(std::stoi(printed.substr(0, lineEnd)));
    detail = printed.substr(lineEnd + 1);
  }
  EXPECT_EQ(result, OpenResult::AlreadyOpen) << "the prompt is \"  Open COM Port !   \"";
  EXPECT_NE(detail.find(Com(1).string()), std::string::npos) << detail;
  EXPECT_NE(detail.find("permission denied"), std::string::npos) << detail;
  EXPECT_NE(detail.find("sudo adduser $USER "), std::string::npos) << detail;
  EXPECT_NE(detail.find("log in again"), std::string::npos) << detail;
  EXPECT_EQ(detail.find("busy"), std::string::npos) << detail;
}

// A FIFO that another account places as the lock file after DialSet looked
// (here: DialSet looks in an empty folder) would make the port layer's own
// open wait for a writer for ever, on the window's thread. The open must end
// as a busy port instead, and the port be free once the FIFO is gone.
TEST_F(PortFailureTest, AFifoLockPlacedAfterTheLookMakesThePortBusyNotAHang) {
  if (::access("/var/lock", W_OK) != 0) GTEST_SKIP() << "/var/lock cannot be written here";
  // The port layer names its lock after the path it was given: COM1's.
  const std::string lock = "/var/lock/" + LockNameOf(Com(1));
  const fs::path emptyLocks = folder_ / "no-locks";
  fs::create_directories(emptyLocks);
  ::setenv("DIALSET_LOCK_FOLDERS", emptyLocks.c_str(), 1);
  ASSERT_TRUE(AsOtherAccount([&] { return ::mkfifo(lock.c_str(), 0644) == 0; })) << lock;
  ::alarm(120);  // a hang ends the test program rather than the whole run

  const auto start = std::chrono::steady_clock::now();
  Read(1);
  const auto took = std::chrono::steady_clock::now() - start;
  ::alarm(0);
  ::unlink(lock.c_str());
  ::unsetenv("DIALSET_LOCK_FOLDERS");

  // Where the port layer takes its lock elsewhere, the READ simply works.
  if (!screen_.Messages().empty()) {
    EXPECT_EQ(screen_.Messages(),
              std::vector<std::string>{"message:Read from Device|  Open COM Port !   "});
  }
  EXPECT_LT(took, std::chrono::seconds(60));
  EXPECT_FALSE(link_->IsOpen());
  EXPECT_TRUE(screen_.commandsEnabled);
  EXPECT_EQ(link_->Open(1), OpenResult::Ok) << "the port is free once the FIFO is gone";
}

}  // namespace
}  // namespace dialset::test
