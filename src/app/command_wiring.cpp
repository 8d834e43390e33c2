#include "command_wiring.h"

#include "commands/read_from_device.h"
#include "commands/store_into_device.h"
#include "commands/verify.h"
#include "history/history_window.h"
#include "palettes/palette_commands.h"
#include "window/area_commands.h"

namespace dialset {

void WireCommands(MainWindow& window, SerialLink& link, Host& host, DeviceState& state,
                  const std::filesystem::path& folder, HistoryStore* history) {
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
  if (history) {
    // Modal to the main window, so that no command starts and no area
    // changes under it while it is open; open() rather than exec() so the
    // caller's event loop goes on.
    commands.history = [&window, history] {
      auto* dialog = new HistoryWindow({*history, window, PastedGreenArea, {}}, &window);
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      dialog->open();
    };
    history->SetProblemHandler(
        [&window](const std::string& problem) { window.SetHistoryWarning(problem); });
    window.SetHistoryWarning(history->Problem());
  }
  window.SetCommands(std::move(commands));
}

}  // namespace dialset
