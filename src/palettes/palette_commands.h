#pragma once
#include <filesystem>

#include "seams/screen.h"

namespace dialset {

// STORE in Palette: writes the Green Area into the palette chosen in the
// store list, after the user confirms. What the file cannot carry is refused,
// and so is a value that READ from Palette would refuse (one that typing
// could not have given, model/value_gate.h), before the question. True when
// it was stored.
bool StoreInPalette(Screen& screen, const std::filesystem::path& folder);

// READ from Palette: loads the palette chosen in the read list into the
// Green Area, after the user confirms. The whole file is read and checked
// before the window changes: its format, and every value against the rules
// typing keeps (model/value_gate.h), a refusal naming the field in the
// message's details. The installation date stays as it was.
void ReadFromPalette(Screen& screen, const std::filesystem::path& folder);

// The Green Area after a palette's values are loaded into `before`: every
// value from the palette, cut to the fields' widths, the installation date
// from `before`.
UnitConfiguration GreenAreaWithPalette(const UnitConfiguration& before,
                                       const UnitConfiguration& palette);

}  // namespace dialset
