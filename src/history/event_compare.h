#pragma once
#include <string>
#include <vector>

#include "model/field_table.h"
#include "model/unit_configuration.h"

namespace dialset {

struct FieldDifference {
  FieldId field;
  std::string first;   // the value on the first side, as the unit shows it
  std::string second;  // and on the second
};

// Every field whose text differs between two configurations as a read shows
// them (the Yellow Area's form: lights as letters, the date as texts), in the
// order of the field table.
std::vector<FieldDifference> Differences(const UnitConfiguration& first,
                                         const UnitConfiguration& second);

// The Green Area as the unit would show it once stored: packed into the
// records and read back. Compared so, the Green Area and an event differ only
// where the unit would hold something else.
UnitConfiguration AsStored(const UnitConfiguration& green);

}  // namespace dialset
