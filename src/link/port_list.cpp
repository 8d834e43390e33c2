/*
 * Turns the fields of one SystemPort into short texts for the user. The functions look only at the
 * record they are given, never at the device, so a text is as current as the listing it came from.
 */
#include "link/port_list.h"

#include <cstdio>

namespace dialset {

std::string UsbIdOf(const SystemPort& port) {
  if (!port.vendorId || !port.productId) return {};
  // Two groups of four hex digits, the colon and the closing zero fill the 10 bytes exactly.
  char text[10];
  std::snprintf(text, sizeof text, "%04x:%04x", *port.vendorId, *port.productId);
  return text;
}

std::string AccessText(const SystemPort& port) {
  switch (port.access) {
    case PortAccess::ReadWrite:
      return "read and write";
    case PortAccess::NoRights:
      return "no rights";
    case PortAccess::Busy:
      // A holder of 0 means no process is known, so none is named.
      return port.holder != 0 ? "busy (process " + std::to_string(port.holder) + ")" : "busy";
  }
  return {};
}

std::string AdviceFor(const SystemPort& port) {
  switch (port.access) {
    case PortAccess::ReadWrite:
      return {};
    case PortAccess::NoRights:
      return "This user may not read and write " + port.path + ". Join the group " +
             port.rightsGroup + " with:\n    sudo adduser $USER " + port.rightsGroup +
             "\nthen log out and log in again.";
    case PortAccess::Busy:
      return "Another program holds " + port.path +
             (port.holder != 0
                  ? " (process " + std::to_string(port.holder) + ", from its lock file)"
                  : std::string()) +
             ". End that program, or let it close the port, then try again.";
  }
  return {};
}

}  // namespace dialset
