#pragma once
#include <string_view>

namespace dialset {

// The number a text spells, read from its start: blanks, tabs and line feeds
// are ignored wherever they stand; an optional sign, digits, at most one
// decimal point and an optional exponent are taken; the first other character
// ends the number. A text that spells no number is worth 0.
double NumericValue(std::string_view text);

}  // namespace dialset
