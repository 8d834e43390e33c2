#include "window/indicator_tick.h"

#include "model/colours.h"

namespace dialset {

namespace {

// A hand that waits swings between home and one step towards the centre
// column; in every other case it goes back home.
int SwingHand(bool waiting, int left, int home, int towardsCentre) {
  if (!waiting) return home;
  return left == home ? home + towardsCentre : home;
}

// The lit square leaves its place for the next one, 7 wrapping to 0.
void RunDots(int& index, std::array<bool, kDotCount>& shown) {
  const bool inRow = index >= 0 && index < kDotCount;
  if (inRow) shown[index] = false;
  index = (inRow && index < kDotCount - 1) ? index + 1 : 0;
  shown[index] = true;
}

}  // namespace

int BlinkColour(std::string_view caption, int current) {
  int first = 0;
  int second = 0;
  if (caption == "W") {
    first = Rgb(224, 224, 224);
    second = Rgb(255, 255, 255);
  } else if (caption == "G") {
    first = Rgb(0, 255, 0);
    second = colour::CodeBlueRow;
  } else if (caption == "R") {
    first = Rgb(255, 192, 192);
    second = Rgb(255, 128, 128);
  } else if (caption == "B") {
    first = colour::CodeBlueRow;
    second = Rgb(128, 128, 255);
  } else {
    return current;
  }
  return current == first ? second : first;
}

void TickIndicators(IndicatorFlags& flags, const HandHomes& homes, IndicatorScene& scene) {
  scene.greenHandLeft = SwingHand(flags.DownloadBusy && !flags.DownloadStreaming,
                                  scene.greenHandLeft, homes.green, -kHandStep);
  if (flags.DownloadStreaming) RunDots(flags.StoreDotIndex, scene.storeDotShown);

  scene.yellowHandLeft = SwingHand(flags.UploadBusy && !flags.UploadStreaming, scene.yellowHandLeft,
                                   homes.yellow, kHandStep);
  if (flags.UploadStreaming) RunDots(flags.ReadDotIndex, scene.readDotShown);

  scene.greenCodeBlueColour = BlinkColour(scene.greenCodeBlueCaption, scene.greenCodeBlueColour);
  scene.yellowCodeBlueColour = BlinkColour(scene.yellowCodeBlueCaption, scene.yellowCodeBlueColour);
}

}  // namespace dialset
