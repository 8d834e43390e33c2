// The plan's panel checks a plan off the window's thread: on a real X
// display, a click in the main window takes effect while the panel checks a
// hostile plan, before the check ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <fstream>
#include <semaphore>

#include "app/command_wiring.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "model/defaults.h"
#include "palettes/palette_file.h"
#include "palettes/palette_record.h"
#include "planwindow/plan_panel.h"
#include "planwindow/xcb_window_fixture.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

constexpr CalendarDate kToday{2026, 12, 14};

class PlanPanelCheckXcbTest : public XcbWindowTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(
        WritePaletteFile(Folder(), 3, FormatPaletteRecord(GreenAreaDefaults(kToday))).has_value());
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    recorder_ = std::make_shared<HistoryRecorder>(*history_, Folder());
  }

  // A click of the left button in the middle of a control of the window,
  // given to it as the X server gives it.
  void MouseClick(QWidget& control) {
    const QPoint centre = control.mapTo(window_.get(), control.rect().center());
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
  }

  std::shared_ptr<HistoryRecorder> recorder_;
};

TEST_F(PlanPanelCheckXcbTest, AClickInTheWindowTakesEffectWhileThePanelChecksAHostilePlan) {
  // 200 000 columns without a name and 100 000 rows of the same room:
  // 300 000 problems in half a megabyte.
  constexpr int kColumns = 200000;
  constexpr int kRows = 100000;
  constexpr int kProblems = kColumns + (kRows - 1);
  {
    std::ofstream plan(Folder() / "hostile.csv", std::ios::binary);
    plan << "RoomNr" << std::string(kColumns, ',') << "\r\n";
    for (int r = 0; r < kRows; ++r) plan << "1\r\n";
  }
  auto* toggle = window_->findChild<QPushButton*>("CmdNewCancelByPhone");
  ASSERT_NE(toggle, nullptr);
  const QString before = toggle->text();

  // The check waits, once it has begun, until the window has answered the
  // click (or, were the check on the window's thread, until it gives up).
  std::binary_semaphore answered{0};
  bool ended = false;
  bool checkingAtClick = false;
  bool clickSeenBeforeTheEnd = false;
  PlanPanel* panel = nullptr;
  PlanPanel own({*history_,
                 *window_,
                 recorder_,
                 Folder(),
                 [] { return kToday; },
                 {},
                 {},
                 [] { return std::string("Ada"); },
                 [&](const fs::path& folder, const fs::path& file, const std::string& templ,
                     const CalendarDate& today) {
                   QMetaObject::invokeMethod(
                       qApp,
                       [&] {
                         checkingAtClick = panel->Checking();
                         MouseClick(*toggle);
                         clickSeenBeforeTheEnd = toggle->text() != before && !ended;
                         answered.release();
                       },
                       Qt::QueuedConnection);
                   answered.try_acquire_for(std::chrono::seconds(20));
                   return LoadPlan(folder, file, templ, today);
                 }});
  panel = &own;
  own.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&own, 10000));

  EXPECT_FALSE(own.OpenPlan(Folder() / "hostile.csv", "palette_3"));
  ended = true;
  EXPECT_TRUE(checkingAtClick);
  EXPECT_TRUE(clickSeenBeforeTheEnd) << "the window answered the click only after the check";
  EXPECT_FALSE(own.Checking());

  // The first 200 problems in file order, then one row that counts the rest.
  const Plan* plan = own.CurrentPlan();
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(ProblemCount(*plan), kProblems);
  auto* problems = own.findChild<QTableWidget*>("TablePlanProblems");
  ASSERT_EQ(problems->rowCount(), 201);
  EXPECT_EQ(problems->item(0, 1)->text(), QStringLiteral("2"));
  EXPECT_EQ(problems->item(200, 2)->text(),
            QStringLiteral("and %1 more problems").arg(kProblems - 200));
  EXPECT_TRUE(
      own.findChild<QLabel*>("LabelPlanProblems")
          ->text()
          .startsWith(QStringLiteral("The plan cannot start: %1 problems.").arg(kProblems)));
}

}  // namespace
}  // namespace dialset::test
