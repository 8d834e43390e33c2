/*
 * Translates between fuzz input bytes and the script of the far end of the line. Decoding reads a
 * header byte and then steps until the input runs out; encoding writes the same layout. Both
 * directions share the wait unit and the step byte layout, so a change to either must suit both.
 */
#include "line_script.h"

#include <algorithm>
#include <cmath>

namespace dialset::fuzz {

namespace {

constexpr double kWaitUnitSeconds = 0.0025;
// The largest length the six code bits of a step byte can hold.
constexpr size_t kLongestBytesStep = 63;

enum Shortcut { kHangUp = 0, kReadyMark = 1, kVersionMarker = 2, kUploadMarker = 3, kVersion = 4 };

// The code must lie in 0 to 63, or the cast drops its high bits: code 2 with kind 1 gives 9.
uint8_t StepByte(int code, int kind) {
  return static_cast<uint8_t>(code << 2 | kind);
}

}  // namespace

// The header's four index bits reach 0 to 15, so there must be 16 entries; reordering them changes
// what existing inputs mean.
const std::vector<double>& LimitChoices() {
  static const std::vector<double> limits = {10,  20,  5,   0,   0.05, 0.1, 0.25, 0.5,
                                             1.0, 2.0, 3.0, 4.0, 7.5,  12,  15,   30};
  return limits;
}

ProtocolCase DecodeCase(const uint8_t* data, size_t size) {
  ProtocolCase c;
  if (size == 0) return c;
  c.operation = static_cast<Operation>(data[0] & 3);
  c.pollTickAtStart = (data[0] & 4) != 0;
  c.portOpenAtStart = (data[0] & 8) == 0;
  c.limitIndex = data[0] >> 4;
  for (size_t at = 1; at < size;) {
    const uint8_t s = data[at++];
    const int code = s >> 2;
    LineStep step;
    switch (s & 3) {
      case 0: {
        const size_t length = std::min<size_t>(static_cast<size_t>(code), size - at);
        step.bytes.assign(reinterpret_cast<const char*>(data + at), length);
        at += length;
        break;
      }
      case 1:
        step.kind = LineStep::Kind::Wait;
        step.seconds = (code + 1) * (code + 1) * kWaitUnitSeconds;
        break;
      case 2:
        step.kind = LineStep::Kind::AwaitSend;
        break;
      default:
        switch (code) {
          case kHangUp:
            step.kind = LineStep::Kind::HangUp;
            break;
          case kReadyMark:
            step.bytes = "!";
            break;
          case kVersionMarker:
            step.bytes = std::string(12, '-');
            break;
          case kUploadMarker:
            step.bytes = std::string(24, '-');
            break;
          case kVersion:
            step.bytes = "Version 24.2";
            break;
          default:
            // Goes on with the outer loop, so no step is added; the lead byte is already consumed.
            continue;
        }
    }
    c.steps.push_back(std::move(step));
  }
  return c;
}

std::string EncodeCase(const ProtocolCase& c) {
  std::string out;
  out += static_cast<char>(static_cast<int>(c.operation) | (c.pollTickAtStart ? 4 : 0) |
                           (c.portOpenAtStart ? 0 : 8) | c.limitIndex << 4);
  for (const LineStep& step : c.steps) {
    switch (step.kind) {
      case LineStep::Kind::Bytes:
        // 130 bytes become pieces of 63, 63 and 4; an empty step writes nothing.
        for (size_t at = 0; at < step.bytes.size(); at += kLongestBytesStep) {
          const std::string piece = step.bytes.substr(at, kLongestBytesStep);
          out += static_cast<char>(StepByte(static_cast<int>(piece.size()), 0));
          out += piece;
        }
        break;
      case LineStep::Kind::Wait: {
        // Long waits are several steps; each step is at most 10.24 s.
        double left = step.seconds;
        // Each pass takes the nearest square, which may overshoot: 0.03 s is 12 units, written as
        // 9 and then 4, so 0.0325 s.
        while (left > 0) {
          const int code = std::clamp(
              static_cast<int>(std::lround(std::sqrt(left / kWaitUnitSeconds))) - 1, 0, 63);
          out += static_cast<char>(StepByte(code, 1));
          left -= (code + 1) * (code + 1) * kWaitUnitSeconds;
          // Without this, a tiny rounding remainder would add another 2.5 ms step.
          if (left < kWaitUnitSeconds) break;
        }
        break;
      }
      case LineStep::Kind::AwaitSend:
        out += static_cast<char>(StepByte(0, 2));
        break;
      case LineStep::Kind::HangUp:
        // The other shortcuts decode to Bytes steps, so they are written as plain bytes.
        out += static_cast<char>(StepByte(kHangUp, 3));
        break;
    }
  }
  return out;
}

}  // namespace dialset::fuzz
