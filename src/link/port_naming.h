#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "link/port_list.h"

namespace dialset {

// How COMn names a port: on Windows COMn is the port itself; elsewhere it is
// an entry named COMn in the working folder when there is one (a link the
// port finder made to an adapter's stable name, or the one the device
// simulator makes), else /dev/ttyS(n-1).
enum class PortNaming { Windows, Links };

#ifdef _WIN32
constexpr PortNaming kSystemNaming = PortNaming::Windows;
#else
constexpr PortNaming kSystemNaming = PortNaming::Links;
#endif

// "COM3".
std::string ComName(int port);

// The path that opening COMn opens.
std::filesystem::path PortDevicePath(const std::filesystem::path& workingFolder, int port,
                                     PortNaming naming = kSystemNaming);

// What stands in the working folder under the name COMn.
enum class ComEntry { None, Link, NotALink };

// Where COMn leads now.
struct PortRoute {
  int com = 0;
  ComEntry entry = ComEntry::None;
  std::string target;              // a link's own text, /dev/ttyS(n-1), or COMn on Windows
  bool present = false;            // something is there now
  std::optional<SystemPort> port;  // the listed port it reaches
};

PortRoute RouteOf(const std::filesystem::path& workingFolder, int com,
                  const std::vector<SystemPort>& ports, PortNaming naming = kSystemNaming);

// One line for the port list's tooltips and for listings, e.g.
// "COM3 → /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0
// (FT232R USB UART, /dev/ttyUSB0)" or "COM6 → /dev/ttyS5 (missing)".
std::string RouteText(const PortRoute& route);

// The numbers of COM1 to COM24 that reach `port`.
std::vector<int> ComsReaching(const std::filesystem::path& workingFolder, const SystemPort& port,
                              const std::vector<SystemPort>& ports,
                              PortNaming naming = kSystemNaming);

// The USB adapters that no COM1 to COM24 reaches yet: found, but not yet
// given a COMn.
std::vector<SystemPort> AdaptersWithoutCom(const std::filesystem::path& workingFolder,
                                           const std::vector<SystemPort>& ports,
                                           PortNaming naming = kSystemNaming);

constexpr int kLastCom = 24;

}  // namespace dialset
