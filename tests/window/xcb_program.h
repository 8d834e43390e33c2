#pragma once
// The whole program on a real X display: the real window, the real serial
// link over a pseudo-terminal and dialsim as the unit. Messages are answered
// at once and recorded; the program's end is recorded, not carried out.
#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "seams/device_state.h"
#include "support/dialsim_process.h"
#include "window/main_window.h"

namespace dialset::test {

struct XcbProgram {
  explicit XcbProgram(const std::filesystem::path& folder);

  template <typename T = QWidget>
  T* Control(const char* name) {
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  // Shows the window and waits until the display has it on screen and
  // active.
  void ShowActive();
  // A click of the left button in the middle of a control, given to the
  // window as the X server gives it.
  void MouseClick(QWidget& control);

  QtHost host;
  QtSerialLink link;
  DeviceState state;
  std::vector<std::string> shown;  // "title|prompt"
  bool ended = false;
  MainWindow window;
};

// A working folder with "CommPort" at COM1 and dialsim answering there.
class XcbProgramTest : public ::testing::Test {
 protected:
  // dialsim's extra arguments.
  void StartUnit(const QStringList& arguments);
  // The unit is busy (stopped) from now for this long, as the window's
  // events run: the command waits for it meanwhile, its hand swinging.
  void HoldUnit(int milliseconds);
  void TearDown() override;

  std::filesystem::path folder;
  std::unique_ptr<DialsimProcess> unit;
};

}  // namespace dialset::test
