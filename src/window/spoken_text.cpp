/*
 * Builds the phrase a screen reader speaks for a caption button: the spoken name, the caption and,
 * for a light, its colour or the two colours it blinks between. Colours become words through the
 * nearest entry of a fixed table, and the blinking pair is asked of BlinkColour.
 */
#include "window/spoken_text.h"

#include <climits>

#include "model/colours.h"
#include "window/indicator_tick.h"

namespace dialset {

namespace {

struct NamedColour {
  int colour;
  const char* words;
};

// The lights' own colours first, then the plain names around them. The
// light red of an "R" light reads "red", as a technician calls that light.
constexpr NamedColour kNamedColours[] = {
    {Rgb(255, 255, 255), "white"},
    {Rgb(255, 128, 128), "red"},
    {Rgb(0, 192, 0), "green"},
    {Rgb(128, 128, 255), "blue"},
    {Rgb(255, 255, 192), "pale yellow"},
    {Rgb(192, 255, 192), "pale green"},
    {Rgb(192, 192, 255), "pale blue"},
    {Rgb(255, 192, 192), "pale red"},
    {Rgb(224, 224, 224), "light grey"},
    {Rgb(0, 255, 0), "bright green"},
    {Rgb(192, 192, 192), "silver grey"},
    {Rgb(128, 128, 128), "grey"},
    {Rgb(64, 64, 64), "dark grey"},
    {Rgb(0, 0, 0), "black"},
    {Rgb(255, 0, 0), "red"},
    {Rgb(128, 0, 0), "dark red"},
    {Rgb(255, 165, 0), "orange"},
    {Rgb(255, 192, 128), "light orange"},
    {Rgb(255, 255, 0), "yellow"},
    {Rgb(255, 255, 128), "light yellow"},
    {Rgb(128, 128, 0), "olive"},
    {Rgb(128, 255, 128), "light green"},
    {Rgb(0, 100, 0), "dark green"},
    {Rgb(0, 255, 255), "cyan"},
    {Rgb(192, 255, 255), "pale cyan"},
    {Rgb(0, 128, 128), "teal"},
    {Rgb(0, 0, 255), "blue"},
    {Rgb(0, 0, 128), "dark blue"},
    {Rgb(255, 0, 255), "magenta"},
    {Rgb(128, 0, 128), "purple"},
    {Rgb(150, 75, 0), "brown"},
};

// The root is not taken, since squares sort in the same order and stay whole numbers. The largest
// value, black against white, is 3 * 255 * 255 = 195075, well inside an int.
int SquaredDistance(int a, int b) {
  const int red = RedOf(a) - RedOf(b);
  const int green = GreenOf(a) - GreenOf(b);
  const int blue = BlueOf(a) - BlueOf(b);
  return red * red + green * green + blue * blue;
}

}  // namespace

std::string ColourInWords(int colour) {
  const char* nearest = "";
  int best = INT_MAX;
  for (const auto& named : kNamedColours) {
    // The mask keeps the three colour bytes and drops higher bits, so a negative number still
    // yields a name. Rgb(250, 130, 130) is 25 + 4 + 4 = 33 from the light red entry and reads
    // "red".
    const int distance = SquaredDistance(colour & 0xFFFFFF, named.colour);
    // On a tie the earlier entry wins, so the order of the table matters.
    if (distance < best) {
      best = distance;
      nearest = named.words;
    }
  }
  return nearest;
}

std::string CaptionInWords(std::string_view caption) {
  // An empty caption finds no character either and gives "none". Other captions keep their blanks.
  if (caption.find_first_not_of(' ') == std::string_view::npos) return "none";
  return std::string(caption);
}

std::string CaptionButtonName(std::string_view spokenName, std::string_view caption,
                              LightSpeech light, int colour) {
  std::string name = std::string(spokenName) + ": " + CaptionInWords(caption);
  if (light == LightSpeech::None) return name;
  // Any colour that is not of the pair gives the pair's first colour.
  constexpr int kNoColour = -1;
  // If kNoColour comes back, the caption has no pair and the phrase falls through to the steady
  // form below. Otherwise the first colour, passed in again, yields the second.
  const int first = BlinkColour(caption, kNoColour);
  if (light == LightSpeech::Blinking && first != kNoColour)
    return name + ", blinking " + ColourInWords(first) + " and " +
           ColourInWords(BlinkColour(caption, first));
  return name + ", " + ColourInWords(colour);
}

}  // namespace dialset
