// The palette line reader on arbitrary file contents: it never reads past
// the content, gives exactly 88 fields or none, keeps colours in range,
// whatever it accepts is written back as a line that reads to the same
// values, whatever follows that line, and packs into records of exactly 24
// characters.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_require.h"
#include "model/field_table.h"
#include "model/parameter_layout.h"
#include "model/parameter_list.h"
#include "palettes/palette_record.h"

namespace dialset::fuzz {
namespace {

constexpr int kLargestColour = 0xFFFFFF;
// The fields that hold a light's colour: the eighth of each full source,
// and the staff presence light's.
const std::set<int> kColourFields = {8, 16, 24, 32, 40, 48, 56, 62};
const std::set<int> kReservedFields = {69, 70, 78, 79};

// Outside quotes a line end separates fields as a comma does, CR LF counting
// once: with no quote in the content, turning every line end into a comma
// changes nothing that is read.
void CheckLineEndsAsCommas(std::string_view content,
                           const std::optional<std::vector<std::string>>& fields) {
  if (content.find('"') != std::string_view::npos) return;
  std::string commas;
  for (size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
    commas += (c == '\r' || c == '\n') ? ',' : c;
  }
  FUZZ_REQUIRE(SplitPaletteFields(commas) == fields);
}

void CheckWrittenAgain(const UnitConfiguration& values, std::string_view content) {
  const std::string line = FormatPaletteRecord(values);
  FUZZ_REQUIRE(line.size() >= 2 && line.ends_with("\r\n"));
  if (FirstUnstorableText(values)) return;  // a quote cannot be written back

  const auto fields = SplitPaletteFields(line);
  FUZZ_REQUIRE(fields.has_value());
  for (int reserved : kReservedFields) FUZZ_REQUIRE((*fields)[reserved - 1].empty());

  const ParsedPalette again = ParsePaletteRecord(line);
  FUZZ_REQUIRE(again.fault == PaletteFault::None && again.values);
  FUZZ_REQUIRE(*again.values == values);
  FUZZ_REQUIRE(FormatPaletteRecord(*again.values) == line);

  // Whatever follows the 88th field is ignored.
  const ParsedPalette followed = ParsePaletteRecord(line + std::string(content));
  FUZZ_REQUIRE(followed.values && *followed.values == values);
}

// A palette keeps texts longer than their places (a caption of two
// characters where the record has one place): packed, every value takes
// exactly its places, cut or padded with blanks, so every record is 24
// characters and no value moves the ones after it. Nothing but cells 1 to
// 24 is written.
void CheckPacked(const UnitConfiguration& values) {
  ParameterList list;
  for (int cell = 0; cell < ParameterList::kCellCount; ++cell) list[cell] = "untouched";
  PackParameterList(values, list);
  for (int cell = 0; cell < ParameterList::kCellCount; ++cell) {
    if (cell >= 1 && cell <= kRecordCount)
      FUZZ_REQUIRE(list[cell].size() == static_cast<size_t>(kRecordLength));
    else
      FUZZ_REQUIRE(list[cell] == "untouched");
  }
  std::string used(kRecordCount * kRecordLength, ' ');  // 'x' where a slot lies
  for (const RecordSlot& slot : RecordLayout()) {
    const Field& field = FieldOf(slot.field);
    std::string text = field.kind == FieldKind::DateIndex
                           ? std::to_string(DateIndexOf(values, field.id))
                           : TextOf(values, field.id);
    text.resize(static_cast<size_t>(slot.width), ' ');
    const auto start = static_cast<size_t>(slot.position - 1);
    FUZZ_REQUIRE(list[slot.cell].compare(start, text.size(), text) == 0);
    used.replace(static_cast<size_t>(slot.cell - 1) * kRecordLength + start, text.size(),
                 text.size(), 'x');
  }
  // The places no value takes are blanks.
  for (int cell = 1; cell <= kRecordCount; ++cell)
    for (size_t at = 0; at < static_cast<size_t>(kRecordLength); ++at)
      if (used[static_cast<size_t>(cell - 1) * kRecordLength + at] != 'x')
        FUZZ_REQUIRE(list[cell][at] == ' ');
}

}  // namespace
}  // namespace dialset::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dialset;
  using namespace dialset::fuzz;
  const std::string_view content(reinterpret_cast<const char*>(data), size);

  const auto fields = SplitPaletteFields(content);
  const ParsedPalette parsed = ParsePaletteRecord(content);
  FUZZ_REQUIRE(fields.has_value() == (parsed.fault != PaletteFault::MissingFields));
  if (fields) {
    FUZZ_REQUIRE(fields->size() == kPaletteFieldCount);
    size_t characters = 0;
    for (const auto& field : *fields) characters += field.size();
    FUZZ_REQUIRE(characters <= size);
  }
  CheckLineEndsAsCommas(content, fields);
  switch (parsed.fault) {
    case PaletteFault::None:
      FUZZ_REQUIRE(parsed.values.has_value());
      break;
    case PaletteFault::MissingFields:
      FUZZ_REQUIRE(!parsed.values);
      break;
    case PaletteFault::ColourNotANumber:
      FUZZ_REQUIRE(!parsed.values);
      FUZZ_REQUIRE(kColourFields.count(parsed.faultField) == 1);
      break;
  }
  if (!parsed.values) return 0;

  const UnitConfiguration& values = *parsed.values;
  // The installation date is never taken from a palette.
  FUZZ_REQUIRE(values.YearIndex == 0 && values.MonthIndex == 0 && values.DateIndex == 0);
  FUZZ_REQUIRE(values.YearText.empty() && values.MonthText.empty() && values.DateText.empty());
  for (const Field& field : Fields()) {
    if (field.kind != FieldKind::Light) continue;
    const int colour = LightColourOf(values, field.id);
    FUZZ_REQUIRE(colour >= 0 && colour <= kLargestColour);
  }
  CheckWrittenAgain(values, content);
  CheckPacked(values);
  return 0;
}
