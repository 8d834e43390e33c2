#pragma once
#include <QSerialPort>
#include <filesystem>
#include <memory>

#include "link/serial_link.h"

namespace dialset {

// The SerialLink over QSerialPort: 9600 baud, no parity, 8 data bits, 1 stop
// bit, no flow control, a receive buffer of 25 characters. COMn is found as
// PortDevicePath tells, relative to the working folder given here.
class QtSerialLink : public SerialLink {
 public:
  explicit QtSerialLink(std::filesystem::path workingFolder);
  // A link whose every port number leads to one device given by its path,
  // for a program that is told the device itself.
  static std::unique_ptr<QtSerialLink> ToDevice(std::filesystem::path device);
  ~QtSerialLink() override;

  OpenResult Open(int port) override;
  void Close() override;
  bool IsOpen() const override;
  void Send(std::string_view bytes) override;
  int ReceivedCount() override;
  void DiscardInput() override;
  std::string TakeInput() override;
  std::string OpenFailureDetail() const override { return openFailureDetail_; }

 private:
  void OnError(QSerialPort::SerialPortError error);

  std::filesystem::path workingFolder_;
  std::filesystem::path device_;  // the one device of ToDevice, else empty
  QSerialPort port_;
  std::string openFailureDetail_;
};

}  // namespace dialset
