#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "model/console_text.h"
#include "seams/screen.h"

namespace dialset {

// The Screen of the console program. The two areas are plain values; status
// texts and messages become lines on a stream (stderr), each trimmed of its
// padding blanks, a message with its title in front, their bytes as
// ConsoleText gives them. Every question is
// answered Yes: running the command is the answer. On a terminal the status
// line is rewritten in place, with a bar while records travel.
class ConsoleScreen : public Screen {
 public:
  // `out` stays the caller's; `terminal` draws the status line in place.
  ConsoleScreen(std::FILE* out, bool terminal);
  ~ConsoleScreen() override;

  // What the port list and the palette lists show.
  void ChoosePort(int port) { port_ = port; }
  void ChoosePalette(int palette) { palette_ = palette; }

  // One line of the program's own, outside the commands' texts.
  void Say(std::string_view line);

  UnitConfiguration ReadArea(Area area) override;
  void WriteArea(Area area, const UnitConfiguration& config) override;
  void SetStatus(std::string_view text) override;
  void ShowMessage(std::string_view prompt, std::string_view title) override;
  void ShowMessage(std::string_view prompt, std::string_view title,
                   std::string_view detail) override;
  bool AskYesNo(std::string_view prompt, std::string_view title) override;
  void SetCommandsEnabled(bool) override {}
  int PortListIndex() override { return port_; }
  int PaletteListIndex(PaletteList) override { return palette_; }
  std::string DeviceSoftVersion() override { return deviceVersion_; }
  void SetDeviceSoftVersion(std::string_view text) override;
  std::string PcSoftVersion() override { return kPcSoftVersionText; }
  IndicatorFlags& Indicators() override { return flags_; }
  void SetIndicatorVisible(IndicatorElement, bool) override {}
  void PlaceYellowHand(int) override {}

 private:
  void EndStatusLine();
  void WriteLine(std::string_view line);

  std::FILE* out_;
  bool terminal_;
  bool statusShown_ = false;  // a status drawn in place waits for its line end
  UnitConfiguration yellow_;
  UnitConfiguration green_;
  int port_ = 0;
  int palette_ = 0;
  std::string deviceVersion_;
  IndicatorFlags flags_;
};

// A text without its leading and trailing blanks (line breaks included).
std::string Trimmed(std::string_view text);

// The record number a status text ends with ("Uploading Parameter Nr = 7"
// gives 7), or 0 when it names none.
int RecordNumberOf(std::string_view status);

}  // namespace dialset
