#pragma once
#include <filesystem>
#include <optional>

#include "device_model.h"

namespace dialset::sim {

// The records the simulated device keeps from one run to the next: 24
// lines of exactly 24 characters each, every one followed by LF. Read by
// position, so any character a download brought survives.
std::optional<DeviceRecords> LoadDeviceRecords(const std::filesystem::path& file);

// Writes through a temporary file renamed over the old one.
bool SaveDeviceRecords(const std::filesystem::path& file, const DeviceRecords& records);

}  // namespace dialset::sim
