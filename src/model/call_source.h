#pragma once
#include <array>
#include <string_view>

namespace dialset {

// The call sources in the order of the window's rows, top to bottom.
enum class CallSource {
  CallButt,
  BedButt,
  WiredPullCord,
  Pendant,
  WirelessPullCord,
  CodeBlue,
  StaffAsist,
  StaffIN,
  StaffOUT,
  Maintenance,
  Cancel,
};

// The first seven sources carry a full set of settings.
constexpr int kFullSourceCount = 7;
constexpr int kCallSourceCount = 11;

struct CallSourceInfo {
  CallSource source;
  std::string_view greenLabel;
  std::string_view yellowLabel;
  std::string_view stem;         // control stem: "Red" in TxtRedButtNewPhNr1
  std::string_view messageName;  // name in messages: "CallButt"
};

const std::array<CallSourceInfo, kCallSourceCount>& CallSources();
const CallSourceInfo& InfoOf(CallSource source);

constexpr std::string_view kCancelLabelTooltip = "  Next Version  :   Dial   CancelPhoneNr.   ";

}  // namespace dialset
