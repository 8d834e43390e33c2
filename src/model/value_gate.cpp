/*
 * Tells whether a value is one its field could have been given by hand, and words the refusal when
 * it is not. FirstRefusedValue walks the field table, checks date indexes against their lists
 * itself and hands every other value to RefusedText, which passes choices on to RefusedChoice. The
 * walk stops at the first refusal. RefusalText later looks the field up again by the id in the
 * refusal, so the two steps need share nothing but that small record.
 */
#include "value_gate.h"

#include <cstdio>

#include "dates.h"

namespace dialset {

namespace {

constexpr std::string_view kEndMarkerRecord = "------------------------";

// The captions a choice takes besides empty and the blank.
std::string_view CaptionsOf(FieldKind kind) {
  // Kinds without captions get an empty view, in which no character is ever found.
  switch (kind) {
    case FieldKind::YesNo:
    case FieldKind::AtSource:
      return "YN";
    case FieldKind::Light:
      return "WRGB";
    case FieldKind::Priority:
      return "123456";
    default:
      return {};
  }
}

// These phrases are written by hand, not derived from the key filters or CaptionsOf, so a change
// to what a field takes has to be repeated here.
std::string_view WhatItTakes(FieldKind kind) {
  switch (kind) {
    case FieldKind::PhoneNumber:
      return "0 to 9, A to D, a to d, F, *, # and \",\"";
    case FieldKind::MinuteDelay:
    case FieldKind::MsDelay:
      return "0 to 9 and \".\"";
    case FieldKind::RoomNumber:
      return "0 to 9";
    case FieldKind::FacilityName:
    case FieldKind::SerialNumber:
      return "every character but the blank, the double quote and control characters";
    case FieldKind::YesNo:
    case FieldKind::AtSource:
      return "Y or N";
    case FieldKind::Light:
      return "W, R, G or B";
    case FieldKind::Priority:
      return "1 to 6";
    case FieldKind::DateIndex:
      break;
  }
  return {};
}

// Every id other than the year's and the month's gets the day's limit, so this is meaningful for
// date fields only.
int LastIndexOf(FieldId id) {
  if (id == UnitField(UnitMember::YearIndex)) return kMaxYearIndex;
  if (id == UnitField(UnitMember::MonthIndex)) return kMaxMonthIndex;
  return kMaxDateIndex;
}

std::optional<ValueRefusal> RefusedChoice(const Field& field, std::string_view text) {
  // Length comes first, so "YN" is refused for its 2 characters and not for one of them. Past this
  // line the text is empty or a single character.
  if (text.size() > 1) return ValueRefusal{field.id, RefusalKind::Length, 0, text.size(), 0};
  if (text.empty() || text == " ") return std::nullopt;
  if (CaptionsOf(field.kind).find(text.front()) != std::string_view::npos) return std::nullopt;
  return ValueRefusal{field.id, RefusalKind::Character, static_cast<unsigned char>(text.front()), 0,
                      0};
}

}  // namespace

std::optional<ValueRefusal> RefusedText(const Field& field, std::string_view text) {
  if (field.IsToggle()) return RefusedChoice(field, text);
  // A character first: a value of 900 KB of one bad character is told by the
  // character, which is what needs mending.
  const KeyFilter filter = field.filter;
  // A millisecond delay read from the unit keeps the blanks that fill its
  // four places (the Yellow Area shows them, Copy & Paste copies them, and a
  // palette stored after it holds them); packing puts the same blanks back.
  std::string_view value = text;
  // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves
  // an empty value. Only blanks at the end are dropped: "1 5 " is checked as "1 5", so the inner
  // blank still meets the filter.
  if (field.kind == FieldKind::MsDelay) value = value.substr(0, value.find_last_not_of(' ') + 1);
  // The filter sees one byte at a time, so a character outside ASCII is reported by the first of
  // its bytes that is refused.
  for (unsigned char c : value)
    if (!TextAccepted(filter, std::string_view(reinterpret_cast<const char*>(&c), 1)))
      return ValueRefusal{field.id, RefusalKind::Character, c, 0, 0};
  // This measures the text as given, not the shortened value: the blanks at the end of a delay
  // count towards the width.
  if (static_cast<int>(text.size()) > field.width)
    return ValueRefusal{field.id, RefusalKind::Length, 0, text.size(), 0};
  if (field.kind == FieldKind::FacilityName && text == kEndMarkerRecord)
    return ValueRefusal{field.id, RefusalKind::EndMarker, 0, text.size(), 0};
  return std::nullopt;
}

std::optional<ValueRefusal> FirstRefusedValue(const UnitConfiguration& green, bool withDate) {
  for (const Field& field : Fields()) {
    if (field.kind == FieldKind::DateIndex) {
      // Without the date, even an index outside its list passes, so the caller must not use the
      // date fields afterwards.
      if (!withDate) continue;
      const int index = DateIndexOf(green, field.id);
      if (index < 0 || index > LastIndexOf(field.id))
        return ValueRefusal{field.id, RefusalKind::DateIndex, 0, 0, index};
      continue;
    }
    if (auto refusal = RefusedText(field, TextOf(green, field.id))) return refusal;
  }
  return std::nullopt;
}

std::string FieldNameInMessages(FieldId id) {
  const Field& field = FieldOf(id);
  if (field.source)
    return std::string(InfoOf(*field.source).messageName) + " -- " + field.memberName;
  return field.memberName;
}

// The caller supplies the name because its wording differs by origin, while the limits and the
// accepted characters come from the field itself.
std::string RefusalText(const ValueRefusal& refusal, std::string_view fieldName) {
  const Field& field = FieldOf(refusal.field);
  const std::string name = "\"" + std::string(fieldName) + "\"";
  switch (refusal.kind) {
    case RefusalKind::Character: {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", refusal.character);
      return name + " holds the character " + code + ", which the field does not take (it takes " +
             std::string(WhatItTakes(field.kind)) + ")";
    }
    case RefusalKind::Length:
      // A choice is held to 1 here because RefusedChoice tests against 1 and never looks at the
      // field's width.
      return name + " holds " + std::to_string(refusal.length) +
             " characters; the field takes at most " +
             std::to_string(field.IsToggle() ? 1 : field.width);
    case RefusalKind::DateIndex:
      return name + " is " + std::to_string(refusal.index) + "; it must be 0 to " +
             std::to_string(LastIndexOf(refusal.field));
    case RefusalKind::EndMarker:
      return name +
             " is 24 dashes, which the unit sends as the end of its records: a read could "
             "not tell it from the end";
  }
  return name + " is refused";
}

}  // namespace dialset
