#include "numeric.h"

#include <charconv>
#include <string>

namespace dialset {

namespace {
bool Ignored(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

double NumericValue(std::string_view text) {
  std::string compact;
  for (char c : text)
    if (!Ignored(c)) compact += c;

  // Keep only the longest prefix that forms a number; from_chars then reads
  // it whole (rounded once, and independent of the locale).
  std::string number;
  size_t i = 0;
  if (i < compact.size() && (compact[i] == '+' || compact[i] == '-')) number += compact[i++];
  bool anyDigit = false;
  while (i < compact.size() && IsDigit(compact[i])) {
    number += compact[i++];
    anyDigit = true;
  }
  if (i < compact.size() && compact[i] == '.') {
    number += compact[i++];
    while (i < compact.size() && IsDigit(compact[i])) {
      number += compact[i++];
      anyDigit = true;
    }
  }
  if (!anyDigit) return 0.0;
  if (i < compact.size() && (compact[i] == 'e' || compact[i] == 'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < compact.size() && (compact[j] == '+' || compact[j] == '-')) exponent += compact[j++];
    bool expDigit = false;
    while (j < compact.size() && IsDigit(compact[j])) {
      exponent += compact[j++];
      expDigit = true;
    }
    if (expDigit) number += exponent;
  }
  if (number[0] == '+') number.erase(0, 1);  // from_chars takes no plus sign
  double value = 0.0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  return value;
}

}  // namespace dialset
