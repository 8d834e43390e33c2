#include <QAbstractButton>
#include <QCoreApplication>
#include <QTimer>

#include "window_fixture.h"

namespace dialset::test {
namespace {

TEST_F(WindowTest, ExitClosesAnOpenPortAndThenEnds) {
  Window();
  link->open = true;
  Click("CmdExit");
  EXPECT_FALSE(link->open);
  EXPECT_EQ(log, (std::vector<std::string>{"close", "end"}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(WindowTest, ExitWithThePortClosedOnlyEnds) {
  Window();
  Click("CmdExit");
  EXPECT_EQ(log, std::vector<std::string>{"end"});
}

// A device command waits for the device letting events run, its buttons
// disabled; EXIT stays live and ends the program from inside the wait.
TEST_F(WindowTest, ExitEndsTheProgramFromInsideADeviceCommandsWait) {
  bool exitWasEnabled = false;
  commands.readFromDevice = [&] {
    Window().SetCommandsEnabled(false);
    link->open = true;
    auto* exit = Window().findChild<QAbstractButton*>("CmdExit");
    exitWasEnabled = exit->isEnabled();
    QTimer::singleShot(0, exit, &QAbstractButton::click);  // the user presses EXIT
    for (int i = 0; i < 100 && log.empty(); ++i) QCoreApplication::processEvents();
  };
  Window();
  Click("CmdReadDevice");
  EXPECT_TRUE(exitWasEnabled);
  EXPECT_EQ(log, (std::vector<std::string>{"close", "end"}));
}

}  // namespace
}  // namespace dialset::test
