// The port finder and the port list's hints, in the real window with made-up
// lists of the system's ports.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <fstream>

#include "support/made_up_ports.h"
#include "window/port_finder_dialog.h"
#include "window/port_hints.h"
#include "window_fixture.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// Drives the finder as a user would, by clicking buttons and reading labels found by object name.
// The tests fill `ports`, `folder` and `answers` from the base fixture before the step that reads
// them, and look at `messages` afterwards to see which boxes were shown.
class PortFinderTest : public WindowTest {
 protected:
  // The window once it has been shown and its first reading of the ports,
  // which waits for the first paint, is done.
  MainWindow& StartedWindow() {
    MainWindow& window = Window();
    window.show();
    auto* hints = window.findChild<PortHints*>();
    EXPECT_NE(hints, nullptr);
    // EXPECT_NE does not stop the test, so this guard keeps a missing PortHints from being
    // dereferenced in the wait.
    if (hints) {
      // The scan needs the event loop, which qWaitFor keeps running. It returns as soon as the
      // scan is done; 15 seconds is only the upper limit.
      EXPECT_TRUE(QTest::qWaitFor([hints] { return hints->FirstScanDone(); }, 15000));
    }
    return window;
  }

  // The click returns with the dialog already open, so it does not block the caller, and a test
  // can go on using the main window beside it.
  PortFinderDialog& OpenFinder() {
    Click("CmdPorts");
    auto* finder = Window().findChild<PortFinderDialog*>("PortFinder");
    EXPECT_NE(finder, nullptr);
    EXPECT_TRUE(finder->isVisible());
    return *finder;
  }

  QTableWidget& Table(PortFinderDialog& finder) {
    return *finder.findChild<QTableWidget*>("TablePorts");
  }

  // A table gives null for a cell without an item, so this needs the dialog to put an item even
  // where the text is empty, as in most columns of the kNoRights row.
  std::vector<std::string> Row(PortFinderDialog& finder, int row) {
    std::vector<std::string> cells;
    QTableWidget& table = Table(finder);
    for (int column = 0; column < table.columnCount(); ++column)
      cells.push_back(table.item(row, column)->text().toStdString());
    return cells;
  }

  // Chooses the port of `row` and COMn, and presses Assign.
  void AssignThroughTheDialog(PortFinderDialog& finder, int row, int com) {
    Table(finder).selectRow(row);
    // This list has no title entry: COM1 is at index 0, so COM3 is chosen with index 2. In the
    // main window's list the title takes index 0 and COM3 is at 3.
    finder.findChild<QComboBox*>("ComboAssignCOM")->setCurrentIndex(com - 1);
    // A click on a disabled button does nothing, so callers must have a port selected and the
    // commands enabled.
    finder.findChild<QPushButton*>("CmdAssignPort")->click();
  }

  std::string Said(PortFinderDialog& finder, const char* label) {
    return finder.findChild<QLabel*>(label)->text().toStdString();
  }

  // An item without a tooltip gives an empty string here, which is what the title entry is checked
  // for.
  std::string ItemTip(int index) {
    return Find<QComboBox>("ComboCOMPORT")
        ->itemData(index, Qt::ToolTipRole)
        .toString()
        .toStdString();
  }

  // Bold is the main window's sign that an adapter is plugged in to which no COMn leads.
  bool ButtonIsBold() { return Find<QPushButton>("CmdPorts")->font().bold(); }
};

TEST_F(PortFinderTest, ListsEveryPortWithItsNamesMakeRightsAndCOMn) {
  ports.Set({kFtdi, kAcm, kNoRights, kBusy});
  // The link has to be there before the finder opens, because the table is checked straight away,
  // without waiting for a refresh.
  fs::create_symlink(kAcm.path, folder / "COM9");
  PortFinderDialog& finder = OpenFinder();
  ASSERT_EQ(Table(finder).rowCount(), 4);
  using Cells = std::vector<std::string>;
  // The cells run: path, COMn, rights, description, maker, serial number, vendor and product id,
  // stable name. The ids are four lower-case hex digits each, so 0x0403 and 0x6001 give
  // "0403:6001".
  EXPECT_EQ(Row(finder, 0), (Cells{"/dev/ttyUSB0", "none yet", "read and write", "FT232R USB UART",
                                   "FTDI", "A12345", "0403:6001", kFtdi.stableName}));
  EXPECT_EQ(Row(finder, 1), (Cells{"/dev/ttyACM0", "COM9", "read and write", "",
                                   "Arduino (www.arduino.cc)", "", "2341:0043", ""}));
  // A COMn without an entry in the folder falls back to the built-in port numbered one lower, so
  // COM5 is /dev/ttyS4 although no link was made.
  EXPECT_EQ(Row(finder, 2), (Cells{"/dev/ttyS4", "COM5", "no rights", "", "", "", "", ""}))
      << "with no entry COM5 is /dev/ttyS4";
  EXPECT_EQ(Row(finder, 3), (Cells{"/dev/ttyUSB1", "none yet", "busy (process 4321)",
                                   "CP2102 USB to UART Bridge Controller", "Silicon Labs", "0001",
                                   "10c4:ea60", ""}));
}

TEST_F(PortFinderTest, APortThatCannotBeUsedSaysWhatFixesIt) {
  ports.Set({kFtdi, kNoRights, kBusy});
  PortFinderDialog& finder = OpenFinder();
  // The rows keep the order given to `ports.Set`, so row 1 is kNoRights and row 2 is kBusy. The
  // advice label follows the selected row.
  Table(finder).selectRow(1);
  const std::string rights = Said(finder, "LabelPortAdvice");
  EXPECT_NE(rights.find("sudo adduser $USER dialout"), std::string::npos) << rights;
  EXPECT_NE(rights.find("log in again"), std::string::npos) << rights;
  Table(finder).selectRow(2);
  const std::string busy = Said(finder, "LabelPortAdvice");
  EXPECT_NE(busy.find("process 4321"), std::string::npos) << busy;
  // Going back to the usable port shows that the advice is replaced and nothing of the busy port's
  // text remains.
  Table(finder).selectRow(0);
  EXPECT_EQ(Said(finder, "LabelPortAdvice"),
            "No COMn leads to /dev/ttyUSB0 yet: pick one and press Assign.");
}

TEST_F(PortFinderTest, AssigningCOM3LinksItToTheStableNameAndChoosesIt) {
  ports.Set({kFtdi, kAcm});
  MainWindow& window = Window();
  PortFinderDialog& finder = OpenFinder();
  AssignThroughTheDialog(finder, 0, 3);
  // read_symlink gives the text stored in the link without following it, so the check works
  // although the made-up adapter does not exist on the test machine.
  EXPECT_EQ(fs::read_symlink(folder / "COM3"), kFtdi.stableName);
  EXPECT_EQ(window.PortListIndex(), 3);
  EXPECT_EQ(PortFileBytes(), "0\r\n") << "only a device command takes the list's choice";
  EXPECT_TRUE(messages.empty());
  // No wait comes before this check: the table must already show the new link when the click on
  // Assign returns.
  EXPECT_EQ(Row(finder, 0)[1], "COM3");
  EXPECT_NE(Said(finder, "LabelAssignResult").find("COM3 now leads to " + kFtdi.stableName),
            std::string::npos);
  // The tip gives the link's own target first, then in brackets the description and the device
  // path, since the stable name alone does not show which tty it is.
  EXPECT_EQ(ItemTip(3), "COM3 \u2192 " + kFtdi.stableName + " (FT232R USB UART, /dev/ttyUSB0)");

  // The adapter without a stable name is linked by its path.
  AssignThroughTheDialog(finder, 1, 4);
  EXPECT_EQ(fs::read_symlink(folder / "COM4"), kAcm.path);
  EXPECT_EQ(window.PortListIndex(), 4);
}

TEST_F(PortFinderTest, AnExistingCOM3LinkIsReplacedOnlyAfterYes) {
  ports.Set({kFtdi});
  fs::create_symlink("/dev/ttyUSB7", folder / "COM3");
  // Starting at COM5 makes both outcomes visible: after No the list still stands at 5, after Yes
  // it moves to 3.
  WritePortFileBytes("5\r\n");
  MainWindow& window = Window();
  PortFinderDialog& finder = OpenFinder();

  // The next yes/no question takes its answer from this list, so it must be set before Assign is
  // pressed.
  answers = {false};
  AssignThroughTheDialog(finder, 0, 3);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Ports");
  EXPECT_TRUE(messages[0].yesNo);
  EXPECT_NE(messages[0].prompt.find("COM3 leads to /dev/ttyUSB7 now"), std::string::npos);
  EXPECT_EQ(fs::read_symlink(folder / "COM3"), "/dev/ttyUSB7");
  EXPECT_EQ(window.PortListIndex(), 5) << "No changes nothing";

  answers = {true};
  AssignThroughTheDialog(finder, 0, 3);
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(fs::read_symlink(folder / "COM3"), kFtdi.stableName);
  EXPECT_EQ(window.PortListIndex(), 3);
}

TEST_F(PortFinderTest, AFileNamedCOM3IsNeverReplacedAndTheDialogSaysWhy) {
  ports.Set({kFtdi});
  std::ofstream(folder / "COM3") << "the user's notes";
  MainWindow& window = Window();
  PortFinderDialog& finder = OpenFinder();
  AssignThroughTheDialog(finder, 0, 3);
  // A file is refused without a question, since no answer could allow the replacement; the reason
  // goes into the dialog's label instead.
  EXPECT_TRUE(messages.empty());
  // symlink_status looks at the entry itself. With plain status, a link put in the file's place
  // could pass if it led to a regular file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "COM3")));
  EXPECT_EQ(fs::file_size(folder / "COM3"), std::string("the user's notes").size());
  // The list keeps its title because a port is chosen only when the assignment has succeeded.
  EXPECT_EQ(window.PortListIndex(), 0);
  const std::string why = Said(finder, "LabelAssignResult");
  EXPECT_NE(why.find("COM3 in the working folder is a file, not a link"), std::string::npos) << why;
}

TEST_F(PortFinderTest, WithWindowsNamingTheFolderIsLeftUntouched) {
  FixedPortList windowsPorts({{"COM3", "", "USB Serial Port", "FTDI", "A1", 0x0403, 0x6001}});
  std::vector<int> chosen;
  // The dialog is built directly, without the main window, so the naming can be set to Windows on
  // any platform. The lambda stands in for the main window and notes each COMn the dialog passes
  // on.
  PortFinderDialog finder(
      {windowsPorts, folder, PortNaming::Windows, {}, [&](int com) { chosen.push_back(com); }, {}});
  finder.show();
  ASSERT_EQ(Table(finder).rowCount(), 1);
  EXPECT_EQ(Row(finder, 0)[1], "COM3");
  AssignThroughTheDialog(finder, 0, 3);
  EXPECT_EQ(chosen, std::vector<int>{3});
  // This holds only because the test builds no main window, whose start-up would write a
  // "CommPort" into the folder.
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(PortFinderTest, TheListRefreshesByItselfWhileShown) {
  ports.Set({kFtdi});
  PortFinderDialog& finder = OpenFinder();
  auto* timer = finder.findChild<QTimer*>("TimerPorts");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_LE(timer->interval(), 2000);
  ASSERT_EQ(Table(finder).rowCount(), 1);
  Table(finder).selectRow(0);

  // The new adapter is put first on purpose: the selected one moves from row 0 to row 1, so a
  // selection kept by row number would now stand on the wrong port.
  ports.Set({kAcm, kFtdi});  // plugged in
  QTRY_COMPARE_WITH_TIMEOUT(Table(finder).rowCount(), 2, 15000);
  EXPECT_EQ(Table(finder).currentRow(), 1) << "the chosen port stays chosen";
  EXPECT_TRUE(ButtonIsBold()) << "the main window learns of it too";

  ports.Set({});  // both pulled out
  QTRY_COMPARE_WITH_TIMEOUT(Table(finder).rowCount(), 0, 15000);
  EXPECT_NE(Said(finder, "LabelPortAdvice").find("No serial port found"), std::string::npos);
  // With no rows left there is no port to assign, so the button must be off.
  EXPECT_FALSE(finder.findChild<QPushButton*>("CmdAssignPort")->isEnabled());

  finder.close();
  EXPECT_FALSE(timer->isActive()) << "no scans while the dialog is closed";
}

TEST_F(PortFinderTest, NoLinkChangesWhileADeviceCommandRuns) {
  ports.Set({kFtdi});
  MainWindow& window = Window();
  PortFinderDialog& finder = OpenFinder();
  auto* assign = finder.findChild<QPushButton*>("CmdAssignPort");
  window.SetCommandsEnabled(false);
  EXPECT_FALSE(assign->isEnabled());
  // The disabled button would swallow a click, so Assign is called directly to show that it
  // refuses by itself too.
  finder.Assign();
  // "CommPort" is expected here because start-up wrote it; any other entry would be a link made
  // while the command was running.
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename(), "CommPort") << "no link was made";
  // Nor is the system scanned under the command.
  ports.Set({kFtdi, kAcm});
  // That nothing happens can only be shown by waiting: two refresh periods and half a second leave
  // time for a scan that was wrongly allowed.
  QTest::qWait(2 * PortFinderDialog::kRefreshMilliseconds + 500);
  EXPECT_EQ(Table(finder).rowCount(), 1);
  window.SetCommandsEnabled(true);
  EXPECT_TRUE(assign->isEnabled());
  QTRY_COMPARE_WITH_TIMEOUT(Table(finder).rowCount(), 2, 15000);
  EXPECT_TRUE(Find<QPushButton>("CmdPorts")->isEnabled()) << "the finder stays at hand";
}

TEST_F(PortFinderTest, TheButtonSitsBesideThePortListAsHighAsIt) {
  auto* button = Find<QPushButton>("CmdPorts");
  auto* list = Find<QComboBox>("ComboCOMPORT");
  auto* status = Find<QLabel>("LabelStatus");
  EXPECT_EQ(button->text(), QString::fromUtf8("Ports\u2026"));
  EXPECT_EQ(button->y(), list->y());
  EXPECT_EQ(button->height(), list->height());
  EXPECT_FALSE(button->geometry().intersects(list->geometry()));
  EXPECT_FALSE(button->geometry().intersects(status->geometry()));
  // QRect::right() is x + width - 1. As the two do not overlap and share the same y and height,
  // this limit leaves only the place to the left of the list.
  EXPECT_LE(button->geometry().right(), list->x() + 1) << "beside it";
}

// First start: no "CommPort", one adapter plugged in, no COMn entry. The
// button says a port was found; the list does not guess.
TEST_F(PortFinderTest, AFoundAdapterIsShownButNotChosen) {
  ports.Set({kFtdi, kNoRights});
  MainWindow& window = StartedWindow();
  EXPECT_TRUE(ButtonIsBold());
  const std::string tip = Find<QPushButton>("CmdPorts")->toolTip().toStdString();
  EXPECT_NE(tip.find("FT232R USB UART (/dev/ttyUSB0)"), std::string::npos) << tip;
  EXPECT_EQ(tip.find("ttyS4"), std::string::npos) << "a built-in port is no news";
  EXPECT_EQ(window.PortListIndex(), 0);
  EXPECT_EQ(Find<QComboBox>("ComboCOMPORT")->currentText(), "COM Select");
  // Start-up writes 0 when the file is missing. The adapter it found must not reach the file, or
  // the next start would take it as the user's choice.
  EXPECT_EQ(PortFileBytes(), "0\r\n");
}

TEST_F(PortFinderTest, TheButtonIsPlainWhenNoAdapterWaitsForACOMn) {
  ports.Set({kFtdi});
  fs::create_symlink(kFtdi.stableName, folder / "COM3");
  StartedWindow();
  EXPECT_FALSE(ButtonIsBold());
  ports.Set({kNoRights});
  Find<QPushButton>("CmdPorts")->click();  // the finder reads the list again
  EXPECT_FALSE(ButtonIsBold());
}

TEST_F(PortFinderTest, EachItemTellsWhereItsCOMnLeads) {
  ports.Set({kFtdi});
  fs::create_symlink(kFtdi.stableName, folder / "COM3");
  // Nothing is ever created at "gone", so this link dangles and its tip has to say that the target
  // is missing.
  fs::create_symlink(folder / "gone", folder / "COM4");
  StartedWindow();
  auto* list = Find<QComboBox>("ComboCOMPORT");
  ASSERT_EQ(list->count(), 25);
  EXPECT_EQ(list->itemText(0), "COM Select");
  EXPECT_TRUE(ItemTip(0).empty());
  for (int com = 1; com <= 24; ++com) {
    EXPECT_EQ(list->itemText(com).toStdString(), "COM" + std::to_string(com));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the tip begins with this prefix.
    EXPECT_EQ(ItemTip(com).rfind("COM" + std::to_string(com) + " \u2192 ", 0), 0u) << ItemTip(com);
  }
  EXPECT_EQ(ItemTip(3), "COM3 \u2192 " + kFtdi.stableName + " (FT232R USB UART, /dev/ttyUSB0)");
  EXPECT_EQ(ItemTip(4), "COM4 \u2192 " + (folder / "gone").string() +
                            " (missing now: is the adapter plugged in?)");
  // COM20 has no link and falls back to /dev/ttyS19. Whether that exists depends on the machine,
  // so the expected word is taken from the file system.
  EXPECT_EQ(ItemTip(20), "COM20 \u2192 /dev/ttyS19 (" +
                             std::string(fs::exists("/dev/ttyS19") ? "present" : "missing") + ")");
}

TEST_F(PortFinderTest, TheHintsFollowChangesInTheWorkingFolder) {
  ports.Set({kAcm});
  MainWindow& window = StartedWindow();
  EXPECT_TRUE(ButtonIsBold());
  fs::create_symlink(kAcm.path, folder / "COM5");  // made by hand, or by another program
  // The change is noticed in the event loop and not at once, so the check is repeated until it
  // holds.
  QTRY_VERIFY_WITH_TIMEOUT(!ButtonIsBold(), 15000);
  // This adapter has no description, so the maker stands in the brackets, and the path is not
  // repeated because the link already names it.
  EXPECT_EQ(ItemTip(5), "COM5 \u2192 /dev/ttyACM0 (Arduino (www.arduino.cc))");

  // While a device command runs the ports are not read; they are once it ends.
  window.SetCommandsEnabled(false);
  fs::remove(folder / "COM5");
  // Three settle periods are long enough for the removal to be acted on if the ports were still
  // being read.
  QTest::qWait(3 * PortHints::kSettleMilliseconds);
  EXPECT_FALSE(ButtonIsBold());
  window.SetCommandsEnabled(true);
  // The removal seen during the command must not be lost: once commands are enabled again, the
  // adapter counts as waiting without any further change in the folder.
  QTRY_VERIFY_WITH_TIMEOUT(ButtonIsBold(), 15000);
}

}  // namespace
}  // namespace dialset::test
