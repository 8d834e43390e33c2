#pragma once
#include "link/port_list.h"

namespace dialset::test {

// Made-up serial ports of the kinds a technician meets: a USB adapter with a
// stable by-id name, one without, a built-in port this user may not open,
// and an adapter that another program holds.
inline const SystemPort kFtdi{"/dev/ttyUSB0",
                              "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0",
                              "FT232R USB UART",
                              "FTDI",
                              "A12345",
                              0x0403,
                              0x6001};
inline const SystemPort kAcm{"/dev/ttyACM0", "",    "", "Arduino (www.arduino.cc)", "",
                             0x2341,         0x0043};
inline const SystemPort kNoRights{"/dev/ttyS4", "",           "",           "",
                                  "",           std::nullopt, std::nullopt, PortAccess::NoRights};
inline const SystemPort kBusy{"/dev/ttyUSB1",
                              "",
                              "CP2102 USB to UART Bridge Controller",
                              "Silicon Labs",
                              "0001",
                              0x10c4,
                              0xea60,
                              PortAccess::Busy,
                              4321};

}  // namespace dialset::test
