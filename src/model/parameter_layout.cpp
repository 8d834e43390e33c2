#include "parameter_layout.h"

#include <algorithm>

namespace dialset {

namespace {

// Every field the records carry, at the places its row in the field table
// gives, ordered as the cells are built: by cell, then by position.
std::vector<RecordSlot> BuildLayout() {
  std::vector<RecordSlot> slots;
  for (const Field& field : Fields()) {
    const RecordPlace& place = field.record;
    if (place.cell == 0) continue;
    slots.push_back({place.cell, place.position, place.places, field.id, place.cutAtBlank});
  }
  std::sort(slots.begin(), slots.end(), [](const RecordSlot& a, const RecordSlot& b) {
    return a.cell != b.cell ? a.cell < b.cell : a.position < b.position;
  });
  return slots;
}

}  // namespace

const std::vector<RecordSlot>& RecordLayout() {
  static const std::vector<RecordSlot> layout = BuildLayout();
  return layout;
}

}  // namespace dialset
