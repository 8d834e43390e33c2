/*
 * Runs the indicator animation through MainWindow and reads the result back from its widgets:
 * where the hands stand, which squares and shapes are hidden, and the background colours of the
 * lights. The tests set flags through Indicators(), or place and hide elements directly, and then
 * call Tick() themselves instead of waiting for a timer. The same tick also raises the poll tick
 * on the host.
 */
#include <QAbstractButton>

#include "model/colours.h"
#include "window/qt_colours.h"
#include "window/twips.h"
#include "window_fixture.h"

namespace dialset::test {
namespace {

class IndicatorWindowTest : public WindowTest {
 protected:
  // Takes the place within the work area, since the hands are children of the indicator band and
  // their own x counts from the band. At 96 dpi a pixel is 15 twips, so 5640 and 5760 are the
  // whole pixels 376 and 384 and survive the conversion exactly.
  int LeftInTwips(const char* name) {
    QWidget* widget = Find(name);
    return PixelsToTwips(PlaceInArea(*widget).x(), widget->logicalDpiX());
  }
  std::vector<int> Lit(const std::string& row) {
    std::vector<int> lit;
    // isHidden() tells whether the square itself was hidden, whether or not the window is on
    // screen; isVisible() would be false for the whole row in a window that is not shown.
    for (int i = 0; i < 8; ++i)
      if (!Dot(row, i)->isHidden()) lit.push_back(i);
    return lit;
  }
};

TEST_F(IndicatorWindowTest, EveryTickRaisesThePollTick) {
  MainWindow& window = Window();
  // Cleared first, so that a poll tick raised earlier cannot make the test pass.
  host.ClearPollTick();
  window.Tick();
  EXPECT_TRUE(host.PollTick());
}

TEST_F(IndicatorWindowTest, AtRestTheHandsAndSquaresStandStill) {
  MainWindow& window = Window();
  for (int i = 0; i < 10; ++i) window.Tick();
  EXPECT_EQ(window.CurrentScene().yellowHandLeft, 5640);
  EXPECT_EQ(window.CurrentScene().greenHandLeft, 8040);
  EXPECT_EQ(Lit("PictureReadDevice"), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Lit("PictureStoreInDevice"), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(IndicatorWindowTest, TheWaitingHandSwingsOnScreen) {
  MainWindow& window = Window();
  window.Indicators().UploadBusy = true;
  window.Tick();
  EXPECT_EQ(LeftInTwips("ImgYellowHand"), 5760);
  window.Tick();
  EXPECT_EQ(LeftInTwips("ImgYellowHand"), 5640);

  window.Indicators().UploadBusy = false;
  window.Indicators().DownloadBusy = true;
  window.Tick();
  EXPECT_EQ(LeftInTwips("ImgGreenHand"), 7920);
  EXPECT_EQ(LeftInTwips("ImgYellowHand"), 5640);
  window.Indicators().DownloadStreaming = true;
  window.Tick();
  EXPECT_EQ(LeftInTwips("ImgGreenHand"), 8040);
}

TEST_F(IndicatorWindowTest, APlacedHandReturnsHomeAtTheNextTick) {
  MainWindow& window = Window();
  // No busy flag is set, so the place holds only until the next tick, which sends the hand back to
  // 5640.
  window.PlaceYellowHand(5760);
  EXPECT_EQ(LeftInTwips("ImgYellowHand"), 5760);
  window.Tick();
  EXPECT_EQ(LeftInTwips("ImgYellowHand"), 5640);
}

TEST_F(IndicatorWindowTest, TheSquaresRunWhileDataFlows) {
  MainWindow& window = Window();
  // With the row hidden first, a tick lights one square and puts out the one before it. Starting
  // at index 0, seven ticks end on square 7 and the eighth wraps to 0. In a full row the squares
  // not yet reached would still be lit.
  window.SetIndicatorVisible(IndicatorElement::StoreDots, false);
  window.Indicators().DownloadStreaming = true;
  for (int i = 0; i < 7; ++i) window.Tick();
  EXPECT_EQ(Lit("PictureStoreInDevice"), (std::vector<int>{7}));
  window.Tick();
  EXPECT_EQ(Lit("PictureStoreInDevice"), (std::vector<int>{0}));
  EXPECT_EQ(window.Indicators().StoreDotIndex, 0);
  EXPECT_EQ(Lit("PictureReadDevice"), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(IndicatorWindowTest, ShowingAndHidingTheElements) {
  MainWindow& window = Window();
  const std::pair<IndicatorElement, const char*> elements[] = {
      {IndicatorElement::YellowHand, "ImgYellowHand"},
      {IndicatorElement::YellowShape, "ShapeYellow"},
      {IndicatorElement::GreenHand, "ImgGreenHand"},
      {IndicatorElement::GreenShape, "ShapeGreen"}};
  for (const auto& [element, name] : elements) {
    window.SetIndicatorVisible(element, false);
    EXPECT_TRUE(Find(name)->isHidden()) << name;
    window.SetIndicatorVisible(element, true);
    EXPECT_FALSE(Find(name)->isHidden()) << name;
  }
  // One call switches all eight squares of a row, and the other row keeps its state.
  window.SetIndicatorVisible(IndicatorElement::ReadDots, false);
  EXPECT_TRUE(Lit("PictureReadDevice").empty());
  EXPECT_EQ(Lit("PictureStoreInDevice").size(), 8u);
  window.SetIndicatorVisible(IndicatorElement::ReadDots, true);
  EXPECT_EQ(Lit("PictureReadDevice").size(), 8u);
}

TEST_F(IndicatorWindowTest, CodeBlueGreenGoesBrightThenAlternatesWithTheRowColour) {
  MainWindow& window = Window();
  auto* light = Find<QAbstractButton>("CmdCodeBlueButtNewLight");
  for (int i = 0; i < 3; ++i) light->click();  // "" -> W -> R -> G
  ASSERT_EQ(light->text(), "G");
  EXPECT_EQ(BackColourOf(*light), colour::Green);
  std::vector<int> colours;
  for (int i = 0; i < 3; ++i) {
    window.Tick();
    colours.push_back(BackColourOf(*light));
  }
  // Green itself does not return: the first tick goes to bright, and the row colour and bright
  // take turns after it.
  EXPECT_EQ(colours, (std::vector<int>{Rgb(0, 255, 0), colour::CodeBlueRow, Rgb(0, 255, 0)}));
  // The configuration read from the window carries the colour of the moment, so during a blink
  // LightColour need not be the one the click set.
  EXPECT_EQ(window.ReadArea(Area::Green).Source(CallSource::CodeBlue).LightColour, Rgb(0, 255, 0));
}

TEST_F(IndicatorWindowTest, OnlyTheCodeBlueLightsWithALetterBlink) {
  MainWindow& window = Window();
  // The area is read, changed and written back whole, so the fields not named here keep their
  // values.
  UnitConfiguration yellow = window.ReadArea(Area::Yellow);
  yellow.Source(CallSource::CodeBlue).Light = "W";
  yellow.Source(CallSource::CodeBlue).LightColour = colour::White;
  yellow.Source(CallSource::CallButt).Light = "W";
  yellow.Source(CallSource::CallButt).LightColour = colour::White;
  window.WriteArea(Area::Yellow, yellow);
  UnitConfiguration green = window.ReadArea(Area::Green);
  green.Source(CallSource::CodeBlue).Light = " ";
  // A colour that belongs to no blinking pair, so a blink of this light would show at once.
  green.Source(CallSource::CodeBlue).LightColour = Rgb(10, 20, 30);
  window.WriteArea(Area::Green, green);

  window.Tick();
  EXPECT_EQ(BackColourOf(*Find("CmdCodeBlueButtLight")), Rgb(224, 224, 224));
  // The call button light has the same letter and colour as the code blue light but stays white,
  // so the letter alone does not make a light blink.
  EXPECT_EQ(BackColourOf(*Find("CmdRedButtLight")), colour::White);
  EXPECT_EQ(BackColourOf(*Find("CmdCodeBlueButtNewLight")), Rgb(10, 20, 30));
  window.Tick();
  EXPECT_EQ(BackColourOf(*Find("CmdCodeBlueButtLight")), colour::White);
}

}  // namespace
}  // namespace dialset::test
