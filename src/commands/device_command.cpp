#include "device_command.h"

namespace dialset {

bool PortChosen(int listIndex) {
  return listIndex > 0;
}

void ShowAllIndicators(Screen& screen) {
  for (auto e :
       {IndicatorElement::YellowHand, IndicatorElement::YellowShape, IndicatorElement::GreenHand,
        IndicatorElement::GreenShape, IndicatorElement::ReadDots, IndicatorElement::StoreDots})
    screen.SetIndicatorVisible(e, true);
}

}  // namespace dialset
