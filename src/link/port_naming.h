#pragma once
#include <filesystem>
#include <string>

namespace dialset {

// Where COMn is reached. On Windows it is the port COMn itself. Elsewhere it
// is an entry named COMn in the working folder when there is one (a link the
// technician made, e.g. `ln -s /dev/ttyUSB0 COM3`, or the one the device
// simulator makes), else /dev/ttyS(n-1).
std::filesystem::path PortDevicePath(const std::filesystem::path& workingFolder, int port);

// One line telling where COMn leads, for the port list's tooltip, e.g.
// "COM3 -> /dev/ttyUSB0 (link COM3 in the working folder)".
std::string DescribePortTarget(const std::filesystem::path& workingFolder, int port);

}  // namespace dialset
