#pragma once
#include "commands/device_command.h"

namespace dialset {

// How a read-back ended.
enum class ReadOutcome {
  Complete,          // the unit's records were read (and told as received)
  LinkFailure,       // ended with its message (or quietly) and its end sequence
  InvalidPortFault,  // the port number is not a valid port
  OpenFault,         // the port could not be opened otherwise
};

// The click of CmdReadDevice: takes the request's port choice, checks the
// unit's version against the request's and reads the 24 records, which it
// tells as received (the window shows them in the Yellow Area then) and
// returns. With ReadAfterStore raised (a store's version check passed and the
// store ended before its read-back) it skips the port choice and the version
// exchange.
DeviceResult ReadFromDevice(DeviceCommandContext& c, const DeviceRequest& request);

// The read-back of a store: ReadAfterStore is raised; an open fault is not
// reported here but handed back to the store.
ReadOutcome ReadBackAfterStore(DeviceCommandContext& c);

}  // namespace dialset
