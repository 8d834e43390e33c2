/*
 * Turns the events of a device command into plain state and an ordered text log that a test can
 * compare. OnCommandEvent first lets an IndicatorDirector work on this object's flags and visible
 * map, then routes the event by its variant type to a setter or to WriteArea. Statuses and
 * Messages filter the log by the prefix of its entries, so those prefixes must stay the same where
 * they are written and where they are searched.
 */
#include "support/recording_screen.h"

#include <variant>

#include "model/defaults.h"
#include "model/field_table.h"
#include "model/parameter_list.h"

namespace dialset::test {

RecordingScreen::RecordingScreen()
    : green(GreenAreaDefaults({2007, 5, 17})), yellow(EmptyYellowArea()) {
  // IndicatorsShown reads this map with operator[], which would add an absent element as false, so
  // each element it reports starts here as shown.
  for (auto e :
       {IndicatorElement::YellowHand, IndicatorElement::YellowShape, IndicatorElement::GreenHand,
        IndicatorElement::GreenShape, IndicatorElement::ReadDots, IndicatorElement::StoreDots})
    visible[e] = true;
}

std::vector<std::string> RecordingScreen::Statuses() const {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (e.rfind("status:", 0) == 0) out.push_back(e.substr(7));
  return out;
}

std::vector<std::string> RecordingScreen::Messages() const {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (e.rfind("message:", 0) == 0 || e.rfind("ask:", 0) == 0) out.push_back(e);
  return out;
}

UnitConfiguration RecordingScreen::ReadArea(Area area) {
  return area == Area::Green ? green : yellow;
}

void RecordingScreen::WriteArea(Area area, const UnitConfiguration& config) {
  UnitConfiguration& target = area == Area::Green ? green : yellow;
  // The old values are kept because the whole configuration is overwritten next. A write to the
  // Green Area takes everything but the date, so the date it was constructed with survives.
  const UnitConfiguration before = target;
  target = config;
  CutToWidths(target, area);
  if (area == Area::Green) {
    target.YearIndex = before.YearIndex;
    target.MonthIndex = before.MonthIndex;
    target.DateIndex = before.DateIndex;
  }
}

void RecordingScreen::OnCommandEvent(const CommandEvent& event) {
  namespace e = command_event;
  // The window's director, on this record of the indicators.
  IndicatorDirector(*this).OnCommandEvent(event);
  if (const auto* status = std::get_if<e::Status>(&event)) {
    SetStatus(status->text);
  } else if (const auto* enabled = std::get_if<e::CommandsEnabled>(&event)) {
    SetCommandsEnabled(enabled->enabled);
  } else if (const auto* message = std::get_if<e::Message>(&event)) {
    ShowMessage(message->prompt, message->title, message->detail);
  } else if (const auto* version = std::get_if<e::UnitVersion>(&event)) {
    SetDeviceSoftVersion(version->text);
  } else if (const auto* received = std::get_if<e::RecordsReceived>(&event)) {
    // As the window: a complete read shows in the Yellow Area at once.
    ParameterList list;
    // Received records count from 0 and the list from 1, so records[0] goes to list[1]. Records
    // past kRecordCount are ignored, and a short read leaves the rest of the list as constructed.
    for (size_t n = 0; n < received->records.size() && n < size_t(kRecordCount); ++n)
      list[static_cast<int>(n) + 1] = received->records[n];
    WriteArea(Area::Yellow, UnpackToYellowArea(list));
  }
  // A question was recorded when it was asked (AskYesNo); the records sent,
  // the port and the outcome are the history's business.
}

void RecordingScreen::SetStatus(std::string_view text) {
  status = text;
  events.push_back("status:" + status);
  if (onStatus) onStatus();
}

void RecordingScreen::ShowMessage(std::string_view prompt, std::string_view title) {
  events.push_back("message:" + std::string(title) + "|" + std::string(prompt));
  if (onMessage) onMessage(std::string(prompt), std::string(title));
}

void RecordingScreen::ShowMessage(std::string_view prompt, std::string_view title,
                                  std::string_view detail) {
  // The detail is stored apart from the log entry, and before the onMessage hook runs, so the hook
  // can already read it.
  if (!detail.empty()) details.emplace_back(detail);
  ShowMessage(prompt, title);
}

bool RecordingScreen::AskYesNo(std::string_view prompt, std::string_view title) {
  events.push_back("ask:" + std::string(title) + "|" + std::string(prompt));
  if (onMessage) onMessage(std::string(prompt), std::string(title));
  // The script is read after the hook has run, so a hook can still push the answer to the very
  // question it was called for.
  if (answers.empty()) return true;
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

void RecordingScreen::SetCommandsEnabled(bool enabled) {
  commandsEnabled = enabled;
  events.push_back(enabled ? "enabled:1" : "enabled:0");
}

void RecordingScreen::SetDeviceSoftVersion(std::string_view text) {
  deviceSoftVersion = CutToWidth(text, 12);
}

}  // namespace dialset::test
