#pragma once

namespace dialset {

// The state that drives the activity indicators between the two areas. The
// device commands raise and lower the flags; the 100 ms tick animates from them.
struct IndicatorFlags {
  bool UploadBusy = false;         // reaching the device to read from it: the yellow hand swings
  bool UploadStreaming = false;    // data flows from the device: the yellow dots run
  bool DownloadBusy = false;       // reaching the device to store into it: the green hand swings
  bool DownloadStreaming = false;  // data flows to the device: the green dots run
  int ReadDotIndex = 0;            // the lit square of PictureReadDevice, 0..7
  int StoreDotIndex = 0;           // the lit square of PictureStoreInDevice, 0..7

  bool AllLowered() const {
    return !UploadBusy && !UploadStreaming && !DownloadBusy && !DownloadStreaming;
  }
};

// The elements that the device commands show and hide at their phases.
enum class IndicatorElement {
  YellowHand,   // ImgYellowHand
  YellowShape,  // ShapeYellow
  GreenHand,    // ImgGreenHand
  GreenShape,   // ShapeGreen
  ReadDots,     // all eight PictureReadDevice squares
  StoreDots,    // all eight PictureStoreInDevice squares
};

// Positions of the hands, in twips.
constexpr int kYellowHandHome = 5640;
constexpr int kGreenHandHome = 8040;
constexpr int kHandStep = 120;

}  // namespace dialset
