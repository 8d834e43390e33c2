/*
 * Works out what an area holds after a paste or a cancel, as a new configuration; the ones passed
 * in stay unchanged.
 */
#include "window/area_commands.h"

#include "model/defaults.h"
#include "model/field_table.h"
#include "model/lights.h"

namespace dialset {

UnitConfiguration PastedGreenArea(const UnitConfiguration& yellow, const UnitConfiguration& green) {
  // Starting from the Green Area is what preserves the fields skipped below.
  UnitConfiguration pasted = green;
  for (const auto& field : Fields()) {
    if (field.kind == FieldKind::DateIndex || field.kind == FieldKind::AtSource) continue;
    const std::string& text = TextOf(yellow, field.id);
    if (field.kind == FieldKind::Light) {
      // The letter is settled first, since the colour is derived from it and both must agree.
      const std::string letter = IsLightLetter(text) ? text : std::string();
      TextOf(pasted, field.id) = letter;
      LightColourOf(pasted, field.id) = LightColourFor(letter, Area::Green, field.codeBlueRow);
    } else {
      TextOf(pasted, field.id) = text;
    }
  }
  return pasted;
}

UnitConfiguration ClearedYellowArea(const UnitConfiguration& yellow) {
  UnitConfiguration cleared = EmptyYellowArea();
  cleared.CancelAtSource = yellow.CancelAtSource;
  return cleared;
}

}  // namespace dialset
