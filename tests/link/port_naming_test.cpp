/*
 * Checks how COMn is turned into a device and described, under the Links and the Windows naming.
 * Each test fills a temporary folder with COMn entries and passes a made-up port list, so a route
 * depends on the entry, the list and, for targets not listed, what is on the disk. The later tests
 * go the other way, from a port to the COMn names that reach it and to the adapters that have
 * none.
 */
#include "link/port_naming.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/made_up_ports.h"

namespace dialset {
namespace {

namespace fs = std::filesystem;

class PortNamingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("dialset_ports_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The name is the same on every run, so what a broken-off run left has to go first.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

// A built-in port beside the made-up adapters.
SystemPort BuiltIn() {
  // /dev/ttyS2 is where COM3 leads when the folder has no COM3 entry, which lets a test reach this
  // port without a link. The missing USB ids keep it from counting as an adapter.
  return {"/dev/ttyS2", "", "", "", "", std::nullopt, std::nullopt};
}
using test::kAcm;
using test::kFtdi;

TEST_F(PortNamingTest, WithoutAnEntryCOMnIsTheNthSerialDevice) {
  EXPECT_EQ(PortDevicePath(folder_, 1, PortNaming::Links), fs::path("/dev/ttyS0"));
  // The devices count from 0 and the names from 1, so COM24 is ttyS23.
  EXPECT_EQ(PortDevicePath(folder_, 24, PortNaming::Links), fs::path("/dev/ttyS23"));
  EXPECT_EQ(PortDevicePath(folder_, 24, PortNaming::Windows), fs::path("COM24"));
}

TEST_F(PortNamingTest, AnEntryInTheWorkingFolderWins) {
  std::ofstream(folder_ / "target") << "x";
  fs::create_symlink(folder_ / "target", folder_ / "COM3");
  fs::create_symlink(folder_ / "nowhere", folder_ / "COM4");  // dangling: still the choice
  // The result is the entry's own path, not the target it leads to.
  EXPECT_EQ(PortDevicePath(folder_, 3, PortNaming::Links), folder_ / "COM3");
  EXPECT_EQ(PortDevicePath(folder_, 4, PortNaming::Links), folder_ / "COM4");
  EXPECT_EQ(PortDevicePath(folder_, 5, PortNaming::Links), fs::path("/dev/ttyS4"));
  // The folder still has a COM3 link here, and the Windows naming passes over it.
  EXPECT_EQ(PortDevicePath(folder_, 3, PortNaming::Windows), fs::path("COM3"));
}

TEST_F(PortNamingTest, TheRouteTellsWhereCOMnLeadsAndWhetherSomethingIsThere) {
  std::ofstream(folder_ / "target") << "x";
  fs::create_symlink(folder_ / "target", folder_ / "COM3");
  fs::create_symlink(folder_ / "nowhere", folder_ / "COM4");
  fs::create_symlink(kFtdi.stableName, folder_ / "COM5");  // by-id: not on this machine
  fs::create_symlink("/dev/ttyACM0", folder_ / "COM6");
  std::ofstream(folder_ / "COM7") << "a note of the user's";
  SystemPort nameless = kAcm;  // an adapter known by its USB id alone
  // With no manufacturer, the text for COM6 below falls back to the USB ids.
  nameless.manufacturer.clear();
  const std::vector<SystemPort> ports{kFtdi, nameless, BuiltIn()};
  const auto text = [&](int com) {
    return RouteText(RouteOf(folder_, com, ports, PortNaming::Links));
  };

  // The target is in no port list, so its presence is judged from the disk; COM4's target fails
  // the same check.
  EXPECT_EQ(text(3), "COM3 \u2192 " + (folder_ / "target").string() + " (present)");
  EXPECT_EQ(text(4), "COM4 \u2192 " + (folder_ / "nowhere").string() +
                         " (missing now: is the adapter plugged in?)");
  // The by-id link dangles on this machine, but the list has a port of that stable name, so it is
  // described and not called missing.
  EXPECT_EQ(text(5),
            "COM5 \u2192 /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0 "
            "(FT232R USB UART, /dev/ttyUSB0)");
  EXPECT_EQ(text(6), "COM6 \u2192 /dev/ttyACM0 (USB 2341:0043)");
  EXPECT_EQ(text(7), "COM7 \u2192 " + (folder_ / "COM7").string() +
                         " (a file in the working folder, not a link to a port)");
  // No entry: the built-in port.
  const PortRoute com20 = RouteOf(folder_, 20, {}, PortNaming::Links);
  EXPECT_EQ(com20.entry, ComEntry::None);
  EXPECT_EQ(com20.target, "/dev/ttyS19");
  // Whether the machine has this device is not known, so the route is held against the disk.
  EXPECT_EQ(com20.present, fs::exists("/dev/ttyS19"));
}

TEST_F(PortNamingTest, APortIsRecognisedByAnyOfItsNames) {
  fs::create_symlink(kFtdi.stableName, folder_ / "COM1");
  fs::create_symlink(kFtdi.path, folder_ / "COM2");
  const std::vector<SystemPort> ports{kAcm, kFtdi, BuiltIn()};
  for (int com : {1, 2}) {
    const PortRoute route = RouteOf(folder_, com, ports, PortNaming::Links);
    ASSERT_TRUE(route.port) << com;
    EXPECT_EQ(route.port->path, "/dev/ttyUSB0");
    // A port in the list counts as present, even if the test machine has no such device.
    EXPECT_TRUE(route.present);
  }
  // COM3 has no entry and falls back to /dev/ttyS2, which is found in the list like a linked port.
  EXPECT_EQ(RouteOf(folder_, 3, ports, PortNaming::Links).port, BuiltIn()) << "/dev/ttyS2";
  // Both a link by stable name and one by device path count, and the numbers come in rising order.
  EXPECT_EQ(ComsReaching(folder_, kFtdi, ports, PortNaming::Links), (std::vector<int>{1, 2}));
  EXPECT_EQ(ComsReaching(folder_, kAcm, ports, PortNaming::Links), std::vector<int>{});
}

TEST_F(PortNamingTest, OnWindowsCOMnIsThePortOfThatName) {
  fs::create_symlink("/dev/ttyACM0", folder_ / "COM3");  // means nothing there
  SystemPort com3{"COM3", "", "USB Serial Port", "FTDI", "A1", 0x0403, 0x6001};
  const std::vector<SystemPort> ports{com3};
  EXPECT_EQ(RouteText(RouteOf(folder_, 3, ports, PortNaming::Windows)), "COM3 (USB Serial Port)");
  // COM4 is not in the list, and no disk path is looked at for it.
  EXPECT_EQ(RouteText(RouteOf(folder_, 4, ports, PortNaming::Windows)), "COM4 (missing)");
}

TEST_F(PortNamingTest, AnAdapterWithoutACOMnIsFound) {
  const std::vector<SystemPort> ports{kFtdi, kAcm, BuiltIn()};
  EXPECT_EQ(AdaptersWithoutCom(folder_, ports, PortNaming::Links),
            (std::vector<SystemPort>{kFtdi, kAcm}))
      << "the built-in port is not an adapter";
  // A link by stable name is enough to take the adapter off the list; the one below does it by
  // device path.
  fs::create_symlink(kFtdi.stableName, folder_ / "COM3");
  EXPECT_EQ(AdaptersWithoutCom(folder_, ports, PortNaming::Links), std::vector<SystemPort>{kAcm});
  fs::create_symlink(kAcm.path, folder_ / "COM9");
  EXPECT_TRUE(AdaptersWithoutCom(folder_, ports, PortNaming::Links).empty());
}

}  // namespace
}  // namespace dialset
