// The plan's panel on a real X display: reached by the keyboard from the main
// window, driven by keys as a desktop moves focus, and read over the
// accessibility bus (AT-SPI) as a screen reader reads it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "app/command_wiring.h"
#include "history/history_store.h"
#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "model/defaults.h"
#include "model/technician.h"
#include "palettes/palette_file.h"
#include "palettes/palette_record.h"
#include "planwindow/plan_panel.h"
#include "planwindow/xcb_window_fixture.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// The program as it starts: the window with its history and the plan's
// panel, in a folder with a plan of three rooms and its template.
class PlanPanelXcbTest : public XcbWindowTest {
 protected:
  // Name, template and plan are put in the folder before the window is shown, so the program finds
  // them as it starts.
  void SetUp() override {
    ASSERT_FALSE(KeepTechnicianName(Folder(), "Ada").has_value());
    ASSERT_FALSE(
        WritePaletteFile(Folder(), 3, FormatPaletteRecord(GreenAreaDefaults({2026, 12, 14})))
            .has_value());
    std::ofstream(Folder() / "ward.csv", std::ios::binary)
        << "RoomNr,SerialNr\r\n201,SN-1\r\n202,SN-2\r\n203,SN-3\r\n";
    // A fatal failure inside ShowWindow only leaves that function. This wrapper ends SetUp as
    // well, so no test goes on without a window.
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
  }

  // Opens the panel from the window by the keyboard alone: the focus on
  // "History…", Tab to "Plan…", Space.
  PlanPanel* OpenPanelByKeys() {
    auto* history = window_->findChild<QPushButton*>("CmdHistory");
    auto* plan = window_->findChild<QPushButton*>("CmdPlan");
    // The ASSERT macros return without a value and cannot be used in a function that returns a
    // pointer. Hence EXPECT with a return of nullptr, which the callers must check.
    EXPECT_TRUE(history && plan);
    if (!history || !plan) return nullptr;
    history->setFocus(Qt::OtherFocusReason);
    // On X the window system grants the focus some time later, so the test waits for it instead of
    // checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return history->hasFocus(); }, 5000));
    // Tab goes to whichever widget has the focus, as a real key would, so this tests the window's
    // tab order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return plan->hasFocus(); }, 5000))
        << "Tab from History… reaches Plan…";
    QTest::keyClick(plan, Qt::Key_Space);
    auto* panel = window_->findChild<PlanPanel*>();
    EXPECT_NE(panel, nullptr);
    if (panel) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(panel, 10000));
    }
    return panel;
  }
};

TEST_F(PlanPanelXcbTest, KeysAloneChooseARoomAndTabLeavesTheTableForTheButtons) {
  PlanPanel* panel = OpenPanelByKeys();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->OpenPlan(Folder() / "ward.csv", "palette_3"));
  panel->activateWindow();
  // A widget has the focus only while its window is the active one; without this wait the focus
  // check below could fail.
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel, 10000));
  auto* table = panel->findChild<QTableWidget*>("TablePlanRooms");
  table->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->hasFocus(); }, 5000));
  EXPECT_EQ(panel->SelectedRow(), 2) << "the first waiting room is preselected";

  QTest::keyClick(table, Qt::Key_Down);
  EXPECT_EQ(panel->SelectedRow(), 3);
  QTest::keyClick(table, Qt::Key_Return);
  // The Green Area is the real window here, so the filled room is read from its input field.
  EXPECT_EQ(window_->findChild<QLineEdit*>("TxtNewRoomNr")->text(), QStringLiteral("202"));
  EXPECT_EQ(panel->ChosenRow(), 3);

  // By default a QTableWidget uses Tab to move from cell to cell, which would hold a keyboard user
  // in the table until its last cell.
  QTest::keyClick(table, Qt::Key_Tab);
  QWidget* next = QApplication::focusWidget();
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, table) << "Tab leaves the table";
  EXPECT_NE(qobject_cast<QPushButton*>(next), nullptr) << next->metaObject()->className();
  EXPECT_EQ(next->window(), panel) << "and stays in the panel";
}

TEST_F(PlanPanelXcbTest, AScreenReaderFindsTheRoomsTableAndNamedButtons) {
  // Without an active accessibility bridge the reader would find nothing, so the test stops here
  // with the likely cause.
  ASSERT_TRUE(QAccessible::isActive()) << "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 and a session bus";
  PlanPanel* panel = OpenPanelByKeys();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->OpenPlan(Folder() / "ward.csv", "palette_3"));

  QProcess reader;
  // The reader's error output goes straight to the test's own, so that standard output holds
  // nothing but the JSON parsed below.
  reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  reader.start(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral(PLAN_PANEL_READER), QString::number(QCoreApplication::applicationPid())});
  ASSERT_TRUE(reader.waitForStarted(10000)) << reader.errorString().toStdString();
  // The window's events run while the reader asks the program over the bus.
  ASSERT_TRUE(QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 90000));
  const QJsonObject seen =
      QJsonDocument::fromJson(reader.readAllStandardOutput().trimmed()).object();
  // Output that is not JSON parses to a null document with an empty object, so a reader that
  // crashed or printed nothing is caught here.
  ASSERT_FALSE(seen.isEmpty());
  ASSERT_FALSE(seen.contains("error")) << seen["error"].toString().toStdString();

  const QJsonObject table = seen["table"].toObject();
  EXPECT_EQ(table["name"].toString(), "Rooms of the plan");
  EXPECT_EQ(table["rows"].toInt(), 3);
  EXPECT_EQ(table["columns"].toInt(), 4);
  const QJsonArray cells = table["cells"].toArray();
  ASSERT_EQ(cells.size(), 3);
  EXPECT_EQ(cells[0].toArray()[1].toString(), "201");
  EXPECT_EQ(cells[2].toArray()[2].toString(), "SN-3");
  EXPECT_EQ(cells[1].toArray()[3].toString(), "waiting");

  QStringList buttons;
  for (const auto& name : seen["buttons"].toArray()) buttons << name.toString();
  // Further buttons may be present, but the loop at the end requires a name of them too.
  for (const char* expected : {"Open plan", "Check again", "Technician", "Fill Green Area", "Skip",
                               "Ward report", "Export CSV"})
    EXPECT_TRUE(buttons.contains(QString::fromLatin1(expected)))
        << expected << " among " << buttons.join(", ").toStdString();
  for (const QString& name : buttons) EXPECT_FALSE(name.trimmed().isEmpty());
}

}  // namespace
}  // namespace dialset::test
