/*
 * Builds a Qt message box from a MessageText and runs it modally, turning the button pressed into
 * a bool.
 */
#include "window/message_box.h"

namespace dialset {

namespace {
QString Latin1(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const MessageText& text) {
  auto box = std::make_unique<QMessageBox>(
      QMessageBox::NoIcon, Latin1(text.title), Latin1(text.prompt),
      text.yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
  // Left to detect the format itself, Qt could render a prompt that holds tags as rich text.
  box->setTextFormat(Qt::PlainText);
  if (!text.detail.empty()) box->setDetailedText(QString::fromStdString(text.detail));
  return box;
}

bool ShowMessageBox(QWidget* parent, const MessageText& text) {
  const int answer = MakeMessageBox(parent, text)->exec();
  // An OK-only box gives true however it is closed.
  return !text.yesNo || answer == QMessageBox::Yes;
}

}  // namespace dialset
