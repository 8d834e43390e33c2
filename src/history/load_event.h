#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "seams/history_sink.h"
#include "seams/screen.h"

namespace dialset {

// How the window sets its Green Area from what a read shows (Copy & Paste):
// from the configuration read and the Green Area as it is, the new Green Area.
using PasteRule =
    std::function<UnitConfiguration(const UnitConfiguration& read, const UnitConfiguration& green)>;

inline constexpr std::string_view kLoadTitle = "Load into Green Area";
inline constexpr std::string_view kLoadQuestion =
    "  Load the settings of this event into the Green Area ?  ";

inline constexpr std::string_view kLoadRefusedPrompt =
    "The settings of this event were NOT loaded into the Green Area  !";

// The message of a refused load: the prompt above, then why.
std::string LoadRefusedText(std::string_view why);

// "Load into Green Area": after a Yes, sets the Green Area from the event's
// records as Copy & Paste sets it from the Yellow Area: texts and captions,
// light colours from their letters; the installation date stays. A value
// that typing could not have given its field (model/value_gate.h) is refused
// before the question, with a message naming the field. Returns false, with
// nothing changed, on No, on a refusal or for an event without records.
bool LoadIntoGreenArea(Screen& screen, const DeviceEvent& event, const PasteRule& paste);

}  // namespace dialset
