#include "command_wiring.h"

#include <QPointer>
#include <functional>
#include <memory>

#include "app/verify_button.h"
#include "commands/read_from_device.h"
#include "commands/store_into_device.h"
#include "history/history_recorder.h"
#include "historywindow/history_window.h"
#include "palettes/palette_commands.h"
#include "planwindow/plan_panel.h"
#include "teamsync/team_sync.h"
#include "window/area_commands.h"
#include "window/command_view.h"

namespace dialset {

std::function<void()> WireCommands(MainWindow& window, SerialLink& link, Host& host,
                                   DeviceState& state, const std::filesystem::path& folder,
                                   HistoryStore* history, std::vector<CommandListener*> followers) {
  // One recorder for every command (it starts afresh with each), so that the
  // ward plan can tag the STORE of its chosen row; the plan's panel lives
  // beside the window and keeps its state in the history. The panel is built
  // when first needed (a command's start, "Plan…", or the caller's call once
  // the window is up), not before the window's first picture.
  std::shared_ptr<HistoryRecorder> recorder;
  std::function<PlanPanel*()> plan = [] { return nullptr; };
  if (history) {
    recorder = std::make_shared<HistoryRecorder>(*history, folder);
    struct Built {
      bool done = false;
      QPointer<PlanPanel> panel;
    };
    plan = [built = std::make_shared<Built>(), history, &window, recorder, folder]() -> PlanPanel* {
      if (!built->done) {
        built->done = true;
        built->panel = new PlanPanel({*history, window, recorder, folder, {}, {}, {}, {}}, &window);
        built->panel->hide();
      }
      return built->panel;
    };
  }
  // Each command renders in the window and, with a history, is kept in it;
  // the plan hears it after the history has kept it.
  // The request is the window's as the button is clicked: its port list, its
  // Green Area and its version box.
  const auto run = [&window, &link, &host, &state, folder, recorder, plan, followers](
                       DeviceResult (*command)(DeviceCommandContext&, const DeviceRequest&)) {
    DeviceRequest request{
        window.PortListIndex(), window.ReadArea(Area::Green), window.PcSoftVersion(), {}};
    DeviceCommandContext c{window, link, host, state, folder};
    WindowCommandView view(window);
    c.events.Subscribe(view);
    if (recorder) c.events.Subscribe(*recorder);
    if (PlanPanel* panel = plan()) {
      request.plan = panel->StoreTag(request.configuration);
      c.events.Subscribe(panel->Follower());
    }
    for (CommandListener* follower : followers) c.events.Subscribe(*follower);
    command(c, request);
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
    commands.plan = [plan] {
      PlanPanel* panel = plan();
      if (!panel) return;
      panel->OpenLastPlan();
      panel->Refresh();
      panel->show();
      panel->raise();
      panel->activateWindow();
    };
    history->SetProblemHandler(
        [&window](const std::string& problem) { window.SetHistoryWarning(problem); });
    window.SetHistoryWarning(history->Problem());
  }
  window.SetCommands(std::move(commands));
  return [plan] { plan(); };
}

}  // namespace dialset
