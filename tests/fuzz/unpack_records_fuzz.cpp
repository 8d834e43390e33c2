// The unpacking of cells 1 to 24 into the Yellow Area, fed cells of any
// length and any bytes: every value stays within its place and its box,
// lights and dates show only what they may, nothing but cells 1 to 24 is
// read, and what is shown packs back into whole cells that show the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_require.h"
#include "model/dates.h"
#include "model/field_table.h"
#include "model/lights.h"
#include "model/parameter_layout.h"
#include "model/parameter_list.h"

namespace dialset::fuzz {
namespace {

constexpr size_t kLongestCell = 64;

std::string PlaceOf(const ParameterList& list, const RecordSlot& slot) {
  const std::string& cell = list[slot.cell];
  const auto start = static_cast<size_t>(slot.position - 1);
  return start >= cell.size() ? "" : cell.substr(start, static_cast<size_t>(slot.width));
}

bool IsListItem(const std::vector<std::string>& items, const std::string& text) {
  for (const auto& item : items)
    if (item == text) return true;
  return false;
}

void CheckField(const UnitConfiguration& yellow, const ParameterList& list,
                const RecordSlot& slot) {
  const Field& field = FieldOf(slot.field);
  const std::string& text = TextOf(yellow, field.id);
  const std::string place = PlaceOf(list, slot);
  if (field.yellowWidth > 0) FUZZ_REQUIRE(text.size() <= static_cast<size_t>(field.yellowWidth));

  switch (field.kind) {
    case FieldKind::Light:
      FUZZ_REQUIRE(text == " " || IsLightLetter(text));
      FUZZ_REQUIRE(text == ((place == " " || IsLightLetter(place)) ? place : ""));
      FUZZ_REQUIRE(LightColourOf(yellow, field.id) ==
                   LightColourFor(text, Area::Yellow, field.codeBlueRow));
      return;
    case FieldKind::DateIndex:
      if (field.id == UnitField(UnitMember::YearIndex))
        FUZZ_REQUIRE(IsListItem(YearListItems(), text) || text == place);
      else if (field.id == UnitField(UnitMember::MonthIndex))
        FUZZ_REQUIRE(IsListItem(MonthListItems(), text) || text == place);
      else
        FUZZ_REQUIRE(text == DateListItems()[0] || text == place);
      return;
    default:
      break;
  }
  if (slot.cutAtBlank) {
    FUZZ_REQUIRE(text.find(' ') == std::string::npos);
    FUZZ_REQUIRE(place.compare(0, text.size(), text) == 0);
    FUZZ_REQUIRE(text.size() == place.size() || place[text.size()] == ' ' ||
                 text.size() == static_cast<size_t>(field.yellowWidth));
  } else {
    FUZZ_REQUIRE(text == place);  // one-character choices and the delays in milliseconds
  }
}

// Packing what the Yellow Area shows gives cells of exactly 24 characters
// that show the same again: a value taken from a place cut short by the end
// of its cell comes back filled with blanks to its place (so a missing
// one-character choice becomes the blank that keeps the later places), and
// the date comes back from the list indexes, which the Yellow Area has not.
void CheckPackedAgain(const UnitConfiguration& yellow) {
  ParameterList repacked;
  PackParameterList(yellow, repacked);
  for (int cell = 1; cell <= kRecordCount; ++cell)
    FUZZ_REQUIRE(repacked[cell].size() == static_cast<size_t>(kRecordLength));
  const UnitConfiguration shown = UnpackToYellowArea(repacked);
  for (const auto& slot : RecordLayout()) {
    const Field& field = FieldOf(slot.field);
    if (field.kind == FieldKind::DateIndex) continue;
    std::string expected = TextOf(yellow, field.id);
    if (!slot.cutAtBlank) expected.resize(std::max<size_t>(expected.size(), slot.width), ' ');
    FUZZ_REQUIRE(TextOf(shown, field.id) == expected);
  }
}

}  // namespace
}  // namespace dialset::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dialset;
  using namespace dialset::fuzz;
  FuzzedDataProvider provider(data, size);
  ParameterList list;
  for (int cell = 1; cell <= kRecordCount; ++cell)
    list[cell] = provider.ConsumeRandomLengthString(kLongestCell);
  const UnitConfiguration yellow = UnpackToYellowArea(list);

  for (const auto& slot : RecordLayout()) CheckField(yellow, list, slot);
  FUZZ_REQUIRE(yellow.YearIndex == 0 && yellow.MonthIndex == 0 && yellow.DateIndex == 0);

  // Cells other than 1 to 24 are not looked at.
  ParameterList other = list;
  const std::string rest = provider.ConsumeRemainingBytesAsString();
  for (int cell : {0, 25, kVersionCell, 100}) other[cell] = rest;
  FUZZ_REQUIRE(UnpackToYellowArea(other) == yellow);

  CheckPackedAgain(yellow);
  return 0;
}
