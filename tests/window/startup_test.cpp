/*
 * Checks the state in which the main window comes up, before the user has done anything. What
 * start-up reads, such as `today`, the "CommPort" file, `folder` and the device's fields, is set
 * first, and only then does Window() build the window. The tests then compare the areas, lists,
 * buttons and timer with what those inputs should give. Failures such as an unreadable port number
 * or a folder that cannot be written must end in plain defaults, without a message box.
 */
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>

#include "model/defaults.h"
#include "window_fixture.h"

namespace dialset::test {
namespace {

TEST_F(WindowTest, GreenAreaStartsAtItsDefaultsDatedToday) {
  today = {2009, 11, 3};
  UnitConfiguration expected = GreenAreaDefaults(today);
  EXPECT_EQ(Window().ReadArea(Area::Green), expected);
  EXPECT_EQ(Find<QComboBox>("ComboNewYear")->currentText(), "2009");
  EXPECT_EQ(Find<QComboBox>("ComboNewMonth")->currentText(), "NOV");
  EXPECT_EQ(Find<QComboBox>("ComboNewDate")->currentText(), "3");
}

// A start-up date and the texts the three date lists must then show; `year` is the list's title
// when the year is out of range.
struct DateCase {
  CalendarDate today;
  const char* year;
  const char* month;
  const char* date;
};

TEST_F(WindowTest, YearListShowsTheTitleOutsideItsRange) {
  // The year list runs from 2003 to 2020. The cases take both ends and the year just beyond each,
  // where the year falls back to its title while month and day are still set.
  for (const auto& c :
       {DateCase{{2003, 1, 1}, "2003", "JAN", "1"}, DateCase{{2020, 6, 30}, "2020", "JUNE", "30"},
        DateCase{{2021, 7, 31}, "Year", "JULY", "31"},
        DateCase{{2002, 12, 9}, "Year", "DEC", "9"}}) {
    today = c.today;
    // Each case needs a start-up of its own, so it builds a window here instead of using the
    // fixture's.
    MainWindow window({host, *link, device, folder, [&] { return c.today; }, [] {}, {}});
    EXPECT_EQ(window.findChild<QComboBox*>("ComboNewYear")->currentText(), c.year);
    EXPECT_EQ(window.findChild<QComboBox*>("ComboNewMonth")->currentText(), c.month);
    EXPECT_EQ(window.findChild<QComboBox*>("ComboNewDate")->currentText(), c.date);
  }
}

TEST_F(WindowTest, YellowAreaStartsEmpty) {
  EXPECT_EQ(Window().ReadArea(Area::Yellow), EmptyYellowArea());
  EXPECT_EQ(Window().DeviceSoftVersion(), "");
  EXPECT_EQ(TextIn("LabelStatus"), "");
}

TEST_F(WindowTest, StartUpLeavesTheWindowAtRest) {
  // Zero is put in first so that the 5.0 checked below can only come from start-up.
  device.AnswerTimeout = 0;
  MainWindow& window = Window();
  EXPECT_EQ(device.AnswerTimeout, 5.0);

  auto* timer = window.findChild<QTimer*>("Timer1");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 100);

  for (const char* name :
       {"CmdReadDevice", "CmdStoreNextValues", "CmdVerify", "CmdReadPalette", "CommStorePalette",
        "Com_Cancel", "CommClearYellowArea", "CmdSendYellow2Green", "CmdExit"})
    EXPECT_TRUE(Find(name)->isEnabled()) << name;
  // Nothing lets the user change the installation date or the maintenance number.
  for (const char* name :
       {"ComboNewYear", "ComboNewMonth", "ComboNewDate", "TxtMaintenanceNewPhNr"})
    EXPECT_FALSE(Find(name)->isEnabled()) << name;
  for (const char* name : {"CmdNewCancelAtSource", "CmdCancelAtSource"}) {
    // The window is not shown in this test, so isVisible would be false for all its children.
    // isHidden tells whether the button itself was hidden.
    EXPECT_TRUE(Find(name)->isHidden()) << name;
    EXPECT_FALSE(Find(name)->isEnabled()) << name;
  }
  EXPECT_EQ(TextIn("CmdNewCancelAtSource"), "N");
  // Only the first twelve characters are compared; whatever follows the number is left open.
  EXPECT_EQ(window.PcSoftVersion().substr(0, 12), "Version 24.2");
  EXPECT_TRUE(window.Indicators().AllLowered());
  EXPECT_TRUE(log.empty());  // no message, no close
}

TEST_F(WindowTest, CaptionNamesTheProductAndItsVersion) {
  const QString title = Window().windowTitle();
  EXPECT_TRUE(title.contains("DialSet")) << title.toStdString();
  EXPECT_TRUE(title.contains("Version 24.2")) << title.toStdString();
  const Qt::WindowFlags flags = Window().windowFlags();
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
}

TEST_F(WindowTest, TheWindowFrameCannotCloseTheWindow) {
  MainWindow& window = Window();
  window.show();
  // close() returns false when the window ignores the close event, and the window then stays open.
  EXPECT_FALSE(window.close());
  QCloseEvent event;
  // Sending the event directly reaches the same handler. A QCloseEvent starts out accepted, so the
  // window has to ignore it explicitly.
  QCoreApplication::sendEvent(&window, &event);
  EXPECT_FALSE(event.isAccepted());
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(log.empty());
}

struct PortFileCase {
  const char* name;
  // A missing file and an empty one are different cases: start-up creates the first and leaves the
  // second empty.
  std::optional<std::string> bytes;  // nothing: no file
  int chosenPort;
  int listIndex;
  const char* listText;
};

class PortFileAtStartUp : public WindowTest, public ::testing::WithParamInterface<PortFileCase> {};

TEST_P(PortFileAtStartUp, PresetsThePortList) {
  const PortFileCase& c = GetParam();
  if (c.bytes) WritePortFileBytes(*c.bytes);
  // 99 is in none of the cases, so a start-up that failed to set the port would be noticed.
  device.ChosenPort = 99;
  MainWindow& window = Window();
  auto* list = Find<QComboBox>("ComboCOMPORT");
  // The number from the file and the list's index are checked apart, because they differ when the
  // list has no such item: 25 is kept as the port while the list shows its title.
  EXPECT_EQ(device.ChosenPort, c.chosenPort);
  EXPECT_EQ(window.PortListIndex(), c.listIndex);
  EXPECT_EQ(list->currentText().toStdString(), c.listText);
  // Start-up writes only when there is no file. Existing bytes stay as they are, even when they
  // hold no usable number.
  EXPECT_EQ(PortFileBytes(), c.bytes ? *c.bytes : std::string("0\r\n"));
  EXPECT_TRUE(messages.empty());
}

// 24 is the list's last port, so 25 and 30 fall back to index 0. "COM3" does not begin with a
// number and counts as 0. -2 is kept as the port but gives index -1, with the title still showing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortFileAtStartUp,
    ::testing::Values(PortFileCase{"Missing", std::nullopt, 0, 0, "COM Select"},
                      PortFileCase{"Three", "3\r\n", 3, 3, "COM3"},
                      PortFileCase{"One", "1\r\n", 1, 1, "COM1"},
                      PortFileCase{"TwentyFour", "24\r\n", 24, 24, "COM24"},
                      PortFileCase{"TwentyFive", "25\r\n", 25, 0, "COM Select"},
                      PortFileCase{"Thirty", "30\r\n", 30, 0, "COM Select"},
                      PortFileCase{"Zero", "0\r\n", 0, 0, "COM Select"},
                      PortFileCase{"Empty", "", 0, 0, "COM Select"},
                      PortFileCase{"Garbage", "COM3\r\n", 0, 0, "COM Select"},
                      PortFileCase{"Negative", "-2\r\n", -2, -1, "COM Select"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, TextTypedIntoThePortListChoosesNoItem) {
  WritePortFileBytes("5\r\n");
  MainWindow& window = Window();
  auto* list = Find<QComboBox>("ComboCOMPORT");
  EXPECT_EQ(window.PortListIndex(), 5);
  // Qt changes only the text here and leaves the combo box's current index at 5, so PortListIndex
  // cannot simply return that index.
  list->setEditText("COM77");
  EXPECT_EQ(window.PortListIndex(), -1);
  list->setCurrentIndex(7);
  EXPECT_EQ(window.PortListIndex(), 7);
}

TEST_F(WindowTest, ThePortListTellsWhereTheChosenPortLeads) {
  WritePortFileBytes("3\r\n");
  Window();
  auto* list = Find<QComboBox>("ComboCOMPORT");
  // Without a link in the folder COM3 stands for the built-in port numbered one lower, ttyS2.
  EXPECT_TRUE(list->toolTip().contains("ttyS2")) << list->toolTip().toStdString();
  // The link is made after start-up, so the tooltip must be worked out from the folder as it is
  // now.
  std::filesystem::create_symlink("/dev/null", folder / "COM4");
  list->setCurrentIndex(4);
  EXPECT_TRUE(list->toolTip().contains("/dev/null")) << list->toolTip().toStdString();
  list->setCurrentIndex(0);
  EXPECT_TRUE(list->toolTip().isEmpty());
}

TEST_F(WindowTest, AFolderWithoutRoomForThePortFileStillStarts) {
  // The path has to change before Window() is called, as start-up takes the folder from there.
  // With its parent missing, "CommPort" can be neither read nor created.
  folder /= "missing-subfolder";  // cannot be written into
  MainWindow& window = Window();
  EXPECT_EQ(device.ChosenPort, 0);
  EXPECT_EQ(window.PortListIndex(), 0);
  EXPECT_EQ(window.ReadArea(Area::Green), GreenAreaDefaults(today));
  EXPECT_TRUE(messages.empty());
}

TEST_F(WindowTest, PaletteListsStartAtTheirTitle) {
  MainWindow& window = Window();
  EXPECT_EQ(window.PaletteListIndex(PaletteList::Store), 0);
  EXPECT_EQ(window.PaletteListIndex(PaletteList::Read), 0);
  auto* list = Find<QComboBox>("ComboReadPalette");
  // The title and twelve palettes make 13 items, so an index is also the palette's number.
  ASSERT_EQ(list->count(), 13);
  EXPECT_EQ(list->itemText(0), "Palette Nr");
  EXPECT_EQ(list->itemText(12), "Palette 12");
  // Moving one list must leave the other at its title, as each keeps its own choice.
  list->setCurrentIndex(4);
  EXPECT_EQ(window.PaletteListIndex(PaletteList::Read), 4);
  EXPECT_EQ(window.PaletteListIndex(PaletteList::Store), 0);
}

}  // namespace
}  // namespace dialset::test
