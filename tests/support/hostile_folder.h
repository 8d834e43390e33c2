#pragma once
// A working folder for tests of files that another program or account could
// have placed, with a victim file outside it: what a link would lead a write
// to. Nothing DialSet does may change the victim.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace dialset::test {

inline std::string BytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class HostileFolderTest : public ::testing::Test {
 protected:
  static constexpr char kVictimBytes[] = "the victim's own bytes\n";

  explicit HostileFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() /
            (prefix_ + "_" + std::to_string(::getpid()) + "_" + info->name());
    std::filesystem::remove_all(root_);
    folder_ = root_ / "work";
    std::filesystem::create_directories(folder_);
    victim_ = root_ / "victim.txt";
    std::ofstream(victim_, std::ios::binary) << kVictimBytes;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void ExpectVictimUntouched() { EXPECT_EQ(BytesOf(victim_), kVictimBytes); }

  std::filesystem::path root_, folder_, victim_;

 private:
  std::string prefix_;
};

}  // namespace dialset::test
