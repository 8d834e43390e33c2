// Draws the port finder for the documentation: `finder_picture OUT.png`
// shows it with a made-up set of ports in the current folder (one adapter
// already reached as COM3, one this user may not open, one that another
// program holds, a built-in port), `--real` with this machine's own list.
#include <QApplication>
#include <QTableWidget>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "link/port_list.h"
#include "link/system_port_list.h"
#include "window/port_finder_dialog.h"

namespace {

using dialset::PortAccess;
using dialset::SystemPort;

std::vector<SystemPort> MadeUpPorts() {
  return {
      {"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K5QZT-if00-port0",
       "FT232R USB UART", "FTDI", "A10K5QZT", 0x0403, 0x6001},
      {"/dev/ttyUSB1",
       "/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0",
       "CP2102 USB to UART Bridge Controller", "Silicon Labs", "0001", 0x10c4, 0xea60,
       PortAccess::NoRights},
      {"/dev/ttyACM0", "/dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_7563331-if00", "",
       "Arduino (www.arduino.cc)", "7563331", 0x2341, 0x0043, PortAccess::Busy, 2417},
      {"/dev/ttyS0", "", "", "", "", std::nullopt, std::nullopt},
  };
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: finder_picture OUT.png [--real]\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const bool real = argc > 2 && std::string(argv[2]) == "--real";
  const std::filesystem::path folder = std::filesystem::current_path();

  std::unique_ptr<dialset::PortList> ports;
  if (real) {
    ports = std::make_unique<dialset::SystemPortList>();
  } else {
    ports = std::make_unique<dialset::FixedPortList>(MadeUpPorts());
    std::error_code ignored;
    std::filesystem::create_symlink(MadeUpPorts()[0].stableName, folder / "COM3", ignored);
  }
  dialset::PortFinderDialog finder({*ports, folder, dialset::kSystemNaming, {}, {}, {}});
  finder.show();
  // The adapter that needs the user's attention, with what fixes it.
  if (!real) finder.findChild<QTableWidget*>("TablePorts")->selectRow(1);

  QTimer::singleShot(800, &app, [&] {
    const bool saved = finder.grab().save(out);
    std::fprintf(stderr, saved ? "saved %s\n" : "could not save %s\n", argv[1]);
    app.exit(saved ? 0 : 1);
  });
  return app.exec();
}
