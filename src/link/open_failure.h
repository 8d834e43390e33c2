#pragma once
#include <filesystem>
#include <string>

#include "link/serial_link.h"

namespace dialset {

// Why a port did not open, as the system tells it: which device COMn
// resolved to and what stands in the way. The result decides which of the
// commands' two prompts the user sees; the detail goes underneath it.
struct OpenFailure {
  OpenResult result = OpenResult::Failed;
  std::string detail;  // one line
};

// What the port layer said when the open failed.
enum class OpenError { NotFound, PermissionOrBusy, Other };

// Looks at the device itself: a missing device (or a link that leads
// nowhere) is no such device; one this user may not read and write is a
// matter of rights, with the command that grants them; one that exists and
// may be opened but would not open is held by another program, named by the
// process id of its lock file where there is one. `port` 0 stands for a
// device named by its path rather than as COMn. `systemMessage` is the
// port layer's own text, used for the cases it alone can explain.
OpenFailure DescribeOpenFailure(int port, const std::filesystem::path& device, OpenError error,
                                const std::string& systemMessage);

// A port whose lock file is no regular file (a FIFO, a link) counts as busy:
// the port layer's open would read it and could wait for ever.
OpenFailure DescribeStrangeLock(int port, const std::filesystem::path& device,
                                const std::string& lock);

// The group that grants serial ports: the device's own where it is one of
// the usual serial groups, else Debian's.
std::string SerialGroupOf(const std::filesystem::path& device);

}  // namespace dialset
