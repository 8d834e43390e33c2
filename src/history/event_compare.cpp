/*
 * Compares two configurations by the text of each field, and gives the Green Area the form that
 * such a comparison needs.
 */
#include "event_compare.h"

#include "model/parameter_list.h"

namespace dialset {

std::vector<FieldDifference> Differences(const UnitConfiguration& first,
                                         const UnitConfiguration& second) {
  std::vector<FieldDifference> differences;
  for (const Field& field : Fields()) {
    const std::string& a = TextOf(first, field.id);
    const std::string& b = TextOf(second, field.id);
    // The texts must be equal character for character, so "1" and "01" count as a difference.
    if (a != b) differences.push_back({field.id, a, b});
  }
  return differences;
}

UnitConfiguration AsStored(const UnitConfiguration& green) {
  ParameterList list;
  PackParameterList(green, list);
  return UnpackToYellowArea(list);
}

}  // namespace dialset
