/*
 * Turns a light's caption into its cell colour, with an off colour that depends on the row first
 * and the area second.
 */
#include "lights.h"

#include "colours.h"

namespace dialset {

bool IsLightLetter(std::string_view caption) {
  return caption.empty() || caption == "W" || caption == "R" || caption == "G" || caption == "B";
}

int LightOffColour(Area area, bool codeBlueRow) {
  if (codeBlueRow) return colour::CodeBlueRow;
  return area == Area::Green ? colour::GreenCell : colour::YellowCell;
}

int LightColourFor(std::string_view caption, Area area, bool codeBlueRow) {
  if (caption == "W") return colour::White;
  if (caption == "R") return colour::LightRed;
  if (caption == "G") return colour::Green;
  if (caption == "B") return colour::LightBlue;
  // The match is exact, so a lower-case "r" or a blank lands here too.
  return LightOffColour(area, codeBlueRow);
}

}  // namespace dialset
