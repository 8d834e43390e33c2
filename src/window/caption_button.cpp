#include "window/caption_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace dialset {

CaptionButton::CaptionButton(const QString& caption, QWidget* parent) : QPushButton(parent) {
  SetCaption(caption);
  setAutoDefault(true);  // Enter presses the focused button, as Space does
}

void CaptionButton::SetCaption(const QString& caption) {
  setText(caption);
  setShortcut(QKeySequence());
  emit CaptionChanged();
}

QSize CaptionButton::sizeHint() const {
  return QSize(fontMetrics().horizontalAdvance(text().simplified()) + 12,
               fontMetrics().height() + 8);
}

void CaptionButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  painter.drawControl(QStyle::CE_PushButton, option);
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(rect().adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextWordWrap,
                   text().simplified());
}

}  // namespace dialset
