#include "command_wiring.h"

#include "commands/read_from_device.h"
#include "commands/store_into_device.h"
#include "commands/verify.h"
#include "palettes/palette_commands.h"

namespace dialset {

void WireCommands(MainWindow& window, SerialLink& link, Host& host, DeviceState& state,
                  const std::filesystem::path& folder) {
  const auto context = [&window, &link, &host, &state, folder] {
    return DeviceCommandContext{window, link, host, state, folder};
  };
  WindowCommands commands;
  commands.readFromDevice = [context] {
    DeviceCommandContext c = context();
    ReadFromDevice(c);
  };
  commands.storeIntoDevice = [context] {
    DeviceCommandContext c = context();
    StoreIntoDevice(c);
  };
  commands.verify = [&window] { RunVerify(window); };
  commands.storeInPalette = [&window, folder] { StoreInPalette(window, folder); };
  commands.readFromPalette = [&window, folder] { ReadFromPalette(window, folder); };
  window.SetCommands(std::move(commands));
}

}  // namespace dialset
