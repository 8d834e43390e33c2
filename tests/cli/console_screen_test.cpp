#include "cli/console_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace dialset::test {
namespace {

// Everything the screen wrote.
class ConsoleScreenTest : public ::testing::Test {
 protected:
  std::string Written() {
    std::fflush(file_.get());
    std::rewind(file_.get());
    std::string text;
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_.get())) > 0;)
      text.append(buffer, n);
    return text;
  }

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{std::tmpfile(), &std::fclose};
};

TEST_F(ConsoleScreenTest, MessagesAndStatusesBecomeTrimmedLines) {
  {
    ConsoleScreen screen(file_.get(), false);
    screen.SetStatus("Trying to Connect! ");
    screen.SetStatus("");
    screen.ShowMessage("  TIMEOUT! Check Serial Connection! (Device Soft Version)    ",
                       "Read from Device");
    screen.ShowMessage("  Invalid COM Port Number !  ", "Store into Device",
                       "COM3 is /dev/ttyS2: no such device");
    screen.ShowMessage(
        "  The Information has NOT been STORED in  Palette Nr   4  !   \n"
        "  palette_4 :  disk full  ",
        "Store in Palette  ");
    EXPECT_TRUE(screen.AskYesNo("  STORE in DEVICE !  Device Soft Version Is Correct !  ",
                                "Store into Device"));
  }
  EXPECT_EQ(Written(),
            "Trying to Connect!\n"
            "Read from Device: TIMEOUT! Check Serial Connection! (Device Soft Version)\n"
            "Store into Device: Invalid COM Port Number !\n"
            "    COM3 is /dev/ttyS2: no such device\n"
            "Store in Palette: The Information has NOT been STORED in  Palette Nr   4  !\n"
            "    palette_4 :  disk full\n"
            "Store into Device: STORE in DEVICE !  Device Soft Version Is Correct ! Yes\n");
}

TEST_F(ConsoleScreenTest, OnATerminalTheStatusIsRedrawnInPlaceWithABarForRecords) {
  {
    ConsoleScreen screen(file_.get(), true);
    screen.SetStatus("Uploading Data..");
    screen.SetStatus("Uploading Parameter Nr = 6");
    screen.ShowMessage("  VERIFY SUCEEDED !  ", "Verify");
  }
  EXPECT_EQ(Written(),
            "\r\033[KUploading Data.."
            "\r\033[KUploading Parameter Nr = 6 [######..................] 6/24"
            "\r\033[KVerify: VERIFY SUCEEDED !\n");
}

TEST_F(ConsoleScreenTest, TheAreasAndTheVersionBoxKeepWhatTheWindowWouldKeep) {
  ConsoleScreen screen(file_.get(), false);
  UnitConfiguration green;
  green.RoomNr = "204";
  screen.WriteArea(Area::Green, green);
  EXPECT_EQ(screen.ReadArea(Area::Green).RoomNr, "204");
  EXPECT_EQ(screen.ReadArea(Area::Yellow).RoomNr, "");
  screen.SetDeviceSoftVersion("Version 24.2xyz");
  EXPECT_EQ(screen.DeviceSoftVersion(), "Version 24.2");
  EXPECT_EQ(RecordNumberOf("Downloading Parameter Nr = 24"), 24);
  EXPECT_EQ(RecordNumberOf("Uploading Data.."), 0);
  EXPECT_EQ(RecordNumberOf("Nr = 25"), 0);
}

}  // namespace
}  // namespace dialset::test
