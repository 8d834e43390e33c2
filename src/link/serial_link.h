#pragma once
#include <string>
#include <string_view>

namespace dialset {

// How opening the port went. The commands report InvalidPort and AlreadyOpen
// each with its own message and pass over Failed.
enum class OpenResult {
  Ok,
  InvalidPort,  // no such port on this PC
  AlreadyOpen,  // locked, busy, or open elsewhere
  Failed,       // any other failure
};

// The one wrapper over the serial port. Opening sets 9600 baud, no parity,
// 8 data bits, 1 stop bit and a receive buffer of 25 characters. Nothing is
// ever added to what is sent. Characters travel as single bytes.
class SerialLink {
 public:
  virtual ~SerialLink() = default;

  virtual OpenResult Open(int port) = 0;  // 1 to 24 for COM1 to COM24
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual void Send(std::string_view bytes) = 0;
  // Received characters waiting to be taken.
  virtual int ReceivedCount() = 0;
  virtual void DiscardInput() = 0;
  // Every waiting character, as one string; empties the buffer.
  virtual std::string TakeInput() = 0;

  // After an Open that failed: which device was tried and why it would not
  // open, in one line for the message's details. Empty when nothing is known.
  virtual std::string OpenFailureDetail() const { return {}; }
};

}  // namespace dialset
