#pragma once
#include "commands/device_command.h"

namespace dialset {

// The click of CmdStoreNextValues: checks the request's configuration,
// connects and checks the device's version against the request's, asks,
// packs and downloads the configuration, reads it back and verifies the
// read-back against it. The result holds the records sent and read back and
// Verify's verdict.
DeviceResult StoreIntoDevice(DeviceCommandContext& c, const DeviceRequest& request);

}  // namespace dialset
