#include "model/area_values.h"

namespace dialset {

namespace {

bool IsGreenDate(Area area, const Field& field) {
  return area == Area::Green && field.kind == FieldKind::DateIndex;
}

// The values an area holds of a configuration: each field's text, light
// colour or date index as that area keeps it; the Green date from `current`.
UnitConfiguration AsHeld(Area area, const UnitConfiguration& config,
                         const UnitConfiguration& current) {
  UnitConfiguration cut = config;
  CutToWidths(cut, area);
  UnitConfiguration held;
  for (const auto& field : Fields()) {
    if (IsGreenDate(area, field)) {
      DateIndexOf(held, field.id) = DateIndexOf(current, field.id);
      continue;
    }
    TextOf(held, field.id) = TextOf(cut, field.id);
    if (field.kind == FieldKind::Light)
      LightColourOf(held, field.id) = LightColourOf(cut, field.id);
  }
  return held;
}

}  // namespace

AreaValues::AreaValues() = default;

void AreaValues::Write(Area area, const UnitConfiguration& config) {
  UnitConfiguration& held = areas_[Index(area)];
  held = AsHeld(area, config, held);
  // Told even when nothing changed: a written area is shown afresh.
  Tell({area, std::nullopt, true, true});
}

void AreaValues::SetText(Area area, FieldId id, std::string_view text) {
  if (IsGreenDate(area, FieldOf(id))) return;
  std::string& held = TextOf(areas_[Index(area)], id);
  if (held == text) return;
  held = text;
  Tell({area, id, true, false});
}

void AreaValues::SetLight(Area area, FieldId id, std::string_view caption, int colour) {
  if (FieldOf(id).kind != FieldKind::Light) return;
  UnitConfiguration& config = areas_[Index(area)];
  std::string& heldCaption = TextOf(config, id);
  int& heldColour = LightColourOf(config, id);
  const AreaChange change{area, id, heldCaption != caption, heldColour != colour};
  if (!change.value && !change.colour) return;
  heldCaption = caption;
  heldColour = colour;
  Tell(change);
}

void AreaValues::SetLightColour(Area area, FieldId id, int colour) {
  if (FieldOf(id).kind != FieldKind::Light) return;
  int& held = LightColourOf(areas_[Index(area)], id);
  if (held == colour) return;
  held = colour;
  Tell({area, id, false, true});
}

void AreaValues::SetDateIndex(FieldId id, int index) {
  if (FieldOf(id).kind != FieldKind::DateIndex) return;
  int& held = DateIndexOf(areas_[Index(Area::Green)], id);
  if (held == index) return;
  held = index;
  Tell({Area::Green, id, true, false});
}

void AreaValues::SetGreenDate(const DateIndexes& date) {
  SetDateIndex(UnitField(UnitMember::YearIndex), date.year);
  SetDateIndex(UnitField(UnitMember::MonthIndex), date.month);
  SetDateIndex(UnitField(UnitMember::DateIndex), date.date);
}

int AreaValues::Subscribe(Listener listener) {
  listeners_.push_back(std::move(listener));
  return static_cast<int>(listeners_.size()) - 1;
}

void AreaValues::Unsubscribe(int subscription) {
  if (subscription >= 0 && subscription < static_cast<int>(listeners_.size()))
    listeners_[subscription] = nullptr;
}

void AreaValues::Tell(const AreaChange& change) {
  // By index, and a copy of each listener: a listener may subscribe another,
  // unsubscribe itself or change a value, which tells the change in turn.
  for (size_t i = 0; i < listeners_.size(); ++i) {
    const Listener listener = listeners_[i];
    if (listener) listener(change);
  }
}

}  // namespace dialset
