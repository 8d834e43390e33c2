#pragma once
#include "dates.h"
#include "unit_configuration.h"

namespace dialset {

// The Green Area as start-up and Cancel Green Area leave it, dated today.
UnitConfiguration GreenAreaDefaults(const CalendarDate& today);

// The Yellow Area as start-up and Cancel Yellow Area leave it: everything
// empty, the lights without a letter on the Yellow Area's off colours.
UnitConfiguration EmptyYellowArea();

}  // namespace dialset
