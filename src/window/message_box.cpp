#include "window/message_box.h"

#include <QMessageBox>

namespace dialset {

bool ShowMessageBox(QWidget* parent, const std::string& prompt, const std::string& title,
                    bool yesNo) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(title.data(), title.size()),
                  QString::fromLatin1(prompt.data(), prompt.size()),
                  yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  const int answer = box.exec();
  return !yesNo || answer == QMessageBox::Yes;
}

}  // namespace dialset
