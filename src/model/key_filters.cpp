#include "key_filters.h"

namespace dialset {

namespace {
bool InRange(int code, int low, int high) {
  return code >= low && code <= high;
}
}  // namespace

bool KeyAccepted(KeyFilter filter, int code) {
  switch (filter) {
    case KeyFilter::None:
      return true;
    case KeyFilter::PhoneKeys:
      return InRange(code, '0', '9') || InRange(code, 'A', 'D') || InRange(code, 'a', 'd') ||
             code == 'F' || code == '*' || code == '#' || code == keycode::Backspace ||
             code == ',' || code == keycode::Copy || code == keycode::Paste;
    case KeyFilter::DelayKeys:
      return InRange(code, '0', '9') || code == keycode::Backspace || code == '.';
    case KeyFilter::DigitKeys:
      return InRange(code, '0', '9') || code == keycode::Backspace;
    case KeyFilter::NoBlankKeys:
      // The double quote is refused as well: the palette files cannot carry it.
      return code != ' ' && code != '"';
  }
  return false;
}

bool TextAccepted(KeyFilter filter, std::string_view text) {
  for (unsigned char c : text) {
    // Control codes and DEL stand for editing keys, never for characters of
    // a value: no key types them into a field.
    if (c < 32 || c == 127 || !KeyAccepted(filter, c)) return false;
  }
  return true;
}

}  // namespace dialset
