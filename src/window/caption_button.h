#pragma once
#include <QPushButton>

namespace dialset {

// A button whose caption is shown as it is meant to read: the blanks of a
// caption only place its line breaks, so the words are wrapped to the button's
// width, and an ampersand is a character, never a mnemonic. text() keeps the
// caption exactly. Space and Enter both press the button.
class CaptionButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CaptionButton(const QString& caption, QWidget* parent = nullptr);

  // Sets the caption without making a keyboard shortcut of an "&" in it: a
  // caption can be any text a palette or the device gave.
  void SetCaption(const QString& caption);

  QSize sizeHint() const override;

 signals:
  // Every caption set, by a click's toggle or by the program.
  void CaptionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace dialset
