#pragma once
#include <QPushButton>

#include "window/spoken_text.h"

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

  // A button that shows a value: its accessible name becomes the spoken name,
  // a colon and the caption ("Green Area, CALL Button, Redial 1: Y"), a light
  // adding its colour in words, and follows every change of either.
  void SetSpokenName(const QString& spokenName, LightSpeech light = LightSpeech::None);

  QSize sizeHint() const override;

 signals:
  // Every caption set, by a click's toggle or by the program.
  void CaptionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void RefreshSpokenName();

  QString spokenName_;  // empty: the button is named by its caption, as Qt does
  LightSpeech light_ = LightSpeech::None;
  int spokenColour_ = -1;  // the colour the name was last made with
};

}  // namespace dialset
