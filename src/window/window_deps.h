#pragma once
#include <QSize>
#include <filesystem>
#include <functional>
#include <string>

#include "link/host.h"
#include "link/port_list.h"
#include "link/serial_link.h"
#include "model/dates.h"
#include "seams/device_state.h"
#include "window/message_text.h"

namespace dialset {

// What the main window is given to work with.
struct WindowDeps {
  Host& host;
  SerialLink& link;
  DeviceState& device;
  std::filesystem::path folder;         // the working folder, where "CommPort" lives
  std::function<CalendarDate()> today;  // the PC's date; the system clock when unset
  // Ends the program at once. The real program leaves the process; tests record it.
  std::function<void()> endProgram;
  // The one way every message is shown: a modal box without an icon, the
  // prompt and title exactly as given, OK only or Yes and No, any detail
  // underneath. Returns true for Yes (and for OK). A message box is shown
  // when unset.
  std::function<bool(const MessageText& message)> message;
  // The system's serial ports, for the port finder and the port list's
  // tooltips; the real list (QSerialPortInfo) when unset.
  const PortList* ports = nullptr;
  // The size the window is first shown at, when known before: its controls
  // are made at the zoom that size calls for, rather than made at the
  // designed size and zoomed when the window is shown.
  QSize shownSize = {};
};

// The device and palette commands behind their buttons. A button whose
// handler is not set does nothing.
struct WindowCommands {
  std::function<void()> readFromDevice;
  std::function<void()> storeIntoDevice;
  std::function<void()> verify;
  std::function<void()> storeInPalette;
  std::function<void()> readFromPalette;
  // "History…": opens the history of every unit. Not a command button: it
  // stays live during READ and STORE but opens nothing while they run.
  std::function<void()> history;
  // "Plan…": opens the ward plan's panel beside the window. Not a command
  // button either: the panel itself waits while READ or STORE runs.
  std::function<void()> plan;
};

}  // namespace dialset
