#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dialset {

// Whether this user may use a port now.
enum class PortAccess {
  ReadWrite,  // may read and write it, and nothing holds it
  NoRights,   // the device's rights do not let this user read and write it
  Busy,       // another program holds it (its lock file names a live process)
};

// One serial port of the system, as plain data: what the port finder lists
// and what the port list's tooltips tell about a COMn that reaches it.
struct SystemPort {
  std::string path;        // where the system has it: /dev/ttyUSB0; on Windows COM7
  std::string stableName;  // /dev/serial/by-id/... where there is one
  std::string description;
  std::string manufacturer;
  std::string serialNumber;
  std::optional<std::uint16_t> vendorId;  // USB vendor and product, for USB adapters
  std::optional<std::uint16_t> productId;
  PortAccess access = PortAccess::ReadWrite;
  long holder = 0;                      // the busy port's process id, from its lock file
  std::string rightsGroup = "dialout";  // the group that grants the device

  bool IsUsb() const { return vendorId.has_value(); }
  // The name a COMn link should lead to: the stable one where there is one,
  // so that the link survives plugging the adapter into another socket.
  const std::string& LinkTarget() const { return stableName.empty() ? path : stableName; }

  bool operator==(const SystemPort&) const = default;
};

// "0403:6001", or "" for a port that is not a USB adapter.
std::string UsbIdOf(const SystemPort& port);

// A short word on the port's access, for a table cell: "read and write",
// "no rights", "busy (process 1234)".
std::string AccessText(const SystemPort& port);

// What the user can do about a port that cannot be used now, with the exact
// command where one fixes it; "" for a port that can be used.
std::string AdviceFor(const SystemPort& port);

// The system's serial ports, read afresh on every call.
class PortList {
 public:
  virtual ~PortList() = default;
  virtual std::vector<SystemPort> Ports() const = 0;
};

// A list given as data: for tests, pictures and anything that has its ports
// from elsewhere.
class FixedPortList : public PortList {
 public:
  FixedPortList() = default;
  explicit FixedPortList(std::vector<SystemPort> ports) : ports_(std::move(ports)) {}
  std::vector<SystemPort> Ports() const override { return ports_; }
  void Set(std::vector<SystemPort> ports) { ports_ = std::move(ports); }

 private:
  std::vector<SystemPort> ports_;
};

}  // namespace dialset
