/*
 * Works out which device a COMn leads to and whether a listed port stands behind it. RouteOf does
 * the central work: it looks at the working folder, falls back to PortDevicePath where COMn has no
 * entry, and matches the result against the given ports. RouteText words such a route, while
 * ComsReaching and AdaptersWithoutCom walk COM1 to COM24 through RouteOf. Nothing is cached or
 * changed on disk; with Windows naming only names are compared.
 */
#include "link/port_naming.h"

#include <algorithm>
#include <system_error>

namespace dialset {

namespace fs = std::filesystem;

namespace {

// Whether `openPath` (what opening COMn opens) and `target` (its name) lead
// to the listed port: by name, or by the device both resolve to.
bool Reaches(const fs::path& openPath, const std::string& target, const SystemPort& port) {
  // The names are compared first, which needs no file system. An empty stable name is skipped, or
  // an empty target would match a port that has none.
  if (target == port.path || (!port.stableName.empty() && target == port.stableName)) return true;
  std::error_code error;
  // Resolving follows a whole chain of links and fails where it dangles, so a link to an unplugged
  // adapter matches no device here.
  const fs::path device = fs::canonical(openPath, error);
  if (error) return false;
  const fs::path listed = fs::canonical(port.path, error);
  return !error && device == listed;
}

std::optional<SystemPort> PortReached(const fs::path& openPath, const std::string& target,
                                      const std::vector<SystemPort>& ports) {
  for (const auto& port : ports)
    if (Reaches(openPath, target, port)) return port;
  return std::nullopt;
}

// What a listed port is, beside the name COMn leads to.
std::string PortLabel(const SystemPort& port, const std::string& target) {
  std::string label = !port.description.empty()    ? port.description
                      : !port.manufacturer.empty() ? port.manufacturer
                      : port.IsUsb()               ? "USB " + UsbIdOf(port)
                                                   : std::string();
  // The path is added only where the target does not show it already: a by-id target gives "FT232R
  // USB UART, /dev/ttyUSB0".
  if (port.path != target) label += (label.empty() ? "" : ", ") + port.path;
  return label.empty() ? "present" : label;
}

}  // namespace

std::string ComName(int port) {
  return "COM" + std::to_string(port);
}

fs::path PortDevicePath(const fs::path& workingFolder, int port, PortNaming naming) {
  if (naming == PortNaming::Windows) return ComName(port);
  const fs::path entry = workingFolder / ComName(port);
  std::error_code error;
  // The entry itself is examined, not what it leads to: a dangling link still claims the name, and
  // COMn does not slip over to a ttyS device.
  if (fs::symlink_status(entry, error).type() != fs::file_type::not_found && !error) return entry;
  return "/dev/ttyS" + std::to_string(port - 1);
}

PortRoute RouteOf(const fs::path& workingFolder, int com, const std::vector<SystemPort>& ports,
                  PortNaming naming) {
  PortRoute route;
  route.com = com;
  if (naming == PortNaming::Windows) {
    route.target = ComName(com);
    const auto named = std::find_if(ports.begin(), ports.end(), [&](const SystemPort& port) {
      return port.path == route.target;
    });
    if (named != ports.end()) route.port = *named;
    route.present = route.port.has_value();
    return route;
  }
  const fs::path entry = workingFolder / ComName(com);
  std::error_code error;
  const fs::file_status status = fs::symlink_status(entry, error);
  fs::path openPath = entry;
  if (status.type() == fs::file_type::not_found || error) {
    openPath = PortDevicePath(workingFolder, com, naming);
    route.target = openPath.string();
  } else if (fs::is_symlink(status)) {
    route.entry = ComEntry::Link;
    route.target = fs::read_symlink(entry, error).string();
  } else {
    route.entry = ComEntry::NotALink;
    route.target = entry.string();
    // No port is looked up for such an entry, so ComsReaching never counts it.
    route.present = true;
    return route;
  }
  route.port = PortReached(openPath, route.target, ports);
  // The existence test follows links, so a dangling link is not present.
  route.present = route.port.has_value() || fs::exists(openPath, error);
  return route;
}

std::string RouteText(const PortRoute& route) {
  std::string text = ComName(route.com);
  if (route.target != text) text += " \u2192 " + route.target;
  // This case goes first because such an entry is also marked present.
  if (route.entry == ComEntry::NotALink)
    return text + " (a file in the working folder, not a link to a port)";
  if (route.port) return text + " (" + PortLabel(*route.port, route.target) + ")";
  if (route.present) return text + " (present)";
  if (route.entry == ComEntry::Link) return text + " (missing now: is the adapter plugged in?)";
  return text + " (missing)";
}

std::vector<int> ComsReaching(const fs::path& workingFolder, const SystemPort& port,
                              const std::vector<SystemPort>& ports, PortNaming naming) {
  std::vector<int> coms;
  for (int com = 1; com <= kLastCom; ++com) {
    const PortRoute route = RouteOf(workingFolder, com, ports, naming);
    // Several COMn may reach one port, and one without an entry counts too: COM1 through
    // /dev/ttyS0.
    if (route.port && route.port->path == port.path) coms.push_back(com);
  }
  return coms;
}

std::vector<SystemPort> AdaptersWithoutCom(const fs::path& workingFolder,
                                           const std::vector<SystemPort>& ports,
                                           PortNaming naming) {
  std::vector<std::string> reached;
  for (int com = 1; com <= kLastCom; ++com)
    if (const PortRoute route = RouteOf(workingFolder, com, ports, naming); route.port)
      reached.push_back(route.port->path);
  std::vector<SystemPort> adapters;
  for (const auto& port : ports)
    if (port.IsUsb() && std::find(reached.begin(), reached.end(), port.path) == reached.end())
      adapters.push_back(port);
  return adapters;
}

}  // namespace dialset
