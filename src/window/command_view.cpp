#include "window/command_view.h"

#include <variant>

#include "window/main_window.h"

namespace dialset {

void WindowCommandView::OnCommandEvent(const CommandEvent& event) {
  namespace e = command_event;
  if (const auto* status = std::get_if<e::Status>(&event)) {
    window_.SetStatus(status->text);
  } else if (const auto* activity = std::get_if<e::Activity>(&event)) {
    // The 100 ms tick reads these at its next turn.
    FlagOf(window_.Indicators(), activity->flag) = activity->raised;
  } else if (const auto* shown = std::get_if<e::IndicatorShown>(&event)) {
    window_.SetIndicatorVisible(shown->element, shown->visible);
  } else if (const auto* dots = std::get_if<e::DotsRestarted>(&event)) {
    IndicatorFlags& flags = window_.Indicators();
    (dots->dots == IndicatorElement::ReadDots ? flags.ReadDotIndex : flags.StoreDotIndex) = 0;
  } else if (const auto* hand = std::get_if<e::YellowHandPlaced>(&event)) {
    window_.PlaceYellowHand(hand->leftTwips);
  } else if (const auto* enabled = std::get_if<e::CommandsEnabled>(&event)) {
    window_.SetCommandsEnabled(enabled->enabled);
  } else if (const auto* message = std::get_if<e::Message>(&event)) {
    if (message->detail.empty())
      window_.ShowMessage(message->prompt, message->title);
    else
      window_.ShowMessage(message->prompt, message->title, message->detail);
  } else if (const auto* version = std::get_if<e::UnitVersion>(&event)) {
    window_.SetDeviceSoftVersion(version->text);
  }
}

}  // namespace dialset
