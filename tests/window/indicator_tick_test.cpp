/*
 * Checks the indicator animation without a window: flags, hand homes and a scene go into
 * TickIndicators, which changes the scene and the dot indices in place. The fixture keeps these
 * three between calls, so each tick starts from the result of the one before, and the tests step
 * through hand positions, lit squares and blinking colours. BlinkColour is also called directly,
 * with a table of caption, current colour and next colour.
 */
#include "window/indicator_tick.h"

#include <gtest/gtest.h>

#include "model/colours.h"

namespace dialset {
namespace {

class IndicatorTick : public ::testing::Test {
 protected:
  void Tick(int times = 1) {
    for (int i = 0; i < times; ++i) TickIndicators(flags, homes, scene);
  }
  std::vector<int> LitReadDots() const {
    std::vector<int> lit;
    for (int i = 0; i < kDotCount; ++i)
      if (scene.readDotShown[i]) lit.push_back(i);
    return lit;
  }

  // Besides the busy and streaming flags this holds the two dot indices, which a tick moves on, so
  // comparing scenes alone would not notice a change in them.
  IndicatorFlags flags;
  HandHomes homes;
  IndicatorScene scene;
};

TEST_F(IndicatorTick, AtRestNothingMoves) {
  scene.greenCodeBlueCaption = "";
  scene.greenCodeBlueColour = colour::CodeBlueRow;
  const IndicatorScene before = scene;
  Tick(5);
  EXPECT_EQ(scene, before);
  EXPECT_EQ(flags.ReadDotIndex, 0);
  EXPECT_EQ(flags.StoreDotIndex, 0);
}

TEST_F(IndicatorTick, YellowHandSwingsOnlyWhileWaitingForTheDevice) {
  flags.UploadBusy = true;
  std::vector<int> positions;
  for (int i = 0; i < 4; ++i) {
    Tick();
    positions.push_back(scene.yellowHandLeft);
  }
  // The yellow hand moves 120 to the right of its home at 5640 and back, one move per tick, so an
  // even number of ticks ends at home.
  EXPECT_EQ(positions, (std::vector<int>{5760, 5640, 5760, 5640}));
  EXPECT_EQ(scene.greenHandLeft, 8040);

  Tick();  // at 5760 now
  // UploadBusy stays set: streaming wins over it, so the hand goes home from 5760, and the second
  // tick shows that it does not swing out again.
  flags.UploadStreaming = true;
  Tick();
  EXPECT_EQ(scene.yellowHandLeft, 5640);
  Tick();
  EXPECT_EQ(scene.yellowHandLeft, 5640);
}

TEST_F(IndicatorTick, GreenHandSwingsTowardsTheCentre) {
  flags.DownloadBusy = true;
  Tick();
  EXPECT_EQ(scene.greenHandLeft, 7920);
  Tick();
  EXPECT_EQ(scene.greenHandLeft, 8040);
  EXPECT_EQ(scene.yellowHandLeft, 5640);
}

TEST_F(IndicatorTick, APlacedHandGoesHomeUnlessItsDirectionWaits) {
  scene.yellowHandLeft = 5760;  // where a read leaves it when it ends
  scene.greenHandLeft = 1234;
  Tick();
  EXPECT_EQ(scene.yellowHandLeft, 5640);
  EXPECT_EQ(scene.greenHandLeft, 8040);

  // A waiting hand found away from home also goes home first.
  flags.UploadBusy = true;
  // From 1000 the tick gives 5640, neither 1120 nor 5760: a swing starts only from home, so a
  // stray position cannot shift it.
  scene.yellowHandLeft = 1000;
  Tick();
  EXPECT_EQ(scene.yellowHandLeft, 5640);
}

TEST_F(IndicatorTick, HandsTakeTheirHomesFromStartUp) {
  homes = {1000, 2000};
  scene.yellowHandLeft = 1000;
  scene.greenHandLeft = 2000;
  flags.UploadBusy = true;
  flags.DownloadBusy = true;
  Tick();
  // The swing is measured from the given homes, not from fixed places: 1000 + 120 for yellow and
  // 2000 - 120 for green.
  EXPECT_EQ(scene.yellowHandLeft, 1120);
  EXPECT_EQ(scene.greenHandLeft, 1880);
}

// A tick puts out the square at the index, moves the index on by one and lights the square there.
// From a full row and index 0 the first tick leaves 1 to 7 lit, and after seven ticks only 7 is
// left.
TEST_F(IndicatorTick, RunningDotsPutOutTheRowFromIndexZeroUp) {
  flags.UploadStreaming = true;
  Tick();
  EXPECT_EQ(LitReadDots(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  Tick(6);
  EXPECT_EQ(LitReadDots(), (std::vector<int>{7}));
  EXPECT_EQ(flags.ReadDotIndex, 7);
  Tick();  // 7 wraps to 0 in one tick
  EXPECT_EQ(LitReadDots(), (std::vector<int>{0}));
  EXPECT_EQ(flags.ReadDotIndex, 0);
  // The store row did not move.
  for (bool shown : scene.storeDotShown) EXPECT_TRUE(shown);
}

TEST_F(IndicatorTick, RunningDotsLightOneSquareOfAHiddenRow) {
  scene.storeDotShown.fill(false);  // a store hides its row first
  flags.DownloadStreaming = true;
  flags.StoreDotIndex = 0;
  Tick(3);
  std::vector<int> lit;
  for (int i = 0; i < kDotCount; ++i)
    if (scene.storeDotShown[i]) lit.push_back(i);
  EXPECT_EQ(lit, (std::vector<int>{3}));
  EXPECT_EQ(flags.StoreDotIndex, 3);
}

TEST_F(IndicatorTick, AnIndexOutsideTheRowRestartsAtZero) {
  flags.UploadStreaming = true;
  flags.ReadDotIndex = 9;
  scene.readDotShown.fill(false);
  Tick();
  // The last valid index is 7. From 9 the tick lands on square 0 itself and lights it, rather than
  // going on to 1.
  EXPECT_EQ(flags.ReadDotIndex, 0);
  EXPECT_EQ(LitReadDots(), (std::vector<int>{0}));
}

struct BlinkCase {
  const char* caption;
  int current;
  int next;
};

// For G, Green is only a starting colour: it leads to bright, and from then on bright and
// CodeBlueRow alternate. A blank or a lower-case g is no blinking letter, so the current colour
// comes back unchanged, even an arbitrary 12345.
TEST(BlinkColour, AlternatesTheTwoColoursOfEachLetter) {
  const int grey = Rgb(224, 224, 224);
  const int bright = Rgb(0, 255, 0);
  const int paleRed = Rgb(255, 192, 192);
  for (const auto& c : {
           BlinkCase{"W", colour::White, grey},
           BlinkCase{"W", grey, colour::White},
           BlinkCase{"G", colour::Green, bright},  // as the editor left it
           BlinkCase{"G", bright, colour::CodeBlueRow},
           BlinkCase{"G", colour::CodeBlueRow, bright},
           BlinkCase{"R", colour::LightRed, paleRed},
           BlinkCase{"R", paleRed, colour::LightRed},
           BlinkCase{"B", colour::LightBlue, colour::CodeBlueRow},
           BlinkCase{"B", colour::CodeBlueRow, colour::LightBlue},
           BlinkCase{"", colour::CodeBlueRow, colour::CodeBlueRow},
           BlinkCase{" ", 12345, 12345},
           BlinkCase{"g", colour::Green, colour::Green},
       })
    EXPECT_EQ(BlinkColour(c.caption, c.current), c.next)
        << "'" << c.caption << "' from " << c.current;
}

TEST_F(IndicatorTick, BothCodeBlueLightsBlinkEveryTick) {
  scene.greenCodeBlueCaption = "G";
  scene.greenCodeBlueColour = colour::Green;
  scene.yellowCodeBlueCaption = "W";
  scene.yellowCodeBlueColour = colour::White;
  Tick();
  EXPECT_EQ(scene.greenCodeBlueColour, Rgb(0, 255, 0));
  EXPECT_EQ(scene.yellowCodeBlueColour, Rgb(224, 224, 224));
  Tick();
  EXPECT_EQ(scene.greenCodeBlueColour, colour::CodeBlueRow);
  EXPECT_EQ(scene.yellowCodeBlueColour, colour::White);
}

}  // namespace
}  // namespace dialset
