#pragma once
#include <filesystem>

#include "cli/unit_tracker.h"
#include "link/host.h"
#include "link/serial_link.h"

namespace dialset {

// One look of the batch at the port: opens it (as `port`, which leads to
// `device`), polls, and when the unit answers and `readRecords` is asked,
// reads its 24 records without a status text; then closes the port. A
// device that is not there is not opened, so an unplugged adapter is not
// reported as an open failure at every look.
UnitLook LookAtUnit(SerialLink& link, Host& host, const std::filesystem::path& device, int port,
                    bool readRecords);

}  // namespace dialset
