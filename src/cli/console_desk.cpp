/*
 * Holds the two areas as plain values: reading hands out a copy, writing replaces the whole area,
 * and anything but Yellow means green.
 */
#include "cli/console_desk.h"

#include "link/protocol.h"
#include "model/field_table.h"

namespace dialset {

UnitConfiguration ConsoleDesk::ReadArea(Area area) {
  return area == Area::Yellow ? yellow_ : green_;
}

void ConsoleDesk::WriteArea(Area area, const UnitConfiguration& config) {
  (area == Area::Yellow ? yellow_ : green_) = config;
}

void ConsoleDesk::SetDeviceSoftVersion(std::string_view text) {
  deviceVersion_ = CutToWidth(text, kUnitVersionLength);
}

}  // namespace dialset
