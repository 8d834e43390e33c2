/*
 * Checks that the values of both areas live in a model of their own and that the controls are a
 * view of it. Input on a control must reach the model, and a write to the model must reach the
 * controls. Several tests repaint or move a control directly, so that control and model disagree,
 * and then show that reading and the tick go by the model. The last one checks the tooltips in
 * which each area quotes the other.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "model/colours.h"
#include "model/dates.h"
#include "window/caption_button.h"
#include "window/pictures.h"
#include "window/qt_colours.h"
#include "window_fixture.h"

namespace dialset::test {
namespace {

constexpr FieldId kCodeBlueLight = SourceField(CallSource::CodeBlue, SourceMember::Light);

// The window's controls and the values they show, kept apart.
class AreaValuesWindowTest : public WindowTest {
 protected:
  QWidget* Control(Area area, FieldId id) {
    const Field& field = FieldOf(id);
    return Find(area == Area::Green ? field.greenControl : field.yellowControl);
  }
  // A reference into the model, not a copy, so a later use sees later changes.
  const UnitConfiguration& Held(Area area) { return Window().Areas().Of(area); }
};

// Goes through one control of each sort, from the user's side to the model: a text box, a caption
// button, a light and a date list.
TEST_F(AreaValuesWindowTest, TypingClickingAndChoosingWriteIntoTheValues) {
  Window();
  const FieldId phone = SourceField(CallSource::CallButt, SourceMember::PhNr1);
  auto* edit = static_cast<QLineEdit*>(Control(Area::Green, phone));
  edit->clear();
  QTest::keyClicks(edit, "0123");
  EXPECT_EQ(TextOf(Held(Area::Green), phone), "0123");

  const FieldId prio = SourceField(CallSource::CallButt, SourceMember::Prio);
  static_cast<QAbstractButton*>(Control(Area::Green, prio))->click();
  EXPECT_EQ(TextOf(Held(Area::Green), prio), "1");

  // "" -> W -> R: the letter and its colour together.
  const FieldId light = SourceField(CallSource::CallButt, SourceMember::Light);
  // Puts the light at none first, so that two clicks lead to W and then R whatever the start-up
  // letter is.
  Window().Areas().SetLight(Area::Green, light, "", colour::GreenCell);
  for (int i = 0; i < 2; ++i) static_cast<QAbstractButton*>(Control(Area::Green, light))->click();
  EXPECT_EQ(TextOf(Held(Area::Green), light), "R");
  EXPECT_EQ(LightColourOf(Held(Area::Green), light), colour::LightRed);

  // The date lists take only what start-up or Cancel Green Area choose, but
  // a list chosen by any means is the value.
  static_cast<QComboBox*>(Control(Area::Green, UnitField(UnitMember::MonthIndex)))
      ->setCurrentIndex(11);
  EXPECT_EQ(Held(Area::Green).MonthIndex, 11);
  // Reading the area through the window must give the same configuration as the model holds, after
  // all the input above.
  EXPECT_EQ(Window().ReadArea(Area::Green), Held(Area::Green));
}

// A key press goes into the model and the model is shown again. Setting a line edit's text moves
// its cursor to the end, so a careless refresh would leave it at 5 instead of 3, and the next
// digit would land in the wrong place.
TEST_F(AreaValuesWindowTest, TypingInTheMiddleOfABoxKeepsTheCursorWhereItWas) {
  Window();
  const FieldId phone = SourceField(CallSource::CallButt, SourceMember::PhNr1);
  auto* edit = static_cast<QLineEdit*>(Control(Area::Green, phone));
  edit->clear();
  QTest::keyClicks(edit, "1234");
  edit->setCursorPosition(2);
  QTest::keyClicks(edit, "9");
  EXPECT_EQ(edit->text(), "12934");
  EXPECT_EQ(edit->cursorPosition(), 3);
  EXPECT_EQ(TextOf(Held(Area::Green), phone), "12934");
}

// Values written into the model itself, past the window's Screen methods,
// are shown by every control of the area.
TEST_F(AreaValuesWindowTest, WritingTheValuesShowsThemOnEveryControl) {
  MainWindow& window = Window();
  for (Area area : {Area::Green, Area::Yellow}) {
    UnitConfiguration config;
    for (const auto& f : Fields()) {
      if (f.kind == FieldKind::DateIndex) continue;
      // Text fields get the last digit of their id, so neighbours differ, and lights share one
      // letter but get a colour with their full id in it, which tells them apart.
      TextOf(config, f.id) =
          f.kind == FieldKind::Light ? "G" : std::to_string(static_cast<int>(f.id) % 10);
      if (f.kind == FieldKind::Light)
        LightColourOf(config, f.id) = Rgb(3, 4, static_cast<int>(f.id));
    }
    config.YearText = "2011";
    config.MonthText = "MAY";
    config.DateText = "9";
    window.Areas().Write(area, config);
    // The loop left the date indexes out, so the Green Area's date is set separately; the Yellow
    // Area shows the three texts above.
    if (area == Area::Green) window.Areas().SetGreenDate({4, 5, 6});

    const UnitConfiguration& held = Held(area);
    for (const auto& f : Fields()) {
      QWidget* control = Control(area, f.id);
      SCOPED_TRACE(control->objectName().toStdString());
      // The kind of control decides what is compared: a list by its index, a box by its text, a
      // button by its caption and, for a light, also by its background.
      if (auto* list = qobject_cast<QComboBox*>(control)) {
        EXPECT_EQ(list->currentIndex(), DateIndexOf(held, f.id));
      } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        EXPECT_EQ(edit->text().toStdString(), TextOf(held, f.id));
      } else {
        auto* button = qobject_cast<QAbstractButton*>(control);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text().toStdString(), TextOf(held, f.id));
        if (f.kind == FieldKind::Light) {
          EXPECT_EQ(BackColourOf(*button), LightColourOf(held, f.id));
        }
      }
    }
  }
  EXPECT_EQ(Held(Area::Yellow).MonthText, "MAY");
  EXPECT_EQ(Held(Area::Green).YearIndex, 4);
}

TEST_F(AreaValuesWindowTest, ALightsColourIsItsValueNotItsButtonsBackground) {
  MainWindow& window = Window();
  const FieldId light = SourceField(CallSource::Pendant, SourceMember::Light);
  // Letter and colour are stored as given, even if they do not belong together; the odd pair makes
  // it plain which colour is read back.
  window.Areas().SetLight(Area::Green, light, "B", colour::CodeBlueRow);
  auto* button = Control(Area::Green, light);
  SetBackColour(*button, Rgb(1, 1, 1));  // painted behind the values' back
  EXPECT_EQ(window.ReadArea(Area::Green).Source(CallSource::Pendant).LightColour,
            colour::CodeBlueRow);
  // The next change of the value is shown again.
  window.Areas().SetLightColour(Area::Green, light, colour::White);
  EXPECT_EQ(BackColourOf(*button), colour::White);
}

TEST_F(AreaValuesWindowTest, TheTickWorksFromValuesNotFromTheControls) {
  MainWindow& window = Window();
  // A Code Blue light painted in its blink's first colour behind the
  // values' back: the tick blinks from the value, not from the paint.
  window.Areas().SetLight(Area::Green, kCodeBlueLight, "G", colour::Green);
  auto* light = Control(Area::Green, kCodeBlueLight);
  // This is the colour the first tick should produce. Working from the paint, the tick would go on
  // to the row's colour; working from the value, it arrives here, and the second tick reaches the
  // row's colour.
  SetBackColour(*light, Rgb(0, 255, 0));
  window.Tick();
  EXPECT_EQ(LightColourOf(Held(Area::Green), kCodeBlueLight), Rgb(0, 255, 0));
  EXPECT_EQ(BackColourOf(*light), Rgb(0, 255, 0));
  window.Tick();
  EXPECT_EQ(BackColourOf(*light), colour::CodeBlueRow);

  // A hand moved behind the values' back: the tick swings it from where the
  // values have it.
  auto* hand = static_cast<HandPicture*>(Find("ImgYellowHand"));
  // The picture is put one step out while the model still has it at home. A tick that went by the
  // picture would bring it home; going by the model it ends one step out, and the second tick
  // brings it back.
  hand->SetLeftTwips(kYellowHandHome + kHandStep);
  window.Indicators().UploadBusy = true;
  window.Tick();
  EXPECT_EQ(window.CurrentScene().yellowHandLeft, kYellowHandHome + kHandStep);
  EXPECT_EQ(hand->LeftTwips(), kYellowHandHome + kHandStep);
  window.Tick();
  EXPECT_EQ(hand->LeftTwips(), kYellowHandHome);
}

TEST_F(AreaValuesWindowTest, MarksQuoteTheValuesOfBothAreas) {
  MainWindow& window = Window();
  // The yellow values start as a copy of the green ones, and then a phone number and the year are
  // changed.
  UnitConfiguration yellow = window.ReadArea(Area::Green);
  yellow.Source(CallSource::CallButt).PhNr1 = "555";
  yellow.YearText = "2012";
  window.WriteArea(Area::Yellow, yellow);
  // Changes the green number after the yellow area was written, so the tooltip has to quote "555"
  // from the unit's side and not the text of its own box.
  window.Areas().SetText(Area::Green, SourceField(CallSource::CallButt, SourceMember::PhNr1),
                         "777");
  const QWidget* green =
      Control(Area::Green, SourceField(CallSource::CallButt, SourceMember::PhNr1));
  ASSERT_NE(green, nullptr);
  EXPECT_TRUE(green->toolTip().contains("The unit holds: \"555\""))
      << green->toolTip().toStdString();
  const QWidget* year = Control(Area::Yellow, UnitField(UnitMember::YearIndex));
  // The yellow year box quotes the Green Area's choice. Green holds an index, so the expected text
  // is looked up in the list of years.
  EXPECT_EQ(year->toolTip(),
            QString("Prepared: \"%1\"")
                .arg(QString::fromStdString(YearListItems()[Held(Area::Green).YearIndex])));
}

}  // namespace
}  // namespace dialset::test
