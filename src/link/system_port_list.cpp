/*
 * Lists the serial ports Qt finds and adds to each a by-id name and whether it can be used now.
 * Off Windows, access is judged first by the device's permissions and then by lock files whose
 * owner still runs; on Windows every port is reported as readable and writable.
 */
#include "link/system_port_list.h"

#include <QSerialPortInfo>
#include <cerrno>
#include <csignal>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "link/open_failure.h"

namespace dialset {

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
// A lock file can outlive the program that wrote it; only a live one holds the port.
bool ProcessLives(long pid) {
  // Signal 0 delivers nothing and only tests that the process exists. EPERM means it exists but
  // may not be signalled by this user, so it still counts as live.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}
#endif

}  // namespace

std::string StableNameOf(const fs::path& device, const fs::path& byIdFolder) {
  std::error_code error;
  const fs::path resolved = fs::canonical(device, error);
  if (error) return {};
  for (const auto& entry : fs::directory_iterator(byIdFolder, error)) {
    std::error_code ignored;
    // Both paths are compared with their links resolved, since a by-id entry is itself a link to
    // the device. An entry that leads nowhere sets its own error code and is passed over, without
    // ending the search.
    if (fs::canonical(entry.path(), ignored) == resolved && !ignored) return entry.path().string();
  }
  return {};
}

PortAccess AccessOf(const fs::path& device, long& holder,
                    const std::vector<fs::path>& lockFolders) {
  holder = 0;
#ifdef _WIN32
  (void)device;
  (void)lockFolders;
#else
  if (::access(device.c_str(), R_OK | W_OK) != 0 && errno == EACCES) return PortAccess::NoRights;
  // An owner of 0 means no lock to heed. The holder is set only together with Busy and stays 0
  // otherwise.
  if (const long owner = LockOwnerOf(device, lockFolders); owner != 0 && ProcessLives(owner)) {
    holder = owner;
    return PortAccess::Busy;
  }
#endif
  return PortAccess::ReadWrite;
}

std::vector<SystemPort> SystemPortList::Ports() const {
  std::vector<SystemPort> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    SystemPort port;
#ifdef _WIN32
    port.path = info.portName().toStdString();
#else
    port.path = info.systemLocation().toStdString();
    port.stableName = StableNameOf(port.path);
    port.rightsGroup = SerialGroupOf(port.path);
#endif
    port.description = info.description().toStdString();
    port.manufacturer = info.manufacturer().toStdString();
    port.serialNumber = info.serialNumber().toStdString();
    if (info.hasVendorIdentifier()) port.vendorId = info.vendorIdentifier();
    if (info.hasProductIdentifier()) port.productId = info.productIdentifier();
    port.access = AccessOf(port.path, port.holder);
    ports.push_back(std::move(port));
  }
  return ports;
}

}  // namespace dialset
