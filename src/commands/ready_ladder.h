#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "commands/device_command.h"

namespace dialset {

// The messages of one climb of the ladder, each with the command's title.
struct LadderTexts {
  std::string_view title;
  std::string_view noReadyMark;          // no "!" came within the wait's limit
  std::string_view noVersion{};          // the version did not come within its limit
  std::string_view versionOutOfOrder{};  // something else came instead of the version
};

enum class LadderEnd {
  Climbed,        // the unit is ready (and, when asked, its version came)
  NoReadyMark,    // the wait timed out
  PortClosed,     // the wait found the port closed: it never opened, or the line was lost
  VersionFailed,  // the version did not come
};

struct LadderResult {
  LadderEnd end = LadderEnd::Climbed;
  std::string version;  // on Climbed with a version asked for: as ReadDeviceVersion gives it
};

// The one way every device command reaches the unit: waits for its ready
// mark within `readyLimit`, then, when `versionLimit` is given, reads its
// version within that. A time-out closes the port and then tells its message
// as the command's failure; a version out of order is told with the port
// left as it is; a port found closed is told nothing here. What follows a
// failure is the caller's.
LadderResult ClimbReadyLadder(DeviceCommandContext& c, LinkContext& link, double readyLimit,
                              std::optional<double> versionLimit, const LadderTexts& texts);

}  // namespace dialset
