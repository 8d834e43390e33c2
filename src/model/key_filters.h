#pragma once
#include <string_view>

namespace dialset {

// The key filters of the Green Area editors. A filter sees the character code
// of each typed key (printable characters by their code, Backspace 8,
// Ctrl+C 3, Ctrl+V 22, Enter 13).
enum class KeyFilter {
  None,
  PhoneKeys,    // 0-9, A-D, a-d, F, *, #, ",", Backspace, Ctrl+C, Ctrl+V
  DelayKeys,    // 0-9, Backspace, "."
  DigitKeys,    // 0-9, Backspace
  NoBlankKeys,  // everything but the blank and the double quote
};

namespace keycode {
constexpr int Copy = 3;
constexpr int Backspace = 8;
constexpr int Enter = 13;
constexpr int Paste = 22;
}  // namespace keycode

bool KeyAccepted(KeyFilter filter, int code);

// Whether a text that reaches a field without key events (a paste, a drop)
// holds only characters that the filter would accept as typed keys.
bool TextAccepted(KeyFilter filter, std::string_view text);

}  // namespace dialset
