#pragma once
#include <string_view>

#include "unit_configuration.h"

namespace dialset {

// The light letters: "" no light, "W", "R", "G", "B". In the Yellow Area a
// single blank, as the device sends it, also means no light.
bool IsLightLetter(std::string_view caption);

// The colour a light shows for its caption. Unknown captions and no light
// take the row's off colour.
int LightColourFor(std::string_view caption, Area area, bool codeBlueRow);

// The off colour of a light row.
int LightOffColour(Area area, bool codeBlueRow);

}  // namespace dialset
