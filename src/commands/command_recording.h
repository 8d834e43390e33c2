#pragma once
#include <string>
#include <vector>

#include "commands/device_command.h"
#include "seams/history_sink.h"

namespace dialset {

// Watches one device command from its start to its end and then tells the
// history what happened, when the command reached the unit (the port opened).
// It stands between the command and the window: every call is passed on
// unchanged, and the messages, the answer to the store's question and the
// unit's version text are noted on the way, so the record holds what the user
// saw without any step of the command saying it twice.
class CommandRecording final : public Screen {
 public:
  CommandRecording(DeviceCommandContext& outer, DeviceCommandKind kind);
  CommandRecording(const CommandRecording&) = delete;
  CommandRecording& operator=(const CommandRecording&) = delete;

  // The context the command runs with: the same, seen through this recording.
  DeviceCommandContext& Context() { return inner_; }

  void PortOpened() { reachedUnit_ = true; }
  // Cells 1 to 24 as a complete upload left them.
  void RecordsReceived(const ParameterList& list);
  // Cells 1 to 24 as packed for the download, of which `count` went out.
  void RecordsSent(const ParameterList& list, int count);
  void Verdict(bool succeeded, const std::string& failureName);

  // Called once the command has ended: hands the event to the history.
  void Finish();

  // Screen
  UnitConfiguration ReadArea(Area area) override { return window_.ReadArea(area); }
  void WriteArea(Area area, const UnitConfiguration& config) override {
    window_.WriteArea(area, config);
  }
  void SetStatus(std::string_view text) override { window_.SetStatus(text); }
  void ShowMessage(std::string_view prompt, std::string_view title) override;
  void ShowMessage(std::string_view prompt, std::string_view title,
                   std::string_view detail) override;
  bool AskYesNo(std::string_view prompt, std::string_view title) override;
  void SetCommandsEnabled(bool enabled) override { window_.SetCommandsEnabled(enabled); }
  int PortListIndex() override { return window_.PortListIndex(); }
  int PaletteListIndex(PaletteList list) override { return window_.PaletteListIndex(list); }
  std::string DeviceSoftVersion() override { return window_.DeviceSoftVersion(); }
  void SetDeviceSoftVersion(std::string_view text) override;
  std::string PcSoftVersion() override { return window_.PcSoftVersion(); }
  IndicatorFlags& Indicators() override { return window_.Indicators(); }
  void SetIndicatorVisible(IndicatorElement element, bool visible) override {
    window_.SetIndicatorVisible(element, visible);
  }
  void PlaceYellowHand(int leftTwips) override { window_.PlaceYellowHand(leftTwips); }

 private:
  void Note(std::string_view prompt, std::string_view title);
  void NoteMessage(std::string_view prompt, std::string_view title);

  Screen& window_;
  DeviceCommandContext inner_;
  DeviceEvent event_;
  bool reachedUnit_ = false;
  bool answeredNo_ = false;
  bool verdictGiven_ = false;
  std::string firstMessage_;
};

}  // namespace dialset
