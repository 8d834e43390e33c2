/*
 * Checks WritePortFile and ReadPortFile on a real CommPort file in a folder of each test's own.
 * Put and Bytes reach the file without the functions under test, so reading and writing can each
 * be held against exact bytes.
 */
#include "link/port_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <sstream>

namespace dialset {
namespace {

namespace fs = std::filesystem;

class PortFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        fs::temp_directory_path() /
        ("dialset_portfile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run that broke off may have left under the same name.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Put(const std::string& bytes) {
    std::ofstream(folder_ / "CommPort", std::ios::binary) << bytes;
  }
  std::string Bytes() {
    std::ifstream in(folder_ / "CommPort", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path folder_;
};

TEST_F(PortFileTest, WritesTheDigitsAndCrLf) {
  ASSERT_TRUE(WritePortFile(folder_, 3));
  EXPECT_EQ(Bytes(), "3\r\n");
  ASSERT_TRUE(WritePortFile(folder_, 24));
  EXPECT_EQ(Bytes(), "24\r\n");
  EXPECT_FALSE(fs::exists(folder_ / "CommPort.tmp"));
}

TEST_F(PortFileTest, AMissingFileIsTold) {
  // No file gives nullopt, while an empty file reads as 0 in the table below; callers can tell the
  // two apart.
  EXPECT_EQ(ReadPortFile(folder_), std::nullopt);
}

TEST_F(PortFileTest, ReadsWhatItWrote) {
  for (int port : {0, 1, 7, 24}) {
    ASSERT_TRUE(WritePortFile(folder_, port));
    EXPECT_EQ(ReadPortFile(folder_), port);
  }
}

TEST_F(PortFileTest, ReadsTheNumberOrZero) {
  struct Case {
    const char* bytes;
    // Reading does not hold the number to the COM range: 30 and -4 come back as they are, but
    // 99999 gives 0. A comma ends the number, so "5,7" gives 5, while a letter after it, as in
    // "1x", spoils it and gives 0.
    int value;
  } cases[] = {{"3\r\n", 3},     {"3", 3},       {"30\r\n", 30}, {"", 0},
               {"\r\n", 0},      {"abc\r\n", 0}, {"-4\r\n", -4}, {" 12 \r\n", 12},
               {"99999\r\n", 0}, {"5,7\r\n", 5}, {"1x\r\n", 0},  {"+2\r\n", 2}};
  for (const auto& c : cases) {
    Put(c.bytes);
    EXPECT_EQ(ReadPortFile(folder_), c.value) << '"' << c.bytes << '"';
  }
}

TEST_F(PortFileTest, AFailedWriteLeavesTheOldFile) {
  Put("5\r\n");
  {
    // Files of one byte at most, as on a full disk: the new file breaks off.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    rlimit tiny = before;
    // The text for port 9 is three bytes, "9\r\n", so it cannot fit. With SIGXFSZ ignored the
    // write reports an error instead of ending the process. Only the soft limit is lowered, so it
    // can be raised again.
    tiny.rlim_cur = 1;
    if (::setrlimit(RLIMIT_FSIZE, &tiny) != 0) GTEST_SKIP() << "cannot limit file sizes";
    const bool written = WritePortFile(folder_, 9);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(written);
  }
  EXPECT_EQ(Bytes(), "5\r\n");
  // Nothing is left beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++entries;
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace dialset
