#pragma once
#include <string_view>

#include "model/unit_configuration.h"

namespace dialset {

// The questions of the three area commands, with their titles.
constexpr std::string_view kCopyPasteQuestion =
    "   COPY & PASTE       Yellow_Area  TO  Green_Area ??   ";
constexpr std::string_view kCopyPasteTitle = "Copy & Paste    ";
constexpr std::string_view kCancelGreenQuestion = "        CANCEL Green Area.";
constexpr std::string_view kCancelYellowQuestion = "        CANCEL YELLOW Area.";
constexpr std::string_view kCancelTitle = "Cancel";

// The Green Area after Copy & Paste: every value the Yellow Area shows,
// unchanged, except that a light takes its colour from its letter (an unknown
// letter, the device's blank included, becomes no light). The installation
// date and the hidden cancel-at-source choice stay as the Green Area has them.
UnitConfiguration PastedGreenArea(const UnitConfiguration& yellow, const UnitConfiguration& green);

// The Yellow Area after Cancel Yellow Area: empty, except the hidden
// cancel-at-source choice, which is left as it is.
UnitConfiguration ClearedYellowArea(const UnitConfiguration& yellow);

}  // namespace dialset
