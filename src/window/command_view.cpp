#include "window/command_view.h"

#include <variant>

#include "model/parameter_list.h"
#include "window/main_window.h"

namespace dialset {

namespace {

ParameterList ListOf(const std::vector<std::string>& records) {
  ParameterList list;
  for (int n = 1; n <= kRecordCount && n <= static_cast<int>(records.size()); ++n)
    list[n] = records[static_cast<size_t>(n - 1)];
  return list;
}

}  // namespace

void WindowCommandView::OnCommandEvent(const CommandEvent& event) {
  namespace e = command_event;
  // The 100 ms tick reads the flags at its next turn.
  indicators_.OnCommandEvent(event);
  if (const auto* status = std::get_if<e::Status>(&event)) {
    window_.SetStatus(status->text);
  } else if (const auto* enabled = std::get_if<e::CommandsEnabled>(&event)) {
    window_.SetCommandsEnabled(enabled->enabled);
  } else if (const auto* message = std::get_if<e::Message>(&event)) {
    if (message->detail.empty())
      window_.ShowMessage(message->prompt, message->title);
    else
      window_.ShowMessage(message->prompt, message->title, message->detail);
  } else if (const auto* version = std::get_if<e::UnitVersion>(&event)) {
    window_.SetDeviceSoftVersion(version->text);
  } else if (const auto* received = std::get_if<e::RecordsReceived>(&event)) {
    // A complete read of the unit: the Yellow Area shows it at once, before
    // anyone after the window hears of it.
    window_.WriteArea(Area::Yellow, UnpackToYellowArea(ListOf(received->records)));
  }
}

IndicatorFlags& WindowCommandView::Flags() {
  return window_.Indicators();
}

void WindowCommandView::ShowElement(IndicatorElement element, bool visible) {
  window_.SetIndicatorVisible(element, visible);
}

void WindowCommandView::PlaceYellowHand(int leftTwips) {
  window_.PlaceYellowHand(leftTwips);
}

}  // namespace dialset
