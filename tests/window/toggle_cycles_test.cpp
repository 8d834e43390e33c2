/*
 * Checks the step from one button caption to the next, with tables of a caption before the click
 * and the one expected after it. The tables also hold captions outside the cycle, where the
 * functions differ: NextYesNo and NextPriority restart at their first value, NextAtSource returns
 * the caption unchanged, and NextLight goes to the empty caption. Two tests feed each result back
 * in to walk a full cycle.
 */
#include "window/toggle_cycles.h"

#include <gtest/gtest.h>

#include "model/colours.h"

namespace dialset {
namespace {

struct CaptionCase {
  const char* before;
  const char* after;
};

TEST(ToggleCycles, YesNoRestartsAtYesFromAnyOtherCaption) {
  for (const auto& c :
       {CaptionCase{"", "Y"}, CaptionCase{"Y", "N"}, CaptionCase{"N", "Y"}, CaptionCase{" ", "Y"},
        CaptionCase{"y", "Y"}, CaptionCase{"7", "Y"}, CaptionCase{"YN", "Y"}})
    EXPECT_EQ(NextYesNo(c.before), c.after) << "from '" << c.before << "'";
}

// Empty and blank are different here: "" is part of the cycle and leads to "Y", while " " is
// unknown and stays.
TEST(ToggleCycles, AtSourceLeavesAnUnknownCaptionAlone) {
  for (const auto& c : {CaptionCase{"", "Y"}, CaptionCase{"Y", "N"}, CaptionCase{"N", "Y"},
                        CaptionCase{" ", " "}, CaptionCase{"x", "x"}})
    EXPECT_EQ(NextAtSource(c.before), c.after) << "from '" << c.before << "'";
}

// The whole caption counts, not its first digit: "12" gives "1", neither "2" nor "13".
TEST(ToggleCycles, PriorityRunsOneToSixAndRestartsAtOne) {
  for (const auto& c : {CaptionCase{"1", "2"}, CaptionCase{"5", "6"}, CaptionCase{"6", "1"},
                        CaptionCase{"", "1"}, CaptionCase{"7", "1"}, CaptionCase{"0", "1"},
                        CaptionCase{" ", "1"}, CaptionCase{"a", "1"}, CaptionCase{"12", "1"}})
    EXPECT_EQ(NextPriority(c.before), c.after) << "from '" << c.before << "'";
}

// The walk is 3, 4, 5, 6, 1, 2, 3.
TEST(ToggleCycles, SixClicksBringAPriorityBack) {
  std::string caption = "3";
  for (int i = 0; i < 6; ++i) caption = NextPriority(caption);
  EXPECT_EQ(caption, "3");
}

struct LightCase {
  const char* before;
  // Matters only when the new caption is empty: the unlit colour is then that of the row.
  bool codeBlueRow;
  LightChoice after;
};

TEST(ToggleCycles, LightTakesTheColourOfItsNewLetter) {
  const int greenOff = colour::GreenCell;
  const int blueOff = colour::CodeBlueRow;
  for (const auto& c : {
           LightCase{"", false, {"W", colour::White}},
           LightCase{"W", false, {"R", colour::LightRed}},
           LightCase{"R", false, {"G", colour::Green}},
           LightCase{"G", false, {"B", colour::LightBlue}},
           LightCase{"B", false, {"", greenOff}},
           LightCase{"B", true, {"", blueOff}},
           LightCase{" ", false, {"", greenOff}},
           LightCase{"g", true, {"", blueOff}},
           LightCase{"X", false, {"", greenOff}},
       })
    EXPECT_EQ(NextLight(c.before, c.codeBlueRow), c.after)
        << "from '" << c.before << "' code blue " << c.codeBlueRow;
}

// Five clicks for four letters, as the empty caption is a step too: R, G, B, "", W, R.
TEST(ToggleCycles, FiveClicksBringALightBackWithItsColour) {
  LightChoice light{"R", colour::LightRed};
  for (int i = 0; i < 5; ++i) light = NextLight(light.caption, false);
  EXPECT_EQ(light, (LightChoice{"R", colour::LightRed}));
}

}  // namespace
}  // namespace dialset
