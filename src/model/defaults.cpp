#include "defaults.h"

#include "field_table.h"
#include "lights.h"

namespace dialset {

UnitConfiguration GreenAreaDefaults(const CalendarDate& today) {
  UnitConfiguration c;
  for (auto& s : c.Sources) {
    s.Delay = ".1";
    s.Redial1 = "Y";
    s.Redial2 = "Y";
    s.Silent = "N";
    s.Prio = "6";
  }
  c.StaffInOutDelay = ".1";
  c.StaffInOutSilent = "N";
  c.MaintenanceDelay = ".1";
  c.CancelDelay = ".1";
  c.CancelByPhone = "N";
  c.CancelAtSource = "N";
  c.FlashDelay = "600";
  c.PreFlashDelay = "200";
  c.PauseDelay = "500";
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
