#include "link/port_naming.h"

#include <system_error>

namespace dialset {

namespace fs = std::filesystem;

namespace {

std::string PortName(int port) {
  return "COM" + std::to_string(port);
}

bool HasEntry(const fs::path& path) {
  std::error_code error;
  return fs::is_symlink(fs::symlink_status(path, error)) || fs::exists(path, error);
}

}  // namespace

fs::path PortDevicePath(const fs::path& workingFolder, int port) {
#ifdef _WIN32
  (void)workingFolder;
  return PortName(port);
#else
  const fs::path entry = workingFolder / PortName(port);
  if (HasEntry(entry)) return entry;
  return "/dev/ttyS" + std::to_string(port - 1);
#endif
}

std::string DescribePortTarget(const fs::path& workingFolder, int port) {
  const std::string name = PortName(port);
#ifdef _WIN32
  (void)workingFolder;
  return name;
#else
  const fs::path entry = workingFolder / name;
  if (!HasEntry(entry)) {
    const fs::path device = PortDevicePath(workingFolder, port);
    std::error_code error;
    return name + " -> " + device.string() + (fs::exists(device, error) ? "" : " (missing)");
  }
  std::error_code error;
  const fs::path target = fs::canonical(entry, error);
  if (!error) return name + " -> " + target.string() + " (link " + name + " in the working folder)";
  const fs::path dangling = fs::read_symlink(entry, error);
  return name + " -> " + (error ? entry.string() : dangling.string()) + " (link " + name +
         " in the working folder; missing)";
#endif
}

}  // namespace dialset
