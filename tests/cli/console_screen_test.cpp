/*
 * Drives ConsoleScreen with statuses, messages, questions and progress events, and compares the
 * bytes it writes. The screen writes to a temporary file that the fixture owns, and Written reads
 * that file back once the screen's scope has closed, so output from its destructor is included.
 * The second constructor argument selects terminal behaviour, with redraws in place and a bar, or
 * plain lines for a log. The remaining checks cover the desk that keeps the areas, RecordNumberOf,
 * and the escaping done by ConsoleText.
 */
#include "cli/console_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "cli/console_desk.h"

namespace dialset::test {
namespace {

// Everything the screen wrote.
class ConsoleScreenTest : public ::testing::Test {
 protected:
  // The flush and the rewind let the same stream be switched from writing to reading, and the loop
  // then reads until nothing is left.
  std::string Written() {
    std::fflush(file_.get());
    std::rewind(file_.get());
    std::string text;
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_.get())) > 0;)
      text.append(buffer, n);
    return text;
  }

  // std::tmpfile removes the file when it is closed, so the deleter is the whole clean-up.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{std::tmpfile(), &std::fclose};
};

TEST_F(ConsoleScreenTest, MessagesAndStatusesBecomeTrimmedLines) {
  {
    ConsoleScreen screen(file_.get(), false);
    screen.SetStatus("Trying to Connect! ");
    // An empty status leaves no line, not even a blank one.
    screen.SetStatus("");
    // Only the ends are trimmed; runs of blanks inside a text stay, as the palette message below
    // shows.
    screen.ShowMessage("  TIMEOUT! Check Serial Connection! (Device Soft Version)    ",
                       "Read from Device");
    screen.ShowMessage("  Invalid COM Port Number !  ", "Store into Device",
                       "COM3 is /dev/ttyS2: no such device");
    // The text is split at its line break: the first part follows the trimmed title, and the
    // second is trimmed and indented by four blanks, like the detail text above.
    screen.ShowMessage(
        "  The Information has NOT been STORED in  Palette Nr   4  !   \n"
        "  palette_4 :  disk full  ",
        "Store in Palette  ");
    // No input is given: the screen answers yes by itself and writes the question with Yes behind
    // it.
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
    screen.OnCommandEvent(command_event::Status{"Uploading Data.."});
    screen.OnCommandEvent(command_event::Status{"Uploading Parameter Nr = 6"});
    // The progress is appended to the status already on the line, with no second redraw. The bar
    // has one cell per record here: 6 of 24 gives 6 marks and 18 dots.
    screen.OnCommandEvent(command_event::Progress{ProgressPhase::RecordReceived, 6, 24});
    // The message clears the status line first and ends with a line feed, so nothing is left for
    // the destructor to clear.
    screen.ShowMessage("  VERIFY SUCEEDED !  ", "Verify");
  }
  EXPECT_EQ(Written(),
            "\r\033[KUploading Data.."
            "\r\033[KUploading Parameter Nr = 6 [######..................] 6/24"
            "\r\033[KVerify: VERIFY SUCEEDED !\n");
}

// The bar comes from the progress event alone: a status that names a record
// draws none by itself, and a log (no terminal) gets no bar at all.
TEST_F(ConsoleScreenTest, TheBarFollowsTheProgressEventNotTheStatusText) {
  {
    ConsoleScreen screen(file_.get(), true);
    screen.OnCommandEvent(command_event::Status{"Uploading Parameter Nr = 7"});
    screen.OnCommandEvent(command_event::Status{"Downloading Data"});
    // A total of 0 draws no bar, so the status stays as it was.
    screen.OnCommandEvent(command_event::Progress{ProgressPhase::DownloadRequested, 0, 0});
    screen.OnCommandEvent(command_event::Status{"Downloading Parameter Nr = 24"});
    // This status and its bar are still standing when the scope ends; the destructor clears them,
    // which is the final redraw sequence expected below.
    screen.OnCommandEvent(command_event::Progress{ProgressPhase::RecordSending, 24, 24});
  }
  EXPECT_EQ(Written(),
            "\r\033[KUploading Parameter Nr = 7"
            "\r\033[KDownloading Data"
            "\r\033[KDownloading Parameter Nr = 24 [########################] 24/24"
            "\r\033[K");

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> log{std::tmpfile(), &std::fclose};
  {
    ConsoleScreen screen(log.get(), false);
    screen.OnCommandEvent(command_event::Status{"Uploading Parameter Nr = 3"});
    screen.OnCommandEvent(command_event::Progress{ProgressPhase::RecordReceived, 3, 24});
  }
  // rewind also writes out what is still buffered, so no separate flush is needed.
  std::rewind(log.get());
  char buffer[128] = {};
  const size_t read = std::fread(buffer, 1, sizeof buffer - 1, log.get());
  EXPECT_EQ(std::string(buffer, read), "Uploading Parameter Nr = 3\n");
}

TEST_F(ConsoleScreenTest, TheAreasAndTheVersionBoxKeepWhatTheWindowWouldKeep) {
  // The console keeps no areas: the desk the palette commands run on does.
  ConsoleScreen console(file_.get(), false);
  ConsoleDesk screen(console);
  UnitConfiguration green;
  green.RoomNr = "204";
  // The two areas are kept apart: a write to green leaves yellow empty.
  screen.WriteArea(Area::Green, green);
  EXPECT_EQ(screen.ReadArea(Area::Green).RoomNr, "204");
  EXPECT_EQ(screen.ReadArea(Area::Yellow).RoomNr, "");
  // The text comes back as its first 12 characters, the length of "Version 24.2", and the rest is
  // dropped.
  screen.SetDeviceSoftVersion("Version 24.2xyz");
  EXPECT_EQ(screen.DeviceSoftVersion(), "Version 24.2");
  // 0 means no record: it is given for a text without a number and for a number past 24.
  EXPECT_EQ(RecordNumberOf("Downloading Parameter Nr = 24"), 24);
  EXPECT_EQ(RecordNumberOf("Uploading Data.."), 0);
  EXPECT_EQ(RecordNumberOf("Nr = 25"), 0);
}

// The unit's bytes (and an adapter's strings, a file's name) cannot drive
// the terminal: control bytes, DEL, every byte from 0x80 and the backslash
// become \xHH, which reads back to the same bytes.
TEST(ConsoleTextTest, EscapesEveryByteThatATerminalCouldTakeForACommand) {
  // One row holds a zero byte and needs the explicit length 3. Another splits its literal after
  // \x9B, as the hex escape would otherwise swallow the 3 and the 1 that follow. The backslash row
  // shows C:\x41 as C:\x5Cx41, so it cannot be mistaken for an escaped A.
  const struct {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"StMary-204", "StMary-204"},
      {"\x1B]0;owned\x07", "\\x1B]0;owned\\x07"},
      {"\x1B[2J\x9B"
       "31m",
       "\\x1B[2J\\x9B31m"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"line\r\nbreak\t", "line\\x0D\\x0Abreak\\x09"},
      {"Caf\xE9 \x7F\xFF", "Caf\\xE9 \\x7F\\xFF"},
      {"C:\\x41", "C:\\x5Cx41"},
      {" !~", " !~"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConsoleText(c.bytes), c.shown);
}

TEST_F(ConsoleScreenTest, StatusesMessagesAndDetailsAreEscaped) {
  {
    ConsoleScreen screen(file_.get(), true);
    screen.SetStatus("Uploading \x1B]0;x\x07 Nr = 3");
    screen.ShowMessage("  Verify  \x1B[2J  failed  ", "Verify\x9B",
                       "first line \x07\n  second \x1B line  ");
    screen.Say("unit.json: \"Facility\xE9\"");
  }
  const std::string written = Written();
  // The screen's own redraw is the only escape byte it writes.
  std::string withoutRedraws = written;
  // Each redraw is 4 bytes: carriage return, escape, [ and K. An escape byte that remains after
  // erasing them fails the check below.
  for (size_t at; (at = withoutRedraws.find("\r\x1B[K")) != std::string::npos;)
    withoutRedraws.erase(at, 4);
  // unsigned char keeps a byte such as 0xE9 at 233, where a signed char would print it as a
  // negative number.
  for (unsigned char c : withoutRedraws)
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << int(c) << " in " << written;
  EXPECT_NE(written.find("Uploading \\x1B]0;x\\x07 Nr = 3"), std::string::npos) << written;
  EXPECT_NE(written.find("Verify\\x9B: Verify  \\x1B[2J  failed\n"), std::string::npos) << written;
  // The detail is split at its line break before the escaping, since ConsoleText would turn the
  // line feed into \x0A.
  EXPECT_NE(written.find("    first line \\x07\n    second \\x1B line\n"), std::string::npos)
      << written;
  EXPECT_NE(written.find("unit.json: \"Facility\\xE9\"\n"), std::string::npos) << written;
}

}  // namespace
}  // namespace dialset::test
