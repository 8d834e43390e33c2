#pragma once
#include <string>
#include <string_view>

namespace dialset {

// A text as it may go to a console: the unit's bytes (and any other text,
// such as a path a link leads to) cannot drive the terminal. Every byte below
// 0x20, DEL (0x7F), every byte from 0x80 and the backslash itself are written
// as \xHH, so the text stays on its line and reads back exactly ("\xE9" is
// the byte E9).
std::string ConsoleText(std::string_view bytes);

}  // namespace dialset
