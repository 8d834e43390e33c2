#include "parameter_list.h"

#include <cmath>

#include "dates.h"
#include "lights.h"
#include "numeric.h"
#include "parameter_layout.h"

namespace dialset {

void RemoveSpaces(std::string& value) {
  const auto blank = value.find(' ');
  if (blank != std::string::npos) value.erase(blank);
}

std::string WithoutPadding(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

namespace {

void PadTo(std::string& text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
}

std::string PackedText(const UnitConfiguration& green, const Field& field) {
  if (field.kind == FieldKind::DateIndex) return std::to_string(DateIndexOf(green, field.id));
  return TextOf(green, field.id);
}

std::string Place(const std::string& cell, const RecordSlot& slot) {
  const size_t start = static_cast<size_t>(slot.position - 1);
  if (start >= cell.size()) return "";
  return cell.substr(start, static_cast<size_t>(slot.width));
}

// The name a Yellow date box shows for the two characters of its place.
std::string DateName(const std::string& places, const std::vector<std::string>& list,
                     int lastIndex) {
  const double value = NumericValue(places);
  if (value == 0) return list[0];
  if (value == std::floor(value) && value >= 1 && value <= lastIndex)
    return list[static_cast<size_t>(value)];
  return places;
}

}  // namespace

std::vector<std::string> RecordsOfList(const ParameterList& list) {
  std::vector<std::string> records;
  for (int cell = 1; cell <= kRecordCount; ++cell) records.push_back(list[cell]);
  return records;
}

void PackParameterList(const UnitConfiguration& green, ParameterList& list) {
  for (int cell = 1; cell <= kRecordCount; ++cell) list[cell].clear();
  for (const auto& slot : RecordLayout()) {
    // Each value takes exactly its places: padded with blanks, and cut where
    // it is longer (a caption of two characters from a palette file), so an
    // empty choice is one blank and every later field keeps its position.
    std::string text = PackedText(green, FieldOf(slot.field));
    text.resize(static_cast<size_t>(slot.width), ' ');
    std::string& cell = list[slot.cell];
    PadTo(cell, static_cast<size_t>(slot.position - 1));  // a place left free stays blank
    cell.replace(static_cast<size_t>(slot.position - 1), text.size(), text);
  }
  for (int cell = 1; cell <= kRecordCount; ++cell) PadTo(list[cell], kRecordLength);
}

UnitConfiguration UnpackToYellowArea(const ParameterList& list) {
  UnitConfiguration yellow;
  for (const auto& slot : RecordLayout()) {
    const Field& field = FieldOf(slot.field);
    std::string value = Place(list[slot.cell], slot);
    if (slot.cutAtBlank) RemoveSpaces(value);
    switch (field.kind) {
      case FieldKind::Light:
        // A blank is the device's "no light"; any other unknown letter is shown as none.
        if (value != " " && !IsLightLetter(value)) value.clear();
        LightColourOf(yellow, field.id) = LightColourFor(value, Area::Yellow, field.codeBlueRow);
        break;
      case FieldKind::DateIndex:
        if (field.id == UnitField(UnitMember::YearIndex))
          value = DateName(value, YearListItems(), kMaxYearIndex);
        else if (field.id == UnitField(UnitMember::MonthIndex))
          value = DateName(value, MonthListItems(), kMaxMonthIndex);
        else if (NumericValue(value) == 0)
          value = DateListItems()[0];  // any other day shows its two characters
        break;
      default:
        break;
    }
    TextOf(yellow, field.id) = CutToWidth(value, field.yellowWidth);
  }
  return yellow;
}

}  // namespace dialset
