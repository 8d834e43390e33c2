/*
 * Presses the window's three area commands, Copy & Paste and the two Cancels, and checks what they
 * ask, what they change and what they leave alone. The Yellow Area is filled from one invented
 * device reading, the command is clicked, and both areas are read back and compared as whole
 * configurations. The fixture's message list and log show which question was put and whether the
 * port was closed before it. A preset answer decides how a question ends, and the fixture's date
 * stands for today.
 */
#include <QAbstractButton>
#include <QComboBox>

#include "model/colours.h"
#include "model/defaults.h"
#include "model/field_table.h"
#include "model/lights.h"
#include "window/qt_colours.h"
#include "window_fixture.h"

namespace dialset::test {
namespace {

// The questions are compared as whole messages, so the runs of blanks in these texts count.
const ShownMessage kCopyQuestion{"   COPY & PASTE       Yellow_Area  TO  Green_Area ??   ",
                                 "Copy & Paste    ", true};
const ShownMessage kCancelGreenQuestion{"        CANCEL Green Area.", "Cancel", true};
const ShownMessage kCancelYellowQuestion{"        CANCEL YELLOW Area.", "Cancel", true};

// What a read might have left in the Yellow Area.
UnitConfiguration ReadFromADevice() {
  // Numbers carry the source's index, so a value landing in the wrong source shows up: index 3
  // gets PhNr1 "103", PhNr2 "203" and Delay "4".
  UnitConfiguration yellow = EmptyYellowArea();
  for (int s = 0; s < kFullSourceCount; ++s) {
    auto& source = yellow.Sources[s];
    source.PhNr1 = "10" + std::to_string(s);
    source.PhNr2 = "20" + std::to_string(s);
    source.Delay = std::to_string(s + 1);
    source.Redial1 = "N";
    source.Redial2 = "Y";
    source.Silent = "Y";
    source.Light = " ";
    // Stays within the priorities 1 to 6: index 5 gives "6" and index 6 starts again at "1".
    source.Prio = std::to_string(s % 6 + 1);
  }
  yellow.Source(CallSource::CallButt).Light = "G";
  yellow.Source(CallSource::CallButt).LightColour = colour::Green;
  // A letter that stands for no light colour; pasting must turn it into no light, as it does with
  // the blanks set in the loop.
  yellow.Source(CallSource::CodeBlue).Light = "x";
  yellow.StaffINPhNr = "301";
  yellow.StaffOUTPhNr = "302";
  yellow.StaffInOutDelay = "5";
  yellow.StaffInOutSilent = "Y";
  yellow.StaffINLight = "W";
  yellow.StaffINLightColour = colour::White;
  yellow.MaintenancePhNr = "401";
  yellow.MaintenanceDelay = "9";
  yellow.CancelPhNr = "501";
  yellow.CancelDelay = ".5";
  yellow.CancelByPhone = "Y";
  yellow.CancelAtSource = "Y";
  yellow.FlashDelay = "100";
  yellow.PreFlashDelay = "150";
  yellow.PauseDelay = "900";
  yellow.FacilityName = "StMary";
  yellow.RoomNr = "12";
  yellow.SerialNr = "SN42";
  // The Yellow Area holds its date as texts, while the Green Area holds list indexes.
  yellow.YearText = "2011";
  yellow.MonthText = "MAR";
  yellow.DateText = "9";
  return yellow;
}

TEST_F(WindowTest, CopyAndPasteTakesTheYellowValuesIntoTheGreenArea) {
  MainWindow& window = Window();
  window.WriteArea(Area::Yellow, ReadFromADevice());
  window.SetStatus("idle");
  Click("CmdSendYellow2Green");

  EXPECT_EQ(messages, std::vector<ShownMessage>{kCopyQuestion});
  const UnitConfiguration green = window.ReadArea(Area::Green);
  // Pendant has index 3, hence "203", and StaffAsist index 6, hence the delay "7".
  EXPECT_EQ(green.Source(CallSource::Pendant).PhNr2, "203");
  EXPECT_EQ(green.Source(CallSource::StaffAsist).Delay, "7");
  EXPECT_EQ(green.Source(CallSource::BedButt).Redial1, "N");
  EXPECT_EQ(green.MaintenancePhNr, "401");  // although nobody can type it
  EXPECT_EQ(green.CancelByPhone, "Y");
  EXPECT_EQ(green.FacilityName, "StMary");
  EXPECT_EQ(green.PauseDelay, "900");
  // Lights: a letter takes its colour, the device's blank and unknown letters no light.
  EXPECT_EQ(green.Source(CallSource::CallButt).Light, "G");
  EXPECT_EQ(green.Source(CallSource::CallButt).LightColour, colour::Green);
  EXPECT_EQ(green.Source(CallSource::BedButt).Light, "");
  EXPECT_EQ(green.Source(CallSource::BedButt).LightColour, colour::GreenCell);
  EXPECT_EQ(green.Source(CallSource::CodeBlue).Light, "");
  EXPECT_EQ(green.Source(CallSource::CodeBlue).LightColour, colour::CodeBlueRow);
  EXPECT_EQ(green.StaffINLight, "W");
  // Not copied: the date, cancel at source; and nothing else is touched.
  EXPECT_EQ(green.YearIndex, 5);
  EXPECT_EQ(green.MonthIndex, 5);
  EXPECT_EQ(green.DateIndex, 17);
  EXPECT_EQ(green.CancelAtSource, "N");
  EXPECT_EQ(TextIn("LabelStatus"), "idle");
  EXPECT_EQ(window.ReadArea(Area::Yellow).FacilityName, "StMary");
  EXPECT_EQ(log.size(), 1u);  // the question only: the port was not touched
}

// With nothing read, the paste still runs and overwrites the green defaults with empty texts. The
// expectation starts from an empty Yellow Area and then puts back what belongs to Green: its own
// light-off colours, the cancel at source and the start-up date.
TEST_F(WindowTest, CopyAndPasteRightAfterStartUpEmptiesTheGreenValues) {
  MainWindow& window = Window();
  Click("CmdSendYellow2Green");
  UnitConfiguration expected = EmptyYellowArea();
  // The off colour depends on the area and on whether the light stands in the Code Blue row, so it
  // is worked out per light.
  for (const auto& f : Fields())
    if (f.kind == FieldKind::Light)
      LightColourOf(expected, f.id) = LightOffColour(Area::Green, f.codeBlueRow);
  expected.CancelAtSource = "N";
  expected.YearIndex = 5;
  expected.MonthIndex = 5;
  expected.DateIndex = 17;
  EXPECT_EQ(window.ReadArea(Area::Green), expected);
}

struct QuestionCase {
  const char* button;
  ShownMessage question;
  bool closesPort;
};

class AreaCommandAnsweredNo : public WindowTest,
                              public ::testing::WithParamInterface<QuestionCase> {};

// Runs once for each of the three commands with the answer no. Both areas and the device version
// must come through unchanged; the port is the one thing that may differ.
TEST_P(AreaCommandAnsweredNo, ChangesNeitherArea) {
  const QuestionCase& c = GetParam();
  MainWindow& window = Window();
  window.WriteArea(Area::Yellow, ReadFromADevice());
  window.SetDeviceSoftVersion("Version 24.2");
  // Moves the Green Area away from its defaults, so a Cancel that went ahead despite the no would
  // be noticed.
  Click("CmdRF1ButtNewLight");
  const UnitConfiguration green = window.ReadArea(Area::Green);
  const UnitConfiguration yellow = window.ReadArea(Area::Yellow);
  link->open = true;
  answers = {false};

  Click(c.button);

  EXPECT_EQ(messages, std::vector<ShownMessage>{c.question});
  EXPECT_EQ(window.ReadArea(Area::Green), green);
  EXPECT_EQ(window.ReadArea(Area::Yellow), yellow);
  EXPECT_EQ(window.DeviceSoftVersion(), "Version 24.2");
  // The two Cancels close an open port before they ask, whatever the answer.
  EXPECT_EQ(link->open, !c.closesPort);
  if (c.closesPort) {
    // The log also records the question, so "close" in front proves the order and not just the
    // closing.
    EXPECT_EQ(log.front(), "close");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, AreaCommandAnsweredNo,
    ::testing::Values(QuestionCase{"CmdSendYellow2Green", kCopyQuestion, false},
                      QuestionCase{"Com_Cancel", kCancelGreenQuestion, true},
                      QuestionCase{"CommClearYellowArea", kCancelYellowQuestion, true}));

TEST_F(WindowTest, CancelGreenAreaRestoresTheDefaultsDatedToday) {
  MainWindow& window = Window();
  window.WriteArea(Area::Yellow, ReadFromADevice());
  // Fills the Green Area with foreign values first; otherwise restoring the defaults would change
  // next to nothing and prove little.
  Click("CmdSendYellow2Green");  // the Green Area now holds the device's values
  Click("CmdRedButtNewLight");
  today = {2021, 2, 28};  // the day has changed since start-up
  link->open = true;
  // Drops the question put by Copy & Paste, so the checks below see Cancel alone.
  messages.clear();
  log.clear();

  Click("Com_Cancel");

  EXPECT_EQ(messages, std::vector<ShownMessage>{kCancelGreenQuestion});
  EXPECT_EQ(log.front(), "close");  // before the question
  EXPECT_FALSE(link->open);
  EXPECT_EQ(window.ReadArea(Area::Green), GreenAreaDefaults(today));
  // For 2021 the list shows its "Year" entry instead of a number, while the month still follows
  // today's date.
  EXPECT_EQ(Find<QComboBox>("ComboNewYear")->currentText(), "Year");
  EXPECT_EQ(Find<QComboBox>("ComboNewMonth")->currentText(), "FEB");
  EXPECT_EQ(window.ReadArea(Area::Yellow), ReadFromADevice());
}

TEST_F(WindowTest, CancelGreenAreaEnablesTheTwoDeviceButtonsOnly) {
  Window();
  // Two of the four disabled buttons are expected back; the other two show that the command does
  // not enable the rest.
  for (const char* name : {"CmdReadDevice", "CmdStoreNextValues", "CmdVerify", "CmdReadPalette"})
    Find(name)->setEnabled(false);
  Click("Com_Cancel");
  EXPECT_TRUE(Find("CmdReadDevice")->isEnabled());
  EXPECT_TRUE(Find("CmdStoreNextValues")->isEnabled());
  EXPECT_FALSE(Find("CmdVerify")->isEnabled());
  EXPECT_FALSE(Find("CmdReadPalette")->isEnabled());
}

TEST_F(WindowTest, CancelYellowAreaEmptiesItAndTheDeviceVersion) {
  MainWindow& window = Window();
  window.WriteArea(Area::Yellow, ReadFromADevice());
  window.SetDeviceSoftVersion("Version 24.2");
  // A value set by hand, to show further down that clearing the area leaves the progress square
  // where it was.
  window.Indicators().ReadDotIndex = 3;
  window.SetCommandsEnabled(false);
  // Disabling the commands takes this button along, and a disabled button ignores a click, so it
  // is enabled again by itself.
  window.findChild<QWidget*>("CommClearYellowArea")->setEnabled(true);
  const UnitConfiguration green = window.ReadArea(Area::Green);
  link->open = true;

  Click("CommClearYellowArea");

  EXPECT_EQ(messages, std::vector<ShownMessage>{kCancelYellowQuestion});
  EXPECT_EQ(log.front(), "close");
  UnitConfiguration expected = EmptyYellowArea();
  // The reading put "Y" there, and clearing keeps it, so a plain empty area would not match.
  expected.CancelAtSource = "Y";  // the hidden button is not touched
  EXPECT_EQ(window.ReadArea(Area::Yellow), expected);
  EXPECT_EQ(BackColourOf(*Find("CmdCodeBlueButtLight")), colour::CodeBlueRow);
  EXPECT_EQ(BackColourOf(*Find("CmdRedButtLight")), colour::YellowCell);
  EXPECT_EQ(window.DeviceSoftVersion(), "");
  EXPECT_EQ(window.ReadArea(Area::Green), green);
  EXPECT_EQ(window.Indicators().ReadDotIndex, 3);
  // Unlike Cancel Green Area, which enables two device buttons, this command leaves the disabled
  // commands as they are.
  EXPECT_FALSE(Find("CmdVerify")->isEnabled());
}

}  // namespace
}  // namespace dialset::test
