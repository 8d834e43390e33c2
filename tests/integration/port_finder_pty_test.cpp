// The port finder over a real pseudo-terminal: a port given a COMn through
// the dialog is what READ from Device then reaches by that COMn.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "app/command_wiring.h"
#include "link/port_file.h"
#include "link/port_list.h"
#include "link/qt_serial_link.h"
#include "pty_support.h"
#include "window/main_window.h"
#include "window/port_finder_dialog.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// Runs a whole session through the main window's own buttons: the finder dialog makes COM5 a
// symbolic link in the working folder, and the read that follows opens the port through it. The
// window, the serial link and the wired commands are all given the same folder and device state,
// which is how a choice made in the dialog reaches the read.
class PortFinderOverPtyTest : public PtyTest {
 protected:
  PortFinderOverPtyTest() : PtyTest("dialset_finder") {}
};

TEST_F(PortFinderOverPtyTest, APortAssignedToCOM5IsWhatReadReachesOnCOM5) {
  StartDialsim();
  // The pseudo-terminal's own name, as the system would list an adapter.
  const fs::path terminal = fs::read_symlink(dialsim_->LinkPath());
  ASSERT_TRUE(fs::exists(terminal)) << terminal;
  // The only entry, so row 0 of the dialog's table is dialsim's terminal.
  FixedPortList ports({{terminal.string(), "", "dialsim", "", "", std::nullopt, std::nullopt}});

  QtSerialLink link(folder_);
  DeviceState state;
  std::vector<std::string> shown;
  MainWindow window({host_, link, state, folder_,
                     [] {
                       return CalendarDate{2019, 3, 4};
                     },
                     [] {},
                     [&](const MessageText& m) {
                       // Messages are collected rather than shown, so no box waits for an answer;
                       // the read must leave this list empty.
                       shown.push_back(m.title + "|" + m.prompt + "|" + m.detail);
                       return true;
                     },
                     &ports});
  WireCommands(window, link, host_, state, folder_);
  window.show();

  window.findChild<QPushButton*>("CmdPorts")->click();
  auto* finder = window.findChild<PortFinderDialog*>("PortFinder");
  ASSERT_NE(finder, nullptr);
  auto* table = finder->findChild<QTableWidget*>("TablePorts");
  ASSERT_EQ(table->rowCount(), 1);
  table->selectRow(0);
  // The box counts from 0, so COM5 is entry 4, while PortListIndex() below gives 5 for the same
  // port.
  finder->findChild<QComboBox*>("ComboAssignCOM")->setCurrentIndex(5 - 1);
  finder->findChild<QPushButton*>("CmdAssignPort")->click();
  ASSERT_EQ(fs::read_symlink(folder_ / "COM5"), terminal);
  ASSERT_EQ(window.PortListIndex(), 5);

  // The click returns only once the read has run, so its results can be checked straight away.
  window.findChild<QPushButton*>("CmdReadDevice")->click();
  EXPECT_EQ(shown, std::vector<std::string>{});
  EXPECT_EQ(window.findChild<QLineEdit*>("TxtDeviceSoftVersion")->text(), "Version 24.2");
  EXPECT_EQ(ReadPortFile(folder_), 5) << "READ took COM5 from the list";
  EXPECT_EQ(dialsim_->Received(), "?^?>") << "the whole read went to dialsim";
  EXPECT_FALSE(link.IsOpen());
}

}  // namespace
}  // namespace dialset::test
