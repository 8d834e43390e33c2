#include "command_wiring.h"

#include "commands/read_from_device.h"
#include "commands/store_into_device.h"
#include "commands/verify.h"
#include "palettes/palette_commands.h"

namespace dialset {

void WireCommands(MainWindow& window, SerialLink& link, Host& host, DeviceState& state,
                  const std::filesystem::path& folder, HistorySink* history) {
  const auto context = [&window, &link, &host, &state, folder, history] {
    return DeviceCommandContext{window, link, host, state, folder, history};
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
