// On a real X display a click on READ or STORE must leave the keyboard focus
// off EXIT for the whole command: Space, Return and Enter pressed meanwhile
// do nothing, the command runs to its end and the program goes on. On X the
// click can come before the window is active (the window manager, or Qt
// itself, activates it a moment after the press), which the offscreen
// platform never shows.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "xcb_program.h"

namespace dialset::test {
namespace {

class XcbFocusTest : public XcbProgramTest {};

TEST_F(XcbFocusTest, KeysPressedDuringReadOrStoreNeitherEndTheProgramNorStopTheCommand) {
  StartUnit({});
  struct Case {
    const char* button;
    bool activeAtClick;  // false: the window is activated while the command runs
    const char* lastMessage;
  } cases[] = {
      {"CmdReadDevice", true, nullptr},
      {"CmdReadDevice", false, nullptr},
      {"CmdStoreNextValues", true, "Verify|  VERIFY SUCEEDED !  "},
      {"CmdStoreNextValues", false, "Verify|  VERIFY SUCEEDED !  "},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.button) + (k.activeAtClick ? ", active" : ", activated later"));
    XcbProgram run(folder);
    run.ShowActive();
    QWidget other;  // another program's window, active when the click comes
    if (!k.activeAtClick) {
      other.setWindowTitle(QStringLiteral("another window"));
      other.setGeometry(1000, 800, 200, 100);
      other.show();
      other.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 10000));
      ASSERT_FALSE(run.window.isActiveWindow());
    }
    QWidget* exit = run.Control("CmdExit");
    auto* button = run.Control<QPushButton>(k.button);
    QWidget* focusedDuring = nullptr;
    bool keysSent = false;
    bool commandsLockedThen = false;
    QTimer::singleShot(400, &run.window, [&] {
      if (!k.activeAtClick) {
        run.window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&run.window, 10000));
      }
      commandsLockedThen = !button->isEnabled();
      focusedDuring = QApplication::focusWidget();
      for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(run.window.windowHandle(), key);
      keysSent = true;
    });

    // The unit is busy for 1.5 s: the command waits, with the window's
    // events running, long enough for the keys.
    HoldUnit(1500);
    run.MouseClick(*button);

    ASSERT_TRUE(keysSent) << "the command ended before the keys";
    EXPECT_TRUE(commandsLockedThen) << "the keys came while the command ran";
    EXPECT_NE(focusedDuring, exit) << "EXIT had the focus during the command";
    EXPECT_FALSE(run.ended) << "a key ended the program";
    EXPECT_EQ(run.window.DeviceSoftVersion(), "Version 24.2") << "the command went to its end";
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(run.link.IsOpen());
    if (k.lastMessage) {
      ASSERT_FALSE(run.shown.empty());
      EXPECT_EQ(run.shown.back(), k.lastMessage);
    } else {
      EXPECT_TRUE(run.shown.empty()) << run.shown.front();
    }
    EXPECT_EQ(QApplication::focusWidget(), button) << "the focus comes back to the button";
  }
}

}  // namespace
}  // namespace dialset::test
