#include "window/caption_button.h"

#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <vector>

#include "window/indicator_tick.h"
#include "window/qt_colours.h"

namespace dialset {

namespace {

// The style keeps each button's face it has drawn, found again by size, state
// and the palette's identity; every button's palette is a copy of its own, so
// no face would ever be found again. The face is drawn with one of the copies
// of equal palettes that the buttons share: buttons of one size and colour
// then draw their face once between them. A few colours make all the
// window's buttons; the list stays bounded whatever colours come.
const QPalette& SharedPalette(const QPalette& palette) {
  static std::vector<QPalette> shared;
  constexpr size_t kMostKept = 64;
  for (const QPalette& known : shared)
    if (known == palette) return known;
  if (shared.size() >= kMostKept) shared.erase(shared.begin());
  shared.push_back(palette);
  return shared.back();
}

}  // namespace

CaptionButton::CaptionButton(const QString& caption, QWidget* parent) : QPushButton(parent) {
  SetCaption(caption);
  setAutoDefault(true);  // Enter presses the focused button, as Space does
}

void CaptionButton::SetCaption(const QString& caption) {
  setText(caption);
  setShortcut(QKeySequence());
  RefreshSpokenName();
  emit CaptionChanged();
}

void CaptionButton::SetSpokenName(const QString& spokenName, LightSpeech light) {
  spokenName_ = spokenName;
  light_ = light;
  RefreshSpokenName();
}

void CaptionButton::RefreshSpokenName() {
  if (spokenName_.isEmpty()) return;
  spokenColour_ = light_ == LightSpeech::None ? -1 : BackColourOf(*this);
  // A caption holds the unit's bytes, one a character.
  const QString name = QString::fromLatin1(CaptionButtonName(spokenName_.toLatin1().toStdString(),
                                                             text().toLatin1().toStdString(),
                                                             light_, spokenColour_));
  // Qt tells assistive tools of every name set, while they listen.
  if (name != accessibleName()) setAccessibleName(name);
}

void CaptionButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  // A light's colour is part of its name. A blinking light with a letter
  // names both its colours, so its blinking, ten times a second, costs no
  // more than this comparison.
  if (event->type() == QEvent::PaletteChange && light_ != LightSpeech::None &&
      !spokenName_.isEmpty()) {
    const bool namesBothColours =
        light_ == LightSpeech::Blinking && BlinkColour(text().toLatin1().toStdString(), -1) != -1;
    if (!namesBothColours && BackColourOf(*this) != spokenColour_) RefreshSpokenName();
  }
}

QSize CaptionButton::sizeHint() const {
  return QSize(fontMetrics().horizontalAdvance(text().simplified()) + 12,
               fontMetrics().height() + 8);
}

void CaptionButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.palette = SharedPalette(option.palette);
  option.text.clear();
  option.icon = QIcon();
  painter.drawControl(QStyle::CE_PushButton, option);
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(rect().adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextWordWrap,
                   text().simplified());
}

}  // namespace dialset
