#include "command_wiring.h"

#include <optional>

#include "commands/read_from_device.h"
#include "commands/store_into_device.h"
#include "commands/verify.h"
#include "history/history_recorder.h"
#include "history/history_window.h"
#include "palettes/palette_commands.h"
#include "teamsync/team_sync.h"
#include "window/area_commands.h"
#include "window/command_view.h"

namespace dialset {

void WireCommands(MainWindow& window, SerialLink& link, Host& host, DeviceState& state,
                  const std::filesystem::path& folder, HistoryStore* history,
                  std::vector<CommandListener*> followers) {
  // Each command renders in the window and, with a history, is kept in it.
  const auto run = [&window, &link, &host, &state, folder, history,
                    followers](DeviceOutcome (*command)(DeviceCommandContext&)) {
    DeviceCommandContext c{window, link, host, state, folder};
    WindowCommandView view(window);
    c.events.Subscribe(view);
    std::optional<HistoryRecorder> recorder;
    if (history) c.events.Subscribe(recorder.emplace(*history, folder));
    for (CommandListener* follower : followers) c.events.Subscribe(*follower);
    command(c);
  };
  WindowCommands commands;
  commands.readFromDevice = [run] { run(ReadFromDevice); };
  commands.storeIntoDevice = [run] { run(StoreIntoDevice); };
  commands.verify = [&window] { RunVerify(window); };
  commands.storeInPalette = [&window, folder] { StoreInPalette(window, folder); };
  commands.readFromPalette = [&window, folder] { ReadFromPalette(window, folder); };
  if (history) {
    // Modal to the main window, so that no command starts and no area
    // changes under it while it is open; open() rather than exec() so the
    // caller's event loop goes on.
    commands.history = [&window, history, folder] {
      // With a team's server named, the list starts with everyone's events.
      std::string refused;
      const bool team = FindHistoryServer(folder, refused).has_value();
      auto* dialog = new HistoryWindow({*history, window, PastedGreenArea, {}, team}, &window);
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
