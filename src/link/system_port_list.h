#pragma once
#include <filesystem>

#include "link/lock_files.h"
#include "link/port_list.h"

namespace dialset {

// The system's serial ports as QSerialPortInfo finds them, each with its
// stable by-id name and whether this user may use it now.
class SystemPortList : public PortList {
 public:
  std::vector<SystemPort> Ports() const override;
};

// The name under `byIdFolder` (normally /dev/serial/by-id) that leads to the
// same device as `device`, or "" where there is none.
std::string StableNameOf(const std::filesystem::path& device,
                         const std::filesystem::path& byIdFolder = "/dev/serial/by-id");

// Whether this user may read and write `device` and whether a live program
// holds it by a lock file in `lockFolders`; the holder's process id goes into
// `holder`.
PortAccess AccessOf(const std::filesystem::path& device, long& holder,
                    const std::vector<std::filesystem::path>& lockFolders = LockFolders());

}  // namespace dialset
