#pragma once
#include "commands/read_from_device.h"
#include "commands/store_into_device.h"
#include "support/recording_screen.h"

namespace dialset::test {

// A device command's context whose request is the recording screen's at the
// moment the command runs, as the window makes it when its button is
// clicked; the command's result is kept.
struct RecordedContext : DeviceCommandContext {
  RecordingScreen* screen = nullptr;
  DeviceResult result{};
};

inline DeviceOutcome ReadFromDevice(RecordedContext& c) {
  c.result = dialset::ReadFromDevice(c, c.screen->Request());
  return c.result.outcome;
}

inline DeviceOutcome StoreIntoDevice(RecordedContext& c) {
  c.result = dialset::StoreIntoDevice(c, c.screen->Request());
  return c.result.outcome;
}

}  // namespace dialset::test
