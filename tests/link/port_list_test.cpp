/*
 * Checks how serial ports are described and found: their texts, the stable name looked up in a
 * by-id folder, and the access judged from file rights and lock files. Most cases use ordinary
 * files in a temporary folder as devices, with the by-id or lock folder passed in. The last test
 * takes the machine's real list and ties it to the COMn naming by linking each port in turn.
 */
#include "link/port_list.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "link/port_naming.h"
#include "link/system_port_list.h"

namespace dialset {
namespace {

namespace fs = std::filesystem;

class PortListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dialset-portlist-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    fs::remove_all(folder_);
    // WriteLockFile puts the file inside the folder removed above, so this normally finds nothing,
    // which is no error.
    if (!lockFile_.empty()) fs::remove(lockFile_);
  }

  // A lock file for `device` in /tmp, where serial programs may keep them,
  // naming `pid`.
  void WriteLockFile(const fs::path& device, long pid) {
    // The whole path goes into the name with its slashes turned to underscores: /tmp/x/ttyFAKE0
    // gives LCK.._tmp_x_ttyFAKE0.
    std::string name = device.string();
    for (char& ch : name)
      if (ch == '/') ch = '_';
    // A lock folder of the test's own: the shared ones belong to the system.
    lockFile_ = folder_ / ("LCK.." + name);
    // The process id stands as padded decimal text on the first line. A second call for the same
    // device overwrites the file.
    std::ofstream(lockFile_) << "     " << pid << "\ndialset\nhost\n";
  }

  fs::path folder_;
  fs::path lockFile_;
};

TEST(PortTexts, SayWhetherAndHowAPortCanBeUsed) {
  SystemPort port{"/dev/ttyUSB0", "", "", "", "", 0x0403, 0x6001};
  // Each id is written as four hex digits with its leading zero kept.
  EXPECT_EQ(UsbIdOf(port), "0403:6001");
  EXPECT_EQ(AccessText(port), "read and write");
  EXPECT_EQ(AdviceFor(port), "");

  port.access = PortAccess::NoRights;
  port.rightsGroup = "uucp";
  EXPECT_EQ(AccessText(port), "no rights");
  EXPECT_EQ(AdviceFor(port),
            "This user may not read and write /dev/ttyUSB0. Join the group uucp with:\n"
            "    sudo adduser $USER uucp\nthen log out and log in again.");

  port.access = PortAccess::Busy;
  port.holder = 4321;
  EXPECT_EQ(AccessText(port), "busy (process 4321)");
  EXPECT_NE(AdviceFor(port).find("Another program holds /dev/ttyUSB0 (process 4321, from its "
                                 "lock file)"),
            std::string::npos);

  // A port without USB ids gives an empty text, which the last test relies on to match IsUsb.
  EXPECT_EQ(UsbIdOf({"/dev/ttyS0", "", "", "", "", std::nullopt, std::nullopt}), "");
}

TEST_F(PortListTest, TheStableNameIsTheByIdEntryOfTheSameDevice) {
  std::ofstream(folder_ / "ttyUSB0") << "";
  std::ofstream(folder_ / "ttyUSB1") << "";
  const fs::path byId = folder_ / "by-id";
  fs::create_directory(byId);
  // The targets are relative to the by-id folder, so they have to be resolved from there and not
  // from the current directory.
  fs::create_symlink("../ttyUSB1", byId / "usb-Prolific_PL2303-if00-port0");
  fs::create_symlink("../ttyUSB0", byId / "usb-FTDI_FT232R_USB_UART_A12345-if00-port0");
  EXPECT_EQ(StableNameOf(folder_ / "ttyUSB0", byId),
            (byId / "usb-FTDI_FT232R_USB_UART_A12345-if00-port0").string());
  EXPECT_EQ(StableNameOf(folder_ / "ttyUSB1", byId),
            (byId / "usb-Prolific_PL2303-if00-port0").string());
  std::ofstream(folder_ / "ttyACM0") << "";
  // The device exists but no entry leads to it; the next check has no by-id folder at all. Both
  // give an empty name, not an error.
  EXPECT_EQ(StableNameOf(folder_ / "ttyACM0", byId), "");
  EXPECT_EQ(StableNameOf(folder_ / "ttyUSB0", folder_ / "no-by-id"), "");
}

TEST_F(PortListTest, ALiveProgramsLockFileMakesAPortBusyAStaleOneDoesNot) {
  const fs::path device = folder_ / "ttyFAKE0";
  std::ofstream(device) << "";
  // Starts at -1 so that the 0 below shows AccessOf sets it for a free port too.
  long holder = -1;
  EXPECT_EQ(AccessOf(device, holder, {folder_}), PortAccess::ReadWrite);
  EXPECT_EQ(holder, 0);

  // The test's own process is certain to be running.
  WriteLockFile(device, getpid());
  EXPECT_EQ(AccessOf(device, holder, {folder_}), PortAccess::Busy);
  EXPECT_EQ(holder, getpid());

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child stays in the process table and its id still exists.
  ASSERT_EQ(waitpid(child, nullptr, 0), child);  // its process id now names no one
  WriteLockFile(device, child);
  EXPECT_EQ(AccessOf(device, holder, {folder_}), PortAccess::ReadWrite);
  EXPECT_EQ(holder, 0);
}

TEST_F(PortListTest, ADeviceWithoutRightsIsToldApart) {
  if (geteuid() == 0) GTEST_SKIP() << "root may read and write any device";
  const fs::path device = folder_ / "ttyFAKE1";
  std::ofstream(device) << "";
  fs::permissions(device, fs::perms::none);
  long holder = 0;
  EXPECT_EQ(AccessOf(device, holder), PortAccess::NoRights);
}

// This machine's own list, whatever it holds (often nothing, or only
// /dev/ttyS*): every port it names is there, its stable name leads to it,
// and a COMn linked to it is known to reach it.
TEST_F(PortListTest, TheRealListDescribesWhatThisMachineHas) {
  const std::vector<SystemPort> ports = SystemPortList().Ports();
  // Puts the number of ports in the test report, since an empty list passes without checking
  // anything.
  RecordProperty("ports", static_cast<int>(ports.size()));
  // Every COMn a link, so that none falls back to /dev/ttyS(n-1).
  for (int n = 1; n <= kLastCom; ++n) fs::create_symlink(folder_ / "nowhere", folder_ / ComName(n));
  int com = 0;
  for (const auto& port : ports) {
    SCOPED_TRACE(port.path);
    ASSERT_FALSE(port.path.empty());
    EXPECT_TRUE(fs::exists(port.path));
    if (!port.stableName.empty()) {
      EXPECT_EQ(fs::canonical(port.stableName), fs::canonical(port.path));
    }
    // Holds in both directions: a USB port has an id text and any other port has none.
    EXPECT_EQ(port.IsUsb(), !UsbIdOf(port).empty());
    if (port.access == PortAccess::Busy) {
      EXPECT_NE(port.holder, 0);
    }
    // There are only 24 names to link, so ports beyond that are left unchecked.
    if (++com > kLastCom) break;
    // The placeholder has to go first, as a symbolic link cannot be made over an existing entry.
    fs::remove(folder_ / ComName(com));
    fs::create_symlink(port.LinkTarget(), folder_ / ComName(com));
    // Links from earlier rounds stay in place, so a result of just this number also shows that no
    // other port's link is taken for this one.
    EXPECT_EQ(ComsReaching(folder_, port, ports, PortNaming::Links), std::vector<int>{com});
    const PortRoute route = RouteOf(folder_, com, ports, PortNaming::Links);
    EXPECT_TRUE(route.present);
    EXPECT_EQ(route.target, port.LinkTarget());
  }
}

}  // namespace
}  // namespace dialset
