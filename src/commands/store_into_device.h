#pragma once
#include "commands/device_command.h"

namespace dialset {

// The click of CmdStoreNextValues: checks the Green Area, connects and checks
// the device's version, asks, packs and downloads, reads back and verifies.
DeviceOutcome StoreIntoDevice(DeviceCommandContext& c);

}  // namespace dialset
