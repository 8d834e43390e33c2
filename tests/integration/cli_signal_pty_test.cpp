// dialset-cli against lock files that another account placed, and ended by
// signals while it waits in the kernel: the program itself over a
// pseudo-terminal to dialsim.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSerialPortInfo>
#include <chrono>
#include <fstream>
#include <thread>

#include "pty_support.h"
#include "support/other_account.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous for a loaded machine; a hang would last for ever.
constexpr int kEndLimitMs = 10000;
constexpr auto kBlockLimit = 20s;

std::string Wchan(qint64 pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
  std::string word;
  in >> word;
  return word;
}

// Whether the program's main thread waits in the kernel on a FIFO (for a
// writer, or for bytes).
bool WaitsOnAFifo(qint64 pid) {
  const std::string where = Wchan(pid);
  return where.find("fifo") != std::string::npos || where.find("pipe") != std::string::npos ||
         where.find("partner") != std::string::npos;
}

class CliSignalTest : public PtyTest {
 protected:
  CliSignalTest() : PtyTest("dialset_cli_signal") {}

  void SetUp() override {
    PtyTest::SetUp();
    if (IsSkipped()) return;
    StartDialsim();
    if (HasFatalFailure()) return;
    std::error_code error;
    device_ = fs::read_symlink(dialsim_->LinkPath(), error);
    ASSERT_FALSE(error) << error.message();
    // A lock folder of the test's own, shared as the system's are.
    locks_ = folder_ / "lock";
    fs::create_directories(locks_);
    ::chmod(folder_.c_str(), 0755);
    ::chmod(locks_.c_str(), 01777);
  }

  void TearDown() override {
    if (!placedLock_.empty()) ::unlink(placedLock_.c_str());
    if (writer_ >= 0) ::close(writer_);
    PtyTest::TearDown();
  }

  // Starts `dialset-cli read --port <pty>` with the lock folders it looks in.
  void StartRead(QProcess& cli, const fs::path& lockFolder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DIALSET_LOCK_FOLDERS", QString::fromStdString(lockFolder.string()));
    cli.setProcessEnvironment(environment);
    cli.setWorkingDirectory(QString::fromStdString(folder_.string()));
    cli.start(DIALSET_CLI_PATH,
              {"read", "--port", QString::fromStdString(device_.string()), "--format", "json"});
    ASSERT_TRUE(cli.waitForStarted(kEndLimitMs));
  }

  // A FIFO as the pty's lock file where the port layer itself looks first,
  // placed by another account; the program's own look is pointed at an empty
  // folder, as when the FIFO comes just after that look.
  void PlaceFifoWhereThePortLayerLooks() {
    const std::string lock = "/var/lock/" + LockNameOf(device_);
    if (::access("/var/lock", W_OK) != 0) GTEST_SKIP() << "/var/lock cannot be written here";
    ASSERT_TRUE(AsOtherAccount([&] { return ::mkfifo(lock.c_str(), 0644) == 0; })) << lock;
    placedLock_ = lock;
  }

  // Waits until the program waits on the FIFO; skips where the port layer
  // took its lock elsewhere and so never waited.
  void AwaitWaitOnFifo(QProcess& cli) {
    const auto until = std::chrono::steady_clock::now() + kBlockLimit;
    while (!WaitsOnAFifo(cli.processId())) {
      if (cli.waitForFinished(50))
        GTEST_SKIP() << "the port layer did not read its lock file in /var/lock here (exit "
                     << cli.exitCode() << ")";
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "wchan " << Wchan(cli.processId());
    }
  }

  static std::string LockNameOf(const fs::path& device) {
    std::string name = device.string().substr(5);  // without "/dev/"
    for (char& ch : name)
      if (ch == '/') ch = '_';
    return "LCK.." + name;
  }

  fs::path device_;
  fs::path locks_;
  std::string placedLock_;
  int writer_ = -1;
};

TEST_F(CliSignalTest, ALockFileThatIsNoFileMakesThePortBusyAtOnce) {
  struct Case {
    const char* name;
    bool fifo;
    const char* described;
  };
  for (const Case& c : {Case{"a FIFO", true, "is a FIFO, not a lock file"},
                        Case{"a link to /dev/zero", false, "is a link to /dev/zero"}}) {
    SCOPED_TRACE(c.name);
    const std::string lock = (locks_ / LockNameOf(device_)).string();
    ::unlink(lock.c_str());
    ASSERT_TRUE(AsOtherAccount([&] {
      return c.fifo ? ::mkfifo(lock.c_str(), 0644) == 0 : ::symlink("/dev/zero", lock.c_str()) == 0;
    }));
    QProcess cli;
    StartRead(cli, locks_);
    ASSERT_TRUE(cli.waitForFinished(kEndLimitMs)) << "still waiting on the lock file";
    const std::string err = cli.readAllStandardError().toStdString();
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 3) << err;  // the port could not be opened
    EXPECT_NE(err.find("Open COM Port"), std::string::npos) << err;
    EXPECT_NE(err.find("busy: " + lock + " " + c.described), std::string::npos) << err;
    EXPECT_TRUE(cli.readAllStandardOutput().isEmpty());
    ::unlink(lock.c_str());
  }
}

TEST_F(CliSignalTest, SigtermEndsAnOpenThatWaitsOnAFifoLockWithExit130) {
  PlaceFifoWhereThePortLayerLooks();
  if (IsSkipped() || HasFatalFailure()) return;
  QProcess cli;
  StartRead(cli, locks_);
  AwaitWaitOnFifo(cli);
  if (IsSkipped() || HasFatalFailure()) return;

  ::kill(static_cast<pid_t>(cli.processId()), SIGTERM);
  ASSERT_TRUE(cli.waitForFinished(kEndLimitMs))
      << "SIGTERM did not end it: " << Wchan(cli.processId());
  EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);  // ended by its own hand
  EXPECT_EQ(cli.exitCode(), 130) << cli.readAllStandardError().toStdString();
  EXPECT_TRUE(cli.readAllStandardOutput().isEmpty());
  // The port is free again: a read without the FIFO goes through.
  ::unlink(placedLock_.c_str());
  placedLock_.clear();
  QProcess again;
  StartRead(again, locks_);
  ASSERT_TRUE(again.waitForFinished(60000));
  EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().toStdString();
}

TEST_F(CliSignalTest, ASecondSignalEndsItAtOnceWhereTheFirstCannot) {
  PlaceFifoWhereThePortLayerLooks();
  if (IsSkipped() || HasFatalFailure()) return;
  // A writer that never writes: the port layer's read of the lock file waits
  // for bytes, and waking its open is of no help.
  writer_ = ::open(placedLock_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer_, 0);
  QProcess cli;
  StartRead(cli, locks_);
  AwaitWaitOnFifo(cli);
  if (IsSkipped() || HasFatalFailure()) return;

  ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
  // Still waiting: the port layer reads on after an interruption.
  EXPECT_FALSE(cli.waitForFinished(1000));
  ::kill(static_cast<pid_t>(cli.processId()), SIGTERM);
  ASSERT_TRUE(cli.waitForFinished(kEndLimitMs)) << "the second signal did not end it";
  EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(cli.exitCode(), 130);
}

TEST_F(CliSignalTest, PortsListsEveryPortThoughItsLockFileIsAFifo) {
  std::vector<std::string> devices{"/dev/ttyS0", device_.string()};
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    devices.push_back(info.systemLocation().toStdString());
  for (const std::string& device : devices) {
    const std::string lock = (locks_ / LockNameOf(device)).string();
    ASSERT_TRUE(AsOtherAccount([&] {
      return ::mkfifo(lock.c_str(), 0644) == 0 || errno == EEXIST;
    })) << lock;
  }
  QProcess cli;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DIALSET_LOCK_FOLDERS", QString::fromStdString(locks_.string()));
  cli.setProcessEnvironment(environment);
  cli.setWorkingDirectory(QString::fromStdString(folder_.string()));
  cli.start(DIALSET_CLI_PATH, {"ports"});
  ASSERT_TRUE(cli.waitForFinished(kEndLimitMs)) << "still waiting on a lock file";
  EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  // COM1 is dialsim's link in the working folder.
  EXPECT_NE(cli.readAllStandardOutput().toStdString().find("COM1 \u2192 "), std::string::npos);
}

TEST_F(CliSignalTest, APaletteThatIsAFifoIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((folder_ / "palette_6").c_str(), 0666), 0);
  QProcess cli;
  cli.setWorkingDirectory(QString::fromStdString(folder_.string()));
  cli.start(DIALSET_CLI_PATH, {"palette", "6", "--json"});
  ASSERT_TRUE(cli.waitForFinished(kEndLimitMs)) << "still waiting on the FIFO";
  const std::string err = cli.readAllStandardError().toStdString();
  EXPECT_EQ(cli.exitCode(), 1) << err;
  EXPECT_NE(err.find("palette_6 :  it is a FIFO, not a plain file"), std::string::npos) << err;
}

}  // namespace
}  // namespace dialset::test
