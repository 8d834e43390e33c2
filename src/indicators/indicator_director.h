#pragma once
#include "seams/command_events.h"
#include "seams/indicator_state.h"

namespace dialset {

// Where the director's changes land: the window's indicators, or a test's
// record of them.
class IndicatorSurface {
 public:
  virtual ~IndicatorSurface() = default;
  // The flags the 100 ms tick animates from, and the lit squares.
  virtual IndicatorFlags& Flags() = 0;
  virtual void ShowElement(IndicatorElement element, bool visible) = 0;
  virtual void PlaceYellowHand(int leftTwips) = 0;
};

// The choreography of the activity indicators during READ and STORE: turns a
// device command's events (its steps and the progress of its exchange) into
// the hands, shapes and dots shown or hidden, the dots restarted, the hand
// placed and the flags raised or lowered, each at the moment of its event. No
// widgets: the window drives its indicators with it, tests on simulated time
// their record of them.
class IndicatorDirector final : public CommandListener {
 public:
  explicit IndicatorDirector(IndicatorSurface& surface) : surface_(surface) {}
  void OnCommandEvent(const CommandEvent& event) override;

 private:
  void OnStep(ExchangeStep step);
  void OnProgress(ProgressPhase phase);
  void LowerUpload();
  void LowerDownload();
  void ShowAll();
  // The yellow side shown and the green one hidden, or the other way round.
  void ShowSide(bool yellow);

  IndicatorSurface& surface_;
};

}  // namespace dialset
