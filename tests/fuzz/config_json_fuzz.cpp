// The JSON reader of dialset-cli on arbitrary file contents. What must
// always hold: no crash; whatever it accepts passes the gate of the
// keyboard's rules, shows each light in its letter's colour, is written back
// as plain ASCII JSON that reads to the same values, and goes to the unit and
// back (packed, unpacked, read as JSON again) as the same records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "fuzz_require.h"
#include "model/field_table.h"
#include "model/lights.h"
#include "model/parameter_list.h"
#include "model/value_gate.h"
#include "plan/config_json.h"

namespace dialset::fuzz {
namespace {

const UnitConfiguration* Accepted(const std::variant<UnitConfiguration, std::string>& result) {
  return std::get_if<UnitConfiguration>(&result);
}

void CheckWrittenAgain(const UnitConfiguration& green) {
  const std::string text = JsonText(GreenAreaToJson(green));
  for (unsigned char c : text) FUZZ_REQUIRE(c < 0x7F);
  const auto again = GreenAreaFromJsonText(text);
  FUZZ_REQUIRE(Accepted(again) != nullptr);
  FUZZ_REQUIRE(*Accepted(again) == green);
}

// Stored into a unit and read back, the values come out of `read` as a JSON
// that the reader takes again, and that packs to the very same records.
void CheckThroughTheUnit(const UnitConfiguration& green) {
  ParameterList sent;
  PackParameterList(green, sent);
  for (int cell = 1; cell <= kRecordCount; ++cell)
    FUZZ_REQUIRE(sent[cell].size() == static_cast<size_t>(kRecordLength));
  const auto readBack = GreenAreaFromJson(YellowAreaToJson(UnpackToYellowArea(sent)));
  FUZZ_REQUIRE(Accepted(readBack) != nullptr);
  ParameterList again;
  PackParameterList(*Accepted(readBack), again);
  for (int cell = 1; cell <= kRecordCount; ++cell) FUZZ_REQUIRE(again[cell] == sent[cell]);
}

}  // namespace
}  // namespace dialset::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dialset;
  using namespace dialset::fuzz;
  const std::string text(reinterpret_cast<const char*>(data), size);

  const auto result = GreenAreaFromJsonText(text);
  const UnitConfiguration* green = Accepted(result);
  if (!green) {
    FUZZ_REQUIRE(!std::get<std::string>(result).empty());
    return 0;
  }
  FUZZ_REQUIRE(!FirstRefusedValue(*green).has_value());
  for (const Field& field : Fields()) {
    if (field.kind != FieldKind::Light) continue;
    FUZZ_REQUIRE(LightColourOf(*green, field.id) ==
                 LightColourFor(TextOf(*green, field.id), Area::Green, field.codeBlueRow));
  }
  CheckWrittenAgain(*green);
  CheckThroughTheUnit(*green);
  return 0;
}
