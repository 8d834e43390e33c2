#pragma once
#include <filesystem>

#include "commands/device_state.h"
#include "link/host.h"
#include "link/protocol.h"
#include "link/serial_link.h"
#include "window/screen.h"

namespace dialset {

// What a device command works with.
struct DeviceCommandContext {
  Screen& screen;
  SerialLink& link;
  Host& host;
  DeviceState& state;
  std::filesystem::path folder;  // the working folder, where "CommPort" lives

  LinkContext Link() { return LinkContext{link, host, screen, state.Parameters}; }
  void CloseIfOpen() {
    if (link.IsOpen()) link.Close();
  }
};

// The port list's choice: 0 ("COM Select"), or no item chosen, means no port.
bool PortChosen(int listIndex);

// Hides or shows every indicator element of one side, or all of them.
void ShowAllIndicators(Screen& screen);

}  // namespace dialset
