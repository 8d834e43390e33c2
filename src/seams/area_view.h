#pragma once
#include "model/unit_configuration.h"

namespace dialset {

// The two areas of the window as values, for the commands that work on them
// and not on a unit: the palettes, the history's load, the ward plan's rows,
// the Verify button. The device commands never see them: the window writes
// what a command read from the unit into the Yellow Area itself.
class AreaView {
 public:
  virtual ~AreaView() = default;
  // The Green Area gives its date as list indexes, the Yellow Area as texts;
  // each light comes with its colour.
  virtual UnitConfiguration ReadArea(Area area) = 0;
  // Sets every text (cut at its field's width), caption and light colour; the
  // Yellow Area's date texts too. The Green Area's date lists are left as
  // they are: only start-up and Cancel Green Area set them.
  virtual void WriteArea(Area area, const UnitConfiguration& config) = 0;
};

}  // namespace dialset
