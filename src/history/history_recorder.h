#pragma once
#include <filesystem>
#include <string>

#include "seams/command_events.h"
#include "seams/history_sink.h"

namespace dialset {

// Follows one device command through its events and, once it has ended,
// hands what happened to the history, when the command reached the unit (its
// port opened). Its outcome is the command's own: the field Verify named, or
// the message the command gave as its reason. A failing history never
// reaches the command: whatever the sink throws stops here.
class HistoryRecorder final : public CommandListener {
 public:
  // `sink` stays the caller's; `folder` is where "COMn" leads from.
  HistoryRecorder(HistorySink& sink, std::filesystem::path folder);

  void OnCommandEvent(const CommandEvent& event) override;

  // The command under way reached the unit and its event is still to be
  // kept (the recorder has not heard its end yet).
  bool OwesEvent() const { return reachedUnit_; }

 private:
  void Finish(const command_event::Ended& ended);

  HistorySink& sink_;
  std::filesystem::path folder_;
  DeviceEvent event_;
  bool reachedUnit_ = false;
};

}  // namespace dialset
