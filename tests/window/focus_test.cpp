// While READ or STORE runs, the keyboard focus never lands on EXIT by
// itself: a press of Space or Enter meant for the clicked button must not
// end the program in the middle of a store.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include "window_fixture.h"

namespace dialset::test {
namespace {

class FocusTest : public WindowTest {
 protected:
  // Shows the window and makes it the active one, so that it has a focus.
  void ShowActive() {
    Window().show();
    QApplication::setActiveWindow(&Window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  }
  // Clicks the button with the mouse, as the technician does: it takes the
  // focus, then runs its command.
  void MouseClick(const std::string& name) {
    auto* button = Find<QAbstractButton>(name);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }
  QWidget* Exit() { return Find("CmdExit"); }
};

TEST_F(FocusTest, KeysPressedWhileACommandRunsDoNotReachExit) {
  for (const char* button : {"CmdReadDevice", "CmdStoreNextValues"}) {
    SCOPED_TRACE(button);
    log.clear();
    QWidget* focusedDuring = nullptr;
    auto command = [&] {
      Window().SetCommandsEnabled(false);
      focusedDuring = QApplication::focusWidget();
      for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(QApplication::focusWidget(), key);
      Window().SetCommandsEnabled(true);
    };
    commands.readFromDevice = command;
    commands.storeIntoDevice = command;
    Window().SetCommands(commands);
    ShowActive();

    MouseClick(button);

    EXPECT_NE(focusedDuring, nullptr);
    EXPECT_NE(focusedDuring, Exit());
    EXPECT_TRUE(log.empty()) << "the program goes on";
    EXPECT_EQ(QApplication::focusWidget(), Find(button)) << "the focus comes back";
  }
}

// On X a click reaches a window that is not active yet, and the window is
// made active a moment later, while the command already runs: the clicked
// button then holds the window's focus but not the application's.
TEST_F(FocusTest, AClickIntoAWindowThatIsActivatedDuringTheCommandLeavesNoKeyForExit) {
  for (const char* button : {"CmdReadDevice", "CmdStoreNextValues"}) {
    SCOPED_TRACE(button);
    log.clear();
    QWidget* focusedDuring = nullptr;
    auto command = [&] {
      Window().SetCommandsEnabled(false);
      QApplication::setActiveWindow(&Window());
      focusedDuring = QApplication::focusWidget();
      for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(Window().windowHandle(), key);
      Window().SetCommandsEnabled(true);
    };
    commands.readFromDevice = command;
    commands.storeIntoDevice = command;
    Window().SetCommands(commands);
    ShowActive();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(Window().isActiveWindow());

    MouseClick(button);

    EXPECT_NE(focusedDuring, nullptr);
    EXPECT_NE(focusedDuring, Exit());
    EXPECT_TRUE(log.empty()) << "the program goes on";
    EXPECT_EQ(Window().focusWidget(), Find(button)) << "the focus comes back";
  }
}

TEST_F(FocusTest, ExitStillEndsACommandAtOnceByClickOrByAKeyOnPurpose) {
  struct Case {
    const char* name;
    bool byKeyboard;  // Tab to EXIT, then Space
  } cases[] = {{"a click", false}, {"Tab to EXIT and Space", true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    log.clear();
    bool exitHadFocus = false;
    commands.readFromDevice = [&] {
      Window().SetCommandsEnabled(false);
      link->open = true;
      if (k.byKeyboard) {
        for (int tab = 0; tab < 200 && QApplication::focusWidget() != Exit(); ++tab)
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        exitHadFocus = QApplication::focusWidget() == Exit();
        QTest::keyClick(Exit(), Qt::Key_Space);
      } else {
        QTest::mouseClick(Exit(), Qt::LeftButton);
      }
      // The real program has left by now; here the command goes on to its end.
      Window().SetCommandsEnabled(true);
    };
    Window().SetCommands(commands);
    ShowActive();

    MouseClick("CmdReadDevice");

    if (k.byKeyboard) {
      EXPECT_TRUE(exitHadFocus) << "Tab reaches EXIT";
    }
    EXPECT_FALSE(link->open);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "close");
    EXPECT_EQ(log[1], "end");
  }
}

}  // namespace
}  // namespace dialset::test
