#pragma once
#include "commands/device_command.h"

namespace dialset {

// How a read-back ended.
enum class ReadOutcome {
  Complete,          // the Yellow Area shows the device's records
  LinkFailure,       // ended with its message (or quietly) and its end sequence
  InvalidPortFault,  // the port number is not a valid port
  OpenFault,         // the port could not be opened otherwise
};

// The click of CmdReadDevice. With ReadAfterStore raised (a store's version
// check passed and the store ended before its read-back) it skips the port
// choice and the version exchange.
DeviceOutcome ReadFromDevice(DeviceCommandContext& c);

// The read-back of a store: ReadAfterStore is raised; an open fault is not
// reported here but handed back to the store.
ReadOutcome ReadBackAfterStore(DeviceCommandContext& c);

}  // namespace dialset
