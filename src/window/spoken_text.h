#pragma once
#include <string>
#include <string_view>

namespace dialset {

// What assistive tools read for the values that the window shows only as a
// caption or a colour. Plain text, no widgets.

// How a caption button speaks its light's colour.
enum class LightSpeech {
  None,      // not a light: the caption alone
  Steady,    // the colour the button shows
  Blinking,  // a Code Blue light: a letter blinks between its two colours
};

// A colour number in words: the nearest of a few plain colour names
// ("red", "pale yellow", "light grey", ...).
std::string ColourInWords(int colour);

// A caption as read aloud: "none" when it holds nothing but blanks.
std::string CaptionInWords(std::string_view caption);

// A caption button's whole name: "Green Area, CALL Button, Light: R, red".
// A blinking light with a letter names its two colours, which stay the same
// from tick to tick: "...: W, blinking light grey and white".
std::string CaptionButtonName(std::string_view spokenName, std::string_view caption,
                              LightSpeech light, int colour);

}  // namespace dialset
