#pragma once
// Window colour numbers: red + 256 * green + 65536 * blue, each 0 to 255.

namespace dialset {

constexpr int Rgb(int red, int green, int blue) {
  return red + 256 * green + 65536 * blue;
}
constexpr int RedOf(int colour) {
  return colour & 0xFF;
}
constexpr int GreenOf(int colour) {
  return (colour >> 8) & 0xFF;
}
constexpr int BlueOf(int colour) {
  return (colour >> 16) & 0xFF;
}

namespace colour {
constexpr int SilverGrey = Rgb(192, 192, 192);
constexpr int Frame = Rgb(0, 0, 255);
constexpr int YellowCell = Rgb(255, 255, 192);
constexpr int YellowStrong = Rgb(255, 255, 128);  // maintenance and cancel rows, READ button
constexpr int GreenCell = Rgb(192, 255, 192);
constexpr int GreenStrong = Rgb(128, 255, 128);  // maintenance and cancel rows, STORE button
constexpr int CodeBlueRow = Rgb(192, 192, 255);
constexpr int Orange = Rgb(255, 192, 128);  // Verify and the palette buttons
constexpr int PaletteList = Rgb(255, 224, 192);
constexpr int WarningAmber = Rgb(255, 176, 0);  // the history button when the history fails
constexpr int ExitRed = Rgb(192, 0, 0);
// The outline of a field that differs from the unit: dark enough to stand out
// on yellow, green and blue cells, and none of the lights' colours.
constexpr int DifferenceMark = Rgb(176, 0, 176);

constexpr int White = Rgb(255, 255, 255);
constexpr int LightRed = Rgb(255, 128, 128);
constexpr int Green = Rgb(0, 192, 0);
constexpr int LightBlue = Rgb(128, 128, 255);
}  // namespace colour

}  // namespace dialset
