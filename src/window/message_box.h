#pragma once
#include <string>

class QWidget;

namespace dialset {

// A modal message box without an icon, the prompt and title exactly as given
// (blanks included), with OK only or with Yes and No. True for Yes or OK.
bool ShowMessageBox(QWidget* parent, const std::string& prompt, const std::string& title,
                    bool yesNo);

}  // namespace dialset
