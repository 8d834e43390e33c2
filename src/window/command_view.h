#pragma once
#include "indicators/indicator_director.h"
#include "seams/command_events.h"

namespace dialset {

class MainWindow;

// Renders a device command's events in the main window: the status line,
// the messages, the command buttons, the unit's version box, the records
// read into the Yellow Area and, through the indicator director, the
// activity indicators. Questions are asked through the Person and need no
// rendering.
class WindowCommandView final : public CommandListener, private IndicatorSurface {
 public:
  explicit WindowCommandView(MainWindow& window) : window_(window) {}
  void OnCommandEvent(const CommandEvent& event) override;

 private:
  IndicatorFlags& Flags() override;
  void ShowElement(IndicatorElement element, bool visible) override;
  void PlaceYellowHand(int leftTwips) override;

  MainWindow& window_;
  IndicatorDirector indicators_{*this};
};

}  // namespace dialset
