#pragma once
#include <string>

namespace dialset {

// One modal message as the window shows it: the prompt and title exactly as
// given (blanks included), OK only or Yes and No, and an optional reason
// shown underneath behind "Show Details".
struct MessageText {
  std::string prompt;
  std::string title;
  bool yesNo = false;
  std::string detail;
};

}  // namespace dialset
