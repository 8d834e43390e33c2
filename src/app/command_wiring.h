#pragma once
#include <filesystem>

#include "history/history_store.h"
#include "link/host.h"
#include "link/serial_link.h"
#include "seams/device_state.h"
#include "window/main_window.h"

namespace dialset {

// Puts the device commands, Verify and the palette commands behind the
// window's buttons. When a history is given, the device commands tell it what
// happened, "History…" opens it, and its problems show on that button. The
// window, link, host, state and history must outlive it.
void WireCommands(MainWindow& window, SerialLink& link, Host& host, DeviceState& state,
                  const std::filesystem::path& folder, HistoryStore* history = nullptr);

}  // namespace dialset
