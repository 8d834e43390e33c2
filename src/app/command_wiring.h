#pragma once
#include <filesystem>
#include <functional>
#include <vector>

#include "history/history_store.h"
#include "link/host.h"
#include "link/serial_link.h"
#include "seams/command_events.h"
#include "seams/device_state.h"
#include "window/main_window.h"

namespace dialset {

// Puts the device commands, Verify and the palette commands behind the
// window's buttons. When a history is given, the device commands tell it what
// happened, "History…" opens it, and its problems show on that button;
// "Plan…" opens the ward plan's panel, which keeps its state there too.
// `followers` hear every device command's events after the window and the
// history, in the order given, as anything that follows the commands from
// outside does. The window, link, host, state, history and followers must
// outlive it.
// The plan's panel is built when first needed; the function returned builds
// it at once, for a caller that wants it ready before the first click
// without the window's first picture waiting for it.
std::function<void()> WireCommands(MainWindow& window, SerialLink& link, Host& host,
                                   DeviceState& state, const std::filesystem::path& folder,
                                   HistoryStore* history = nullptr,
                                   std::vector<CommandListener*> followers = {});

}  // namespace dialset
