#pragma once
#include "seams/command_events.h"

namespace dialset {

class MainWindow;

// Renders a device command's events in the main window: the status line,
// the messages, the activity flags and elements, the yellow hand, the
// command buttons and the unit's version box. Questions are asked through
// the Screen and need no rendering.
class WindowCommandView final : public CommandListener {
 public:
  explicit WindowCommandView(MainWindow& window) : window_(window) {}
  void OnCommandEvent(const CommandEvent& event) override;

 private:
  MainWindow& window_;
};

}  // namespace dialset
