// The history window's new controls on a real X display: "Events of" comes
// by Tab after the serial number's filter, and "Units…" opens the fleet's
// view from the keyboard, which Escape closes again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "historywindow/fleet_window.h"
#include "historywindow/history_window.h"
#include "model/defaults.h"
#include "model/parameter_list.h"
#include "support/recording_screen.h"
#include "window/area_commands.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// Keys go to the window's native handle, so Qt itself picks the widget that gets them, and the
// waits poll for focus because it may move a moment later. Only the step from serial to who is
// checked by Tab; units is given the focus directly.
TEST(XcbHistoryTest, TheNewControlsAreReachedByKeysAndUnitsOpensAndClosesByKeys) {
  const fs::path folder =
      fs::temp_directory_path() / ("dialset_xcb_history_" + std::to_string(getpid()));
  // A run that failed an ASSERT returns before the cleanup at the end, and a later process can get
  // the same pid.
  fs::remove_all(folder);
  fs::create_directories(folder);
  {
    // This store is gone before the next one opens on the same folder, so what the window lists
    // has to come from the files written here.
    HistoryStore store(folder);
    UnitConfiguration unit = GreenAreaDefaults({2026, 12, 14});
    unit.FacilityName = "StMary";
    unit.RoomNr = "204";
    unit.SerialNr = "SN1";
    ParameterList list;
    PackParameterList(unit, list);
    DeviceEvent event;
    event.command = DeviceCommandKind::Store;
    event.outcome = EventOutcome::Verified;
    // The list counts from 1 and the event's vector from 0: list[1] becomes sent[0].
    for (int n = 1; n <= kRecordCount; ++n) event.sent.push_back(list[n]);
    event.received = event.sent;
    event.sentCount = kRecordCount;
    event.endedAt = std::chrono::system_clock::now();
    store.Record(event);
    ASSERT_TRUE(store.Problem().empty()) << store.Problem();
  }
  HistoryStore store(folder);
  RecordingScreen screen;
  {
    // The inner block destroys the window before the store and screen it was given, and before the
    // folder is removed.
    HistoryWindow window({store, screen, PastedGreenArea, {}, true});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));

    auto* serial = window.findChild<QLineEdit*>(QStringLiteral("TxtHistorySerial"));
    auto* who = window.findChild<QComboBox*>(QStringLiteral("ComboHistoryWho"));
    auto* units = window.findChild<QPushButton*>(QStringLiteral("CmdHistoryUnits"));
    ASSERT_TRUE(serial && who && units);
    serial->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == serial; }, 5000));
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == who; }, 5000))
        << "focus went to "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("nothing"));

    units->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == units; }, 5000));
    QTest::keyClick(window.windowHandle(), Qt::Key_Space);
    // QPointer turns null when its object is destroyed, so the wait after Escape proves the view
    // was deleted and not merely hidden.
    QPointer<FleetWindow> fleet;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // Looked up again at each poll, since the view may not exist yet at the first.
          fleet = window.findChild<FleetWindow*>(QStringLiteral("FleetWindow"));
          return fleet && fleet->isActiveWindow();
        },
        10000));
    EXPECT_EQ(fleet->Units().units.size(), 1u);
    QTest::keyClick(fleet->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fleet.isNull(); }, 10000))
        << "Escape left the fleet's view open";
    EXPECT_TRUE(window.isVisible()) << "Escape in the fleet's view closed the history too";
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace dialset::test
