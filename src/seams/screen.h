#pragma once
#include "model/versions.h"
#include "seams/area_view.h"
#include "seams/person.h"

namespace dialset {

enum class PaletteList { Store, Read };  // ComboStorePalette, ComboReadPalette

// The window as the commands that are not device commands see it (the
// palettes, the history's load, the ward plan's panel): its areas, its
// palette lists and the person in front of it.
class Screen : public Person, public AreaView {
 public:
  // The chosen item of a palette list: 0 for the title, n for palette n, -1 for none.
  virtual int PaletteListIndex(PaletteList list) = 0;
};

}  // namespace dialset
