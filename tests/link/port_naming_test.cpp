#include "link/port_naming.h"

#include <gtest/gtest.h>

#include <fstream>

namespace dialset {
namespace {

namespace fs = std::filesystem;

class PortNamingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("dialset_ports_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

#ifndef _WIN32
TEST_F(PortNamingTest, WithoutAnEntryCOMnIsTheNthSerialDevice) {
  EXPECT_EQ(PortDevicePath(folder_, 1), fs::path("/dev/ttyS0"));
  EXPECT_EQ(PortDevicePath(folder_, 24), fs::path("/dev/ttyS23"));
}

TEST_F(PortNamingTest, AnEntryInTheWorkingFolderWins) {
  std::ofstream(folder_ / "target") << "x";
  fs::create_symlink(folder_ / "target", folder_ / "COM3");
  fs::create_symlink(folder_ / "nowhere", folder_ / "COM4");  // dangling: still the choice
  EXPECT_EQ(PortDevicePath(folder_, 3), folder_ / "COM3");
  EXPECT_EQ(PortDevicePath(folder_, 4), folder_ / "COM4");
  EXPECT_EQ(PortDevicePath(folder_, 5), fs::path("/dev/ttyS4"));
}

TEST_F(PortNamingTest, TheDescriptionTellsWhereThePortLeads) {
  std::ofstream(folder_ / "target") << "x";
  fs::create_symlink(folder_ / "target", folder_ / "COM3");
  fs::create_symlink(folder_ / "nowhere", folder_ / "COM4");
  EXPECT_EQ(DescribePortTarget(folder_, 3), "COM3 -> " +
                                                fs::canonical(folder_ / "target").string() +
                                                " (link COM3 in the working folder)");
  EXPECT_EQ(DescribePortTarget(folder_, 4), "COM4 -> " + (folder_ / "nowhere").string() +
                                                " (link COM4 in the working folder; missing)");
  const std::string com20 = DescribePortTarget(folder_, 20);
  EXPECT_EQ(com20.rfind("COM20 -> /dev/ttyS19", 0), 0u) << com20;
}
#endif

}  // namespace
}  // namespace dialset
