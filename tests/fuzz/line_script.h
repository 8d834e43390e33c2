#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dialset::fuzz {

// What the far end of the serial line does during one protocol operation,
// decoded from a fuzz input. The steps run in order on the simulated clock:
// bytes are put on the line at the script's current time, waits move that
// time on, and an await-send step moves it to the PC's next send, so a
// script can both answer the PC and talk at moments of its own.
struct LineStep {
  enum class Kind { Bytes, Wait, AwaitSend, HangUp };
  Kind kind = Kind::Bytes;
  std::string bytes;   // Bytes
  double seconds = 0;  // Wait
};

enum class Operation { WaitForReady, ReadDeviceVersion, Upload, Download };

struct ProtocolCase {
  Operation operation = Operation::WaitForReady;
  bool pollTickAtStart = false;
  bool portOpenAtStart = true;
  int limitIndex = 0;  // into LimitChoices(): the limit of the poll or the version exchange
  std::vector<LineStep> steps;
};

// The limits a poll or a version exchange may be given: the ones the
// commands use first, then short and odd ones.
const std::vector<double>& LimitChoices();

// The encoding, byte by byte:
//   byte 0: bits 0-1 the operation, bit 2 the poll tick raised at the start,
//           bit 3 the port closed at the start, bits 4-7 the limit index.
//   then steps, each led by one byte s:
//     s % 4 == 0: the next s / 4 bytes (0 to 63) go on the line
//     s % 4 == 1: wait (s / 4 + 1)^2 * 2.5 ms (2.5 ms to 10.24 s)
//     s % 4 == 2: await the PC's next send
//     s % 4 == 3: s / 4 == 0 the line hangs up; 1 "!"; 2 the 12-dash marker;
//                 3 the 24-dash marker; 4 "Version 24.2"; anything else nothing
// Every byte string decodes to some case; a step cut short by the end of the
// input takes what there is.
ProtocolCase DecodeCase(const uint8_t* data, size_t size);

// The bytes that decode to `c` (long byte steps are split, which the line
// cannot tell apart). Waits are rounded to the nearest step that exists.
std::string EncodeCase(const ProtocolCase& c);

}  // namespace dialset::fuzz
