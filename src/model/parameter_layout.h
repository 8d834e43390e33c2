#pragma once
#include <vector>

#include "field_table.h"

namespace dialset {

// One field's place in the parameter records.
struct RecordSlot {
  int cell;      // 1 to 24
  int position;  // first character, counted from 1
  int width;     // places it takes; the text is padded with blanks to it
  FieldId field;
  bool cutAtBlank;  // on unpacking, the value is cut at its first blank
};

// Every slot of cells 1 to 24 in the order in which the cells are built.
const std::vector<RecordSlot>& RecordLayout();

}  // namespace dialset
