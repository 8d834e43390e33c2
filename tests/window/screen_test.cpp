/*
 * Writes values into the main window and reads them back, to pin down what its boxes keep, cut or
 * ignore. Whole areas go through WriteArea and ReadArea as one UnitConfiguration, so a box tied to
 * the wrong field shows up as a difference. The remaining tests cover the enabling of commands,
 * the status line, message boxes and the handlers behind the buttons. Messages do not open on
 * screen here: the fixture records them in `messages` and `log` and answers the questions from
 * `answers`.
 */
#include <QLabel>

#include "model/colours.h"
#include "model/defaults.h"
#include "model/field_table.h"
#include "window/message_box.h"
#include "window_fixture.h"

namespace dialset::test {
namespace {

// Every text a distinct value, every light a letter and an unusual colour.
UnitConfiguration Distinct(Area area) {
  // The defaults give the date indices valid values, which the loop then leaves alone because they
  // are positions in a list and not texts.
  UnitConfiguration c = area == Area::Green ? GreenAreaDefaults({2007, 5, 17}) : EmptyYellowArea();
  for (const auto& f : Fields()) {
    if (f.kind == FieldKind::DateIndex) continue;
    if (f.kind == FieldKind::Light) {
      TextOf(c, f.id) = "R";
      // The field's id goes into the blue part, so two lights that were swapped on the way would
      // not compare equal.
      LightColourOf(c, f.id) = Rgb(1, 2, static_cast<int>(f.id));
    } else {
      // One digit fits even a narrow box, so no width limit can spoil the comparison: id 13 gives
      // "3".
      TextOf(c, f.id) = std::to_string(static_cast<int>(f.id) % 10);
    }
  }
  // The yellow area holds its date as text. "JUNE" stays within the five characters that the month
  // box keeps.
  if (area == Area::Yellow) {
    c.YearText = "2012";
    c.MonthText = "JUNE";
    c.DateText = "30";
  }
  return c;
}

TEST_F(WindowTest, AnAreaReadsBackWhatWasWritten) {
  MainWindow& window = Window();
  for (Area area : {Area::Green, Area::Yellow}) {
    const UnitConfiguration written = Distinct(area);
    window.WriteArea(area, written);
    EXPECT_EQ(window.ReadArea(area), written);
  }
}

TEST_F(WindowTest, WritingCutsTextsAtTheirWidthsButNotTheGreenDate) {
  MainWindow& window = Window();
  UnitConfiguration green = window.ReadArea(Area::Green);
  green.Source(CallSource::CallButt).PhNr1 = std::string(30, '7');
  green.RoomNr = "123456789012";
  // Index 1 is a valid entry, so the date is left alone because WriteArea skips it and not because
  // the value was refused.
  green.YearIndex = 1;
  window.WriteArea(Area::Green, green);
  const UnitConfiguration read = window.ReadArea(Area::Green);
  EXPECT_EQ(read.Source(CallSource::CallButt).PhNr1, std::string(24, '7'));
  EXPECT_EQ(read.RoomNr, "1234567890");
  // With the title at index 0 and 2003 at 1, index 5 is 2007, the year set at start-up.
  EXPECT_EQ(read.YearIndex, 5);  // only start-up and Cancel Green Area set the date

  UnitConfiguration yellow = window.ReadArea(Area::Yellow);
  yellow.Source(CallSource::StaffAsist).Delay = "12345";  // a box without a limit
  // The same five digits go into a limited box too: here only "12" is left, while the staff box
  // keeps them all.
  yellow.Source(CallSource::CallButt).Delay = "12345";
  yellow.MonthText = "JANUARY";
  window.WriteArea(Area::Yellow, yellow);
  const UnitConfiguration shown = window.ReadArea(Area::Yellow);
  EXPECT_EQ(shown.Source(CallSource::StaffAsist).Delay, "12345");
  EXPECT_EQ(shown.Source(CallSource::CallButt).Delay, "12");
  EXPECT_EQ(shown.MonthText, "JANUA");
}

TEST_F(WindowTest, TheDeviceVersionBoxKeepsTwelveCharacters) {
  MainWindow& window = Window();
  window.SetDeviceSoftVersion("Version 24.2 extra");
  EXPECT_EQ(window.DeviceSoftVersion(), "Version 24.2");
}

TEST_F(WindowTest, CommandsAreSwitchedTogetherButExitStaysLive) {
  MainWindow& window = Window();
  const char* commandButtons[] = {"CmdReadDevice",       "CmdStoreNextValues", "CmdVerify",
                                  "CmdReadPalette",      "CommStorePalette",   "Com_Cancel",
                                  "CommClearYellowArea", "CmdSendYellow2Green"};
  window.SetCommandsEnabled(false);
  for (const char* name : commandButtons) EXPECT_FALSE(Find(name)->isEnabled()) << name;
  // The user must still be able to leave, pick a port or palette and edit new values while the
  // commands are off.
  for (const char* name : {"CmdExit", "ComboCOMPORT", "ComboStorePalette", "ComboReadPalette",
                           "TxtRedButtNewPhNr1", "CmdRedButtNewPrio"})
    EXPECT_TRUE(Find(name)->isEnabled()) << name;
  window.SetCommandsEnabled(true);
  for (const char* name : commandButtons) EXPECT_TRUE(Find(name)->isEnabled()) << name;
}

TEST_F(WindowTest, StatusAndMessagesGoWhereTheyBelong) {
  MainWindow& window = Window();
  window.SetStatus("Uploading Data..");
  EXPECT_EQ(TextIn("LabelStatus"), "Uploading Data..");
  // Only questions use up answers, so ShowMessage leaves this one for the first AskYesNo. The
  // second finds the list empty and gets the fixture's yes.
  answers = {false};
  window.ShowMessage("  Select COM PORT !    ", "Read from Device");
  EXPECT_FALSE(window.AskYesNo("  sure?  ", "Store into Device"));
  EXPECT_TRUE(window.AskYesNo("  sure?  ", "Store into Device"));
  EXPECT_EQ(messages,
            (std::vector<ShownMessage>{{"  Select COM PORT !    ", "Read from Device", false},
                                       {"  sure?  ", "Store into Device", true},
                                       {"  sure?  ", "Store into Device", true}}));
}

TEST_F(WindowTest, AMessageWithAReasonKeepsItsPromptAndShowsTheReasonUnderneath) {
  Window().ShowMessage("  Open COM Port !   ", "Read from Device",
                       "COM3 is /dev/ttyUSB0: permission denied");
  // The reason is logged as an entry of its own, so the prompt keeps its exact text, spaces
  // included.
  EXPECT_EQ(log, (std::vector<std::string>{"message:Read from Device|  Open COM Port !   ",
                                           "detail:COM3 is /dev/ttyUSB0: permission denied"}));

  // The box itself: no icon, the prompt as given, the reason behind "Show Details".
  const auto box = MakeMessageBox(nullptr, {"  Open COM Port !   ", "Read from Device", false,
                                            "COM3 is /dev/ttyUSB0: permission denied"});
  EXPECT_EQ(box->text(), "  Open COM Port !   ");
  EXPECT_EQ(box->windowTitle(), "Read from Device");
  EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
  EXPECT_EQ(box->detailedText(), "COM3 is /dev/ttyUSB0: permission denied");
  // An empty reason must leave the detailed text empty, as Qt adds the details button only when
  // there is some.
  EXPECT_TRUE(MakeMessageBox(nullptr, {"  Select COM PORT !    ", "Read from Device", false, ""})
                  ->detailedText()
                  .isEmpty());
}

// The handlers stay unset here. The window has to pass over such a click quietly, without a
// message and without touching the green area.
TEST_F(WindowTest, UnsetCommandsDoNothing) {
  MainWindow& window = Window();
  const UnitConfiguration green = window.ReadArea(Area::Green);
  for (const char* name :
       {"CmdReadDevice", "CmdStoreNextValues", "CmdVerify", "CmdReadPalette", "CommStorePalette"})
    Click(name);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(window.ReadArea(Area::Green), green);
}

TEST_F(WindowTest, CommandButtonsCallTheirHandlers) {
  std::vector<std::string> called;
  commands.readFromDevice = [&] { called.push_back("read"); };
  commands.storeIntoDevice = [&] { called.push_back("store"); };
  commands.verify = [&] { called.push_back("verify"); };
  commands.storeInPalette = [&] { called.push_back("store palette"); };
  commands.readFromPalette = [&] { called.push_back("read palette"); };
  // The window takes the handlers when it is built, so this call must come after they are set.
  Window();
  for (const char* name :
       {"CmdReadDevice", "CmdStoreNextValues", "CmdVerify", "CommStorePalette", "CmdReadPalette"})
    Click(name);
  EXPECT_EQ(called,
            (std::vector<std::string>{"read", "store", "verify", "store palette", "read palette"}));
}

}  // namespace
}  // namespace dialset::test
