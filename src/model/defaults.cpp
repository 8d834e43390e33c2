/*
 * Builds the starting contents of both areas by walking the field table: the Green Area gets its
 * default texts, the lights' off colours and today's date indexes, the Yellow Area the off colours
 * alone.
 */
#include "defaults.h"

#include "field_table.h"
#include "lights.h"

namespace dialset {

UnitConfiguration GreenAreaDefaults(const CalendarDate& today) {
  UnitConfiguration c;
  // Fields without a default keep the text a new UnitConfiguration has.
  for (const auto& f : Fields())
    if (!f.greenDefault.empty()) TextOf(c, f.id) = f.greenDefault;
  for (const auto& f : Fields())
    if (f.kind == FieldKind::Light)
      LightColourOf(c, f.id) = LightOffColour(Area::Green, f.codeBlueRow);
  const DateIndexes date = DateIndexesOf(today);
  c.YearIndex = date.year;
  c.MonthIndex = date.month;
  c.DateIndex = date.date;
  return c;
}

UnitConfiguration EmptyYellowArea() {
  UnitConfiguration c;
  for (const auto& f : Fields())
    if (f.kind == FieldKind::Light)
      LightColourOf(c, f.id) = LightOffColour(Area::Yellow, f.codeBlueRow);
  return c;
}

}  // namespace dialset
