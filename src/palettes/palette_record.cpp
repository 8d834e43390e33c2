#include "palette_record.h"

#include <array>
#include <charconv>
#include <stdexcept>

namespace dialset {

namespace {

enum class SlotKind {
  Text,        // a quoted text
  Colour,      // a light's colour as quoted digits
  BareColour,  // a light's colour as bare digits (the staff assist light)
  DateIndex,   // a quoted list index, never read back
  Reserved,    // always empty
};

struct Slot {
  SlotKind kind;
  FieldId field{};  // the light field for a colour; unused for a reserved slot
};

using Layout = std::array<Slot, kPaletteFieldCount>;

// The order of the fields in the line, from each field's palette places in
// the field table. It is fixed by the files that exist: only the place of a
// member, never its value, comes from here. A place no field takes is
// reserved.
Layout BuildLayout() {
  Layout layout{};
  layout.fill(Slot{SlotKind::Reserved});
  auto put = [&](int place, Slot slot) {
    if (place < 1 || place > kPaletteFieldCount)
      throw std::logic_error("a palette place outside the line");
    Slot& at = layout[static_cast<size_t>(place - 1)];
    if (at.kind != SlotKind::Reserved) throw std::logic_error("two fields at one palette place");
    at = slot;
  };
  for (const Field& field : Fields()) {
    const PalettePlace& place = field.palette;
    if (place.value != 0)
      put(place.value,
          {field.kind == FieldKind::DateIndex ? SlotKind::DateIndex : SlotKind::Text, field.id});
    if (place.colour != 0)
      put(place.colour, {place.bareColour ? SlotKind::BareColour : SlotKind::Colour, field.id});
  }
  return layout;
}

const Layout& PaletteLayout() {
  static const Layout layout = BuildLayout();
  return layout;
}

std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += text;
  out += '"';
  return out;
}

constexpr int kLargestColour = 0xFFFFFF;

// A colour number as the field holds it; blanks around the digits are
// allowed, anything else (a sign, a point, a letter) is not.
std::optional<int> ColourOf(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.front() == '-')
    return std::nullopt;
  if (value > kLargestColour) return std::nullopt;
  return value;
}

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

}  // namespace

std::string FormatPaletteRecord(const UnitConfiguration& green) {
  std::string line;
  bool first = true;
  for (const Slot& slot : PaletteLayout()) {
    if (!first) line += ',';
    first = false;
    switch (slot.kind) {
      case SlotKind::Text:
        line += Quoted(TextOf(green, slot.field));
        break;
      case SlotKind::Colour:
        line += Quoted(std::to_string(LightColourOf(green, slot.field)));
        break;
      case SlotKind::BareColour:
        line += std::to_string(LightColourOf(green, slot.field));
        break;
      case SlotKind::DateIndex:
        line += Quoted(std::to_string(DateIndexOf(green, slot.field)));
        break;
      case SlotKind::Reserved:
        break;
    }
  }
  line += "\r\n";
  return line;
}

std::optional<UnstorableText> FirstUnstorableText(const UnitConfiguration& green) {
  for (const Slot& slot : PaletteLayout()) {
    if (slot.kind != SlotKind::Text) continue;
    const std::string& text = TextOf(green, slot.field);
    const auto at = text.find_first_of("\"\r\n");
    if (at != std::string::npos) return UnstorableText{slot.field, text[at]};
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> SplitPaletteFields(std::string_view content) {
  std::vector<std::string> fields;
  fields.reserve(kPaletteFieldCount);
  size_t at = 0;
  while (static_cast<int>(fields.size()) < kPaletteFieldCount) {
    if (at >= content.size()) return std::nullopt;  // the content ends before this field
    std::string field;
    if (content[at] == '"') {
      const size_t close = content.find('"', at + 1);
      const size_t textEnd = close == std::string_view::npos ? content.size() : close;
      field = content.substr(at + 1, textEnd - at - 1);
      at = textEnd == content.size() ? textEnd : textEnd + 1;
      while (at < content.size() && content[at] != ',' && !IsLineEnd(content[at])) ++at;
    } else {
      const size_t start = at;
      while (at < content.size() && content[at] != ',' && !IsLineEnd(content[at])) ++at;
      field = content.substr(start, at - start);
    }
    fields.push_back(std::move(field));
    // Step over the separator: a comma, or one line end (CR LF counts once).
    if (at < content.size()) {
      if (content[at] == '\r' && at + 1 < content.size() && content[at + 1] == '\n') ++at;
      ++at;
    }
  }
  return fields;
}

ParsedPalette ParsePaletteRecord(std::string_view content) {
  ParsedPalette parsed;
  const auto fields = SplitPaletteFields(content);
  if (!fields) {
    parsed.fault = PaletteFault::MissingFields;
    return parsed;
  }
  UnitConfiguration values;
  const Layout& layout = PaletteLayout();
  for (int i = 0; i < kPaletteFieldCount; ++i) {
    const Slot& slot = layout[i];
    const std::string& field = (*fields)[i];
    switch (slot.kind) {
      case SlotKind::Text:
        TextOf(values, slot.field) = field;
        break;
      case SlotKind::Colour:
      case SlotKind::BareColour: {
        const auto colour = ColourOf(field);
        if (!colour) {
          parsed.fault = PaletteFault::ColourNotANumber;
          parsed.faultField = i + 1;
          return parsed;
        }
        LightColourOf(values, slot.field) = *colour;
        break;
      }
      case SlotKind::DateIndex:
      case SlotKind::Reserved:
        break;
    }
  }
  parsed.values = std::move(values);
  return parsed;
}

}  // namespace dialset
