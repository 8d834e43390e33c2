/*
 * Runs the program's window against a dialsim process in a temporary folder. StartUnit has to come
 * first, because it makes the folder that XcbProgram's link and window are built on. HoldUnit then
 * suspends the process by signal, and TearDown resumes and stops it before deleting the folder.
 */
#include "xcb_program.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include "app/command_wiring.h"
#include "link/port_file.h"

namespace dialset::test {

namespace fs = std::filesystem;

XcbProgram::XcbProgram(const fs::path& folder)
    : link(folder),
      window({host, link, state, folder,
              [] {
                return CalendarDate{2019, 3, 4};
              },
              [this] { ended = true; },
              [this](const MessageText& m) {
                shown.push_back(m.title + "|" + m.prompt);
                return true;
              }}) {
  // Wired last, once the window and everything the commands work on exist.
  WireCommands(window, link, host, state, folder);
}

void XcbProgram::ShowActive() {
  window.resize(1200, 900);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));
}

void XcbProgram::MouseClick(QWidget& control) {
  const QPoint centre = control.mapTo(&window, control.rect().center());
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
}

void XcbProgramTest::StartUnit(const QStringList& arguments) {
  // Opened only to learn whether the system has pseudo-terminals, and closed again at once.
  const int pty = posix_openpt(O_RDWR | O_NOCTTY);
  if (pty < 0) GTEST_SKIP() << "this system offers no pseudo-terminals";
  close(pty);
  std::string pattern = (fs::temp_directory_path() / "dialset-xcb-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the folder's real name.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder = pattern;
  ASSERT_TRUE(WritePortFile(folder, 1));
  unit = std::make_unique<DialsimProcess>(DIALSIM_PATH, folder);
  std::string error;
  ASSERT_TRUE(unit->Start(arguments, error)) << error;
}

void XcbProgramTest::HoldUnit(int milliseconds) {
  const auto pid = static_cast<pid_t>(unit->ProcessId());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  // Fires only while an event loop runs.
  QTimer::singleShot(milliseconds, [pid] { kill(pid, SIGCONT); });
}

void XcbProgramTest::TearDown() {
  // A process still held by SIGSTOP could not act on a polite request to end.
  if (unit && unit->ProcessId() > 0) kill(static_cast<pid_t>(unit->ProcessId()), SIGCONT);
  if (unit) {
    EXPECT_TRUE(unit->Stop());
  }
  unit.reset();
  std::error_code ignored;
  if (!folder.empty()) fs::remove_all(folder, ignored);
}

}  // namespace dialset::test
