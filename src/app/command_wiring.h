#pragma once
#include <filesystem>

#include "link/host.h"
#include "link/serial_link.h"
#include "seams/device_state.h"
#include "seams/history_sink.h"
#include "window/main_window.h"

namespace dialset {

// Puts the device commands, Verify and the palette commands behind the
// window's buttons; the device commands tell `history` what happened, when
// one is given. The window, link, host, state and history must outlive it.
void WireCommands(MainWindow& window, SerialLink& link, Host& host, DeviceState& state,
                  const std::filesystem::path& folder, HistorySink* history = nullptr);

}  // namespace dialset
