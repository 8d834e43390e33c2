/*
 * Converts window colour numbers to and from Qt colours and keeps them in widget palettes. The
 * setters write one colour under several roles and in all three groups; the getters read back the
 * single role chosen by the widget's class, from the active group alone.
 */
#include "window/qt_colours.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

#include "model/colours.h"

namespace dialset {

namespace {

// Qt picks the group by the widget's state, so a colour written to one group alone would change
// when the window loses focus or the widget is disabled.
constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive,
                                            QPalette::Disabled};

QPalette::ColorRole BackRoleOf(const QWidget& widget) {
  if (qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QPlainTextEdit*>(&widget))
    return QPalette::Base;
  if (qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QComboBox*>(&widget))
    return QPalette::Button;
  return QPalette::Window;
}

// A combo box falls through to WindowText here. SetTextColour gives the three text roles the same
// colour, so a colour set there is still the one read.
QPalette::ColorRole TextRoleOf(const QWidget& widget) {
  if (qobject_cast<const QAbstractButton*>(&widget)) return QPalette::ButtonText;
  if (qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QPlainTextEdit*>(&widget))
    return QPalette::Text;
  return QPalette::WindowText;
}

}  // namespace

QColor ToQColor(int colour) {
  return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

int ToColourNumber(const QColor& colour) {
  return Rgb(colour.red(), colour.green(), colour.blue());
}

void SetBackColour(QWidget& widget, int colour) {
  // Starting from the widget's own palette keeps the text colours, which this function does not
  // write.
  QPalette palette = widget.palette();
  const QColor c = ToQColor(colour);
  for (auto group : kGroups) {
    palette.setColor(group, QPalette::Base, c);
    palette.setColor(group, QPalette::Button, c);
    palette.setColor(group, QPalette::Window, c);
  }
  widget.setPalette(palette);
  // Labels and plain widgets paint no background of their own, so Qt must fill it; boxes and
  // buttons draw theirs from Base or Button.
  widget.setAutoFillBackground(BackRoleOf(widget) == QPalette::Window);
}

int BackColourOf(const QWidget& widget) {
  return ToColourNumber(widget.palette().color(QPalette::Active, BackRoleOf(widget)));
}

void SetTextColour(QWidget& widget, int colour) {
  QPalette palette = widget.palette();
  const QColor c = ToQColor(colour);
  for (auto group : kGroups) {
    palette.setColor(group, QPalette::Text, c);
    palette.setColor(group, QPalette::ButtonText, c);
    palette.setColor(group, QPalette::WindowText, c);
  }
  widget.setPalette(palette);
}

int TextColourOf(const QWidget& widget) {
  return ToColourNumber(widget.palette().color(QPalette::Active, TextRoleOf(widget)));
}

}  // namespace dialset
