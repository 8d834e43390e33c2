// The system's port scan is no part of start-up: the window is painted
// first, and whatever stands in the lock folders, it appears.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QSerialPortInfo>
#include <QTest>

#include "link/lock_files.h"
#include "support/other_account.h"
#include "window/port_hints.h"
#include "window_fixture.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A list of the system's ports that notes when it is first read.
class WatchedPorts : public PortList {
 public:
  explicit WatchedPorts(const PaintCounter& counter) : counter_(counter) {}
  std::vector<SystemPort> Ports() const override {
    if (reads++ == 0) paintsAtFirstRead = counter_.paints;
    return {};
  }
  mutable int reads = 0;
  mutable int paintsAtFirstRead = -1;

 private:
  const PaintCounter& counter_;
};

class StartUpScanTest : public WindowTest {
 protected:
  std::unique_ptr<MainWindow> Start(const PortList* ports) {
    WindowDeps deps{host,
                    *link,
                    device,
                    folder,
                    [this] { return today; },
                    [] {},
                    [](const MessageText&) { return true; },
                    ports};
    return std::make_unique<MainWindow>(std::move(deps), commands);
  }

  void SetUp() override {
    WindowTest::SetUp();
    qApp->installEventFilter(&counter_);
  }
  void TearDown() override {
    qApp->removeEventFilter(&counter_);
    WindowTest::TearDown();
  }

  PaintCounter counter_;
};

TEST_F(StartUpScanTest, ThePortsAreReadOnlyOnceTheWindowHasBeenPainted) {
  WatchedPorts ports(counter_);
  auto window = Start(&ports);
  EXPECT_EQ(ports.reads, 0) << "the ports were read while the window was built";
  window->show();
  QTRY_VERIFY_WITH_TIMEOUT(ports.reads > 0, 15000);
  EXPECT_GT(ports.paintsAtFirstRead, 0) << "read before the first paint";
  EXPECT_TRUE(window->findChild<PortHints*>()->FirstScanDone());
}

TEST_F(StartUpScanTest, AWindowNeverShownHasItsPortsReadAllTheSame) {
  WatchedPorts ports(counter_);
  auto window = Start(&ports);
  QTRY_VERIFY_WITH_TIMEOUT(ports.reads > 0, 15000);
}

// A "CommPort" that is a FIFO or a link to /dev/zero: start-up passes it over
// (no number, "COM Select") and leaves it as it stands.
TEST_F(StartUpScanTest, AStrangeCommPortIsPassedOverAtOnce) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link to /dev/zero");
    const fs::path file = folder / "CommPort";
    fs::remove(file);
    if (fifo)
      ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0);
    else
      fs::create_symlink("/dev/zero", file);
    ::alarm(120);  // a start-up that waits on it would never end
    {
      WatchedPorts ports(counter_);
      auto window = Start(&ports);
      EXPECT_EQ(window->PortListIndex(), 0);
      EXPECT_EQ(device.ChosenPort, 0);
    }
    ::alarm(0);
    EXPECT_EQ(fs::symlink_status(file).type(), fifo ? fs::file_type::fifo : fs::file_type::symlink);
  }
}

// Another account has made every port's lock file a FIFO, and one a link to
// /dev/zero, in the lock folder: the window appears and its ports are read.
TEST_F(StartUpScanTest, TheWindowAppearsWithFifosAndLinksAsLockFiles) {
  const fs::path locks = folder / "lock";
  fs::create_directories(locks);
  ::chmod(folder.c_str(), 0755);
  ::chmod(locks.c_str(), 01777);
  std::vector<std::string> devices{"/dev/ttyS0"};
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    devices.push_back(info.systemLocation().toStdString());
  for (const std::string& device : devices) {
    const std::string lock = (locks / LockNameOf(device)).string();
    const bool asLink = device == devices.front();
    ASSERT_TRUE(AsOtherAccount([&] {
      return asLink ? ::symlink("/dev/zero", lock.c_str()) == 0 || errno == EEXIST
                    : ::mkfifo(lock.c_str(), 0644) == 0 || errno == EEXIST;
    })) << lock;
  }
  const char* before = std::getenv("DIALSET_LOCK_FOLDERS");
  const std::string saved = before ? before : "";
  ::setenv("DIALSET_LOCK_FOLDERS", locks.c_str(), 1);
  // A scan that waits on a FIFO would never come back: the alarm ends the
  // test program rather than let it hang.
  ::alarm(120);
  {
    auto window = Start(nullptr);  // the system's own list
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(counter_.paints > 0, 15000);
    auto* hints = window->findChild<PortHints*>();
    QTRY_VERIFY_WITH_TIMEOUT(hints->FirstScanDone(), 15000);
    EXPECT_TRUE(window->isVisible());
  }
  ::alarm(0);
  if (before)
    ::setenv("DIALSET_LOCK_FOLDERS", saved.c_str(), 1);
  else
    ::unsetenv("DIALSET_LOCK_FOLDERS");
}

}  // namespace
}  // namespace dialset::test
