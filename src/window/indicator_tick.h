#pragma once
#include <array>
#include <string>
#include <string_view>

#include "seams/indicator_state.h"

namespace dialset {

constexpr int kDotCount = 8;

// What the activity indicators show at one moment: the plain state that the
// window reads from its controls before a tick and applies after it.
struct IndicatorScene {
  int yellowHandLeft = kYellowHandHome;  // twips
  int greenHandLeft = kGreenHandHome;    // twips
  std::array<bool, kDotCount> readDotShown{true, true, true, true, true, true, true, true};
  std::array<bool, kDotCount> storeDotShown{true, true, true, true, true, true, true, true};
  std::string yellowCodeBlueCaption;
  int yellowCodeBlueColour = 0;
  std::string greenCodeBlueCaption;
  int greenCodeBlueColour = 0;

  bool operator==(const IndicatorScene&) const = default;
};

// Where the hands stand at rest, taken from their designed places at start-up.
struct HandHomes {
  int yellow = kYellowHandHome;
  int green = kGreenHandHome;
};

// One 100 ms tick: swings the hand of a direction that waits for the device,
// runs the lit square of a direction whose data flows, and blinks both Code
// Blue lights. Advances the dot indexes in the flags.
void TickIndicators(IndicatorFlags& flags, const HandHomes& homes, IndicatorScene& scene);

// The next colour of a blinking Code Blue light: each letter alternates
// between two colours; a light without a letter keeps its colour.
int BlinkColour(std::string_view caption, int current);

}  // namespace dialset
