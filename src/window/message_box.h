#pragma once
#include <QMessageBox>
#include <memory>

#include "window/message_text.h"

namespace dialset {

// A message box without an icon, ready to be shown: the prompt and title
// exactly as given, OK only or Yes and No, the detail behind "Show Details"
// when there is one.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const MessageText& text);

// Shows it modally. True for Yes or OK.
bool ShowMessageBox(QWidget* parent, const MessageText& text);

}  // namespace dialset
