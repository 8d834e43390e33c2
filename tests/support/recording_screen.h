#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "commands/device_request.h"
#include "indicators/indicator_director.h"
#include "seams/command_events.h"
#include "seams/screen.h"

namespace dialset::test {

// A Screen that keeps both areas as configurations and, subscribed to a
// device command's events, records in order every status text, message and
// question shown, writes a complete read into its Yellow Area as the window
// does, and keeps its indicators with the window's director. Questions are
// answered from a script (Yes when the script is empty). Its port list, Green
// Area and version box make a device command's request as the window's do.
class RecordingScreen : public Screen, public CommandListener, private IndicatorSurface {
 public:
  RecordingScreen();

  // What happened, one entry each:
  //   "status:<text>"  "message:<title>|<prompt>"  "ask:<title>|<prompt>"
  //   "enabled:1" / "enabled:0"
  std::vector<std::string> events;

  std::deque<bool> answers;  // scripted Yes (true) / No (false)
  // The detail of every message that had one, in order.
  std::vector<std::string> details;
  // Called for every message or question, after it is recorded.
  std::function<void(const std::string& prompt, const std::string& title)> onMessage;
  // Called after every status text is shown.
  std::function<void()> onStatus;

  UnitConfiguration green;
  UnitConfiguration yellow;
  std::string status;
  bool commandsEnabled = true;
  int portListIndex = 0;
  int storePaletteIndex = 0;
  int readPaletteIndex = 0;
  std::string deviceSoftVersion;
  std::string pcSoftVersion = "Version 24.2\r\n\r\n   ";
  // The ward plan's row a STORE's request names, as the plan's follower
  // gives it to the window's request.
  PlanTag planTag;
  IndicatorFlags flags;
  std::map<IndicatorElement, bool> visible;
  int yellowHandLeft = kYellowHandHome;

  // Only the statuses, or only the messages and questions, in order.
  std::vector<std::string> Statuses() const;
  std::vector<std::string> Messages() const;

  UnitConfiguration ReadArea(Area area) override;
  void WriteArea(Area area, const UnitConfiguration& config) override;
  void OnCommandEvent(const CommandEvent& event) override;

  void SetStatus(std::string_view text);
  void ShowMessage(std::string_view prompt, std::string_view title) override;
  void ShowMessage(std::string_view prompt, std::string_view title,
                   std::string_view detail) override;
  bool AskYesNo(std::string_view prompt, std::string_view title) override;
  void SetCommandsEnabled(bool enabled);
  int PortListIndex() { return portListIndex; }
  int PaletteListIndex(PaletteList list) override {
    return list == PaletteList::Store ? storePaletteIndex : readPaletteIndex;
  }
  std::string DeviceSoftVersion() { return deviceSoftVersion; }
  void SetDeviceSoftVersion(std::string_view text);
  std::string PcSoftVersion() { return pcSoftVersion; }
  IndicatorFlags& Indicators() { return flags; }
  // What the indicators show, as "flags shown": the flags upload busy, upload
  // streaming, download busy, download streaming; then whether the yellow
  // hand, the green hand, all read dots and all store dots are shown.
  std::string IndicatorsShown() {
    std::string s;
    for (bool b :
         {flags.UploadBusy, flags.UploadStreaming, flags.DownloadBusy, flags.DownloadStreaming})
      s += b ? '1' : '0';
    s += ' ';
    for (auto e : {IndicatorElement::YellowHand, IndicatorElement::GreenHand,
                   IndicatorElement::ReadDots, IndicatorElement::StoreDots})
      s += visible[e] ? '1' : '0';
    return s;
  }

  // The request the window would make now: its port choice, its Green Area
  // and its version box.
  DeviceRequest Request() const { return {portListIndex, green, pcSoftVersion, planTag}; }

 private:
  IndicatorFlags& Flags() override { return flags; }
  void ShowElement(IndicatorElement element, bool shown) override { visible[element] = shown; }
  void PlaceYellowHand(int leftTwips) override { yellowHandLeft = leftTwips; }
};

}  // namespace dialset::test
