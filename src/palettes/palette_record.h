#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/field_table.h"
#include "model/unit_configuration.h"

namespace dialset {

// A palette file holds the whole Green Area as one line of 88 comma-separated
// fields ended by CR LF: texts in double quotes, the light colours as quoted
// decimal digits (the staff assist light's colour, field 56, as bare digits),
// the installation date as three quoted list indexes and four reserved fields
// left empty.
constexpr int kPaletteFieldCount = 88;

// The one line, CR LF included, that keeps a Green Area. Texts are written as
// they are: check them first with FirstUnstorableText.
std::string FormatPaletteRecord(const UnitConfiguration& green);

// A text the line format cannot carry: a double quote would end the text
// early and a line break would split the record, so neither reads back.
struct UnstorableText {
  FieldId field;
  char character;  // '"', '\r' or '\n'
};
std::optional<UnstorableText> FirstUnstorableText(const UnitConfiguration& green);

// The first 88 fields of a palette file's content, or nothing when the
// content ends sooner. A quoted field is the text between its quotes (commas
// and anything else inside them included; what follows the closing quote up
// to the next separator is dropped); an unquoted field runs up to the next
// comma or line end. A line end (CR LF, LF or CR) separates fields as a comma
// does. Whatever follows the 88th field is ignored.
std::optional<std::vector<std::string>> SplitPaletteFields(std::string_view content);

enum class PaletteFault {
  None,
  MissingFields,     // the content ends before the 88th field
  ColourNotANumber,  // a light colour that is no colour number 0 to 16777215
};

struct ParsedPalette {
  // Every member but the installation date, which a palette never changes
  // (its three fields are read past, as are the reserved ones).
  std::optional<UnitConfiguration> values;
  PaletteFault fault = PaletteFault::None;
  int faultField = 0;  // 1 to 88 for a bad colour
};

// Reads a palette file's content as a whole before anything uses it. Texts
// are kept as stored, longer than their widths included: cutting them is the
// window's business.
ParsedPalette ParsePaletteRecord(std::string_view content);

}  // namespace dialset
