/*
 * Maps the caption a button shows to the one that follows it. The caption is itself the place in
 * the cycle, so no other state is kept between clicks.
 */
#include "window/toggle_cycles.h"

#include "model/lights.h"

namespace dialset {

std::string NextYesNo(std::string_view caption) {
  return caption == "Y" ? "N" : "Y";
}

std::string NextAtSource(std::string_view caption) {
  if (caption.empty() || caption == "N") return "Y";
  if (caption == "Y") return "N";
  return std::string(caption);
}

// "5" becomes "6" by adding one to the character; "6" fails the range test and restarts.
std::string NextPriority(std::string_view caption) {
  if (caption.size() == 1 && caption[0] >= '1' && caption[0] <= '5')
    return std::string(1, static_cast<char>(caption[0] + 1));
  return "1";
}

// "B" and unknown captions leave next empty, and the colour is then looked up for that empty
// caption.
LightChoice NextLight(std::string_view caption, bool codeBlueRow) {
  std::string next;
  if (caption.empty())
    next = "W";
  else if (caption == "W")
    next = "R";
  else if (caption == "R")
    next = "G";
  else if (caption == "G")
    next = "B";
  return {next, LightColourFor(next, Area::Green, codeBlueRow)};
}

}  // namespace dialset
