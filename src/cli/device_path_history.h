#pragma once
#include <filesystem>
#include <system_error>

#include "seams/history_sink.h"

namespace dialset {

// The history of commands run on a device named by its path. The commands
// see that device as COM1 (the link leads every number to it), so the event
// is kept without a COM number and with the device itself as where the port
// led: no COMn of the working folder is named for a port it never used.
class DevicePathHistory final : public HistorySink {
 public:
  DevicePathHistory(HistorySink& history, std::filesystem::path device)
      : history_(history), device_(std::move(device)) {}

  void Record(const DeviceEvent& event) override {
    DeviceEvent named = event;
    named.port = 0;
    named.portTarget = device_.string();
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(device_, error);
    if (!error && real != device_) named.portTarget += " \u2192 " + real.string();
    history_.Record(named);
  }

 private:
  HistorySink& history_;
  std::filesystem::path device_;
};

}  // namespace dialset
