#pragma once
#include <filesystem>

#include "link/host.h"
#include "link/protocol.h"
#include "link/serial_link.h"
#include "seams/device_state.h"
#include "seams/screen.h"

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

// Shows every indicator element.
void ShowAllIndicators(Screen& screen);

// The first steps of reaching the device to read from it, for both commands:
// the yellow side shown and the green one hidden, the commands locked, the
// status shown and the yellow hand set swinging.
void BeginConnecting(DeviceCommandContext& c, std::string_view status);

// Takes the port list's choice as ChosenPort and writes it to "CommPort" (a
// failed write is passed over). False, with nothing changed, when no port is
// chosen: "COM Select", or no item at all.
bool TakePortChoice(DeviceCommandContext& c);

}  // namespace dialset
