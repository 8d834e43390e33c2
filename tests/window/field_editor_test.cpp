/*
 * Sends key presses, pastes, a drop and clicks to the window's controls, then checks the text they
 * leave and the messages the fixture has recorded. Two parameter tables, one of keys and one of
 * pasted texts, each feed a single test body; in both, a null expected text means the input is
 * refused with the wrong-entry message and the box keeps what it had. The clipboard is shared by
 * the whole application, so each test that pastes sets it first. The later tests step the toggle
 * buttons through their cycles and follow the keyboard focus, for which the window must be shown
 * and active.
 */
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "model/colours.h"
#include "model/defaults.h"
#include "window/field_edit.h"
#include "window/qt_colours.h"
#include "window_fixture.h"

namespace dialset::test {
namespace {

// Refusals are compared with this whole value, so the blanks around the words count as well as the
// words.
const ShownMessage kWrongEntry{"  Wrong Entry!  ", " KeyPress ", false};

// Passes the text apart from the key code, so a case can send a control character with its key,
// such as \x16 with Ctrl+V. sendEvent returns only after the widget has handled the event, so the
// caller can check the box at once, and the events can live on the stack.
void Press(QWidget* widget, int key, const QString& text,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(widget, &release);
}

// One keystroke and its result. The text is what the key event carries; it is empty for keys that
// type nothing, such as Left or Shift+Insert.
struct KeyCase {
  const char* control;
  int key;
  const char* text;
  Qt::KeyboardModifiers modifiers;
  const char* before;
  // An accepted key that changes nothing repeats the old text here instead of using null: Left on
  // "1" expects "1" and no message.
  const char* after;  // nullptr: refused, the box keeps its text
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of KeyCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.control << " key '" << c.text << "' on '" << c.before << "'";
}

class KeyFilterInWindow : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyFilterInWindow, TypedKeyIsTakenOrRefusedWithTheMessage) {
  const KeyCase& c = GetParam();
  // A digit that phone and delay boxes both accept as text. Where the filter lets Ctrl+V through,
  // "12" becomes "125"; where a delay box stays at "1", it was the key that was refused and not
  // the pasted content.
  QApplication::clipboard()->setText("5");
  auto* edit = Find<QLineEdit>(c.control);
  ASSERT_NE(edit, nullptr);
  // setText leaves the cursor at the end, so an accepted key is appended: "12" and F give "12F".
  edit->setText(c.before);
  Press(edit, c.key, c.text, c.modifiers);
  if (c.after) {
    EXPECT_EQ(edit->text().toStdString(), c.after);
    EXPECT_TRUE(messages.empty());
  } else {
    EXPECT_EQ(edit->text().toStdString(), c.before);
    EXPECT_EQ(messages, std::vector<ShownMessage>{kWrongEntry});
  }
}

constexpr auto kNone = Qt::NoModifier;
constexpr auto kCtrl = Qt::ControlModifier;
// Letter case matters in the phone rows: F is taken and f refused, a is taken and E refused. The
// same key can also fare differently by field: é is refused in a phone number but taken in the
// serial number, and Return is refused there but passes in the facility name without changing it.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyFilterInWindow,
    ::testing::Values(
        // Phone numbers
        KeyCase{"TxtRedButtNewPhNr1", Qt::Key_F, "F", Qt::ShiftModifier, "12", "12F"},
        KeyCase{"TxtRedButtNewPhNr1", Qt::Key_F, "f", kNone, "12", nullptr},
        KeyCase{"TxtRedButtNewPhNr1", Qt::Key_Comma, ",", kNone, "12", "12,"},
        KeyCase{"TxtRedButtNewPhNr1", Qt::Key_Period, ".", kNone, "12", nullptr},
        KeyCase{"TxtRedButtNewPhNr1", Qt::Key_Space, " ", kNone, "12", nullptr},
        KeyCase{"TxtRedButtNewPhNr1", Qt::Key_A, "a", kNone, "12", "12a"},
        KeyCase{"TxtRedButtNewPhNr1", Qt::Key_E, "E", Qt::ShiftModifier, "12", nullptr},
        KeyCase{"TxtBedButtNewPhNr2", Qt::Key_NumberSign, "#", kNone, "*", "*#"},
        KeyCase{"TxtCancelNewPhNr", Qt::Key_Backspace, "\b", kNone, "12", "1"},
        KeyCase{"TxtCancelNewPhNr", Qt::Key_Return, "\r", kNone, "12", nullptr},
        KeyCase{"TxtRF2ButtNewPhNr1", Qt::Key_V, "\x16", kCtrl, "12", "125"},
        KeyCase{"TxtRF2ButtNewPhNr1", Qt::Key_Eacute, "\u00e9", kNone, "12", nullptr},
        KeyCase{"TxtRF2ButtNewPhNr1", Qt::Key_unknown, "\u20ac", kNone, "12", nullptr},
        // The fields that get the filter of their kind
        KeyCase{"TxtStaffAsistButtNewPhNr1", Qt::Key_Space, " ", kNone, "12", nullptr},
        KeyCase{"TxtStaffINButtNewPhNr", Qt::Key_F, "f", kNone, "", nullptr},
        KeyCase{"TxtStaffOUTButtNewPhNr", Qt::Key_9, "9", kNone, "", "9"},
        KeyCase{"TxtCodeBlueButtNewDelay", Qt::Key_X, "x", kNone, "1", nullptr},
        KeyCase{"TxtStaffInOutButtNewDelay", Qt::Key_Period, ".", kNone, "", "."},
        // Delays
        KeyCase{"TxtRedButtNewDelay", Qt::Key_Period, ".", kNone, "", "."},
        KeyCase{"txtNewHookFlashDelay", Qt::Key_Period, ".", kNone, "60", "60."},
        KeyCase{"TxtMaintenanceNewDelay", Qt::Key_V, "\x16", kCtrl, "1", nullptr},
        KeyCase{"TxtCancelNewDelay", Qt::Key_C, "\x03", kCtrl, "1", nullptr},
        KeyCase{"txtSpareNewDelay", Qt::Key_Insert, "", Qt::ShiftModifier, "2", nullptr},
        KeyCase{"TxtRedButtNewDelay", Qt::Key_Left, "", kNone, "1", "1"},
        // Room number and the free texts
        KeyCase{"TxtNewRoomNr", Qt::Key_Period, ".", kNone, "12", nullptr},
        KeyCase{"TxtNewRoomNr", Qt::Key_7, "7", kNone, "12", "127"},
        KeyCase{"TxtNewRoomNr", Qt::Key_V, "\x16", kCtrl, "12", nullptr},
        KeyCase{"TxtNewFacilityName", Qt::Key_Space, " ", kNone, "Ward", nullptr},
        KeyCase{"TxtNewFacilityName", Qt::Key_QuoteDbl, "\"", kNone, "Ward", nullptr},
        KeyCase{"TxtNewFacilityName", Qt::Key_Return, "\r", kNone, "Ward", "Ward"},
        KeyCase{"TxtNewFacilityName", Qt::Key_Minus, "-", kNone, "Ward", "Ward-"},
        KeyCase{"TxtNewSerialNr", Qt::Key_Space, " ", kNone, "SN1", nullptr},
        KeyCase{"TxtNewSerialNr", Qt::Key_Eacute, "\u00e9", kNone, "SN", "SN\u00e9"}));

// The width limit is separate from the key filter. The digit 3 is a valid delay key, so it is
// dropped silently because the box already holds its two characters, and no message appears.
TEST_F(WindowTest, AFieldTakesNoMoreThanItsWidth) {
  auto* delay = Find<QLineEdit>("TxtRedButtNewDelay");
  delay->setText("12");
  Press(delay, Qt::Key_3, "3");
  EXPECT_EQ(delay->text(), "12");
  EXPECT_TRUE(messages.empty());
}

// One clipboard text and its result. The name becomes part of the test's name, so it must be
// unique in the table and hold only letters, digits or underscores.
struct PasteCase {
  const char* name;
  const char* control;
  const char* clipboard;
  const char* before;
  const char* after;  // nullptr: refused whole, with the message
};

class PasteInWindow : public WindowTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PasteInWindow, CtrlVAndTheContextMenuCheckTheWholeText) {
  const PasteCase& c = GetParam();
  // Looked up as FieldEdit, not QLineEdit, because the test needs its menu and its filter.
  auto* edit = Find<FieldEdit>(c.control);
  ASSERT_NE(edit, nullptr);
  // The table's texts are narrow strings, so characters such as ß are decoded from UTF-8 before
  // they reach the clipboard.
  QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
  const std::string expected = c.after ? c.after : c.before;

  // The context menu's Paste.
  edit->setText(c.before);
  // Puts the cursor at the end with nothing selected, so that the paste adds to the old text and
  // does not replace it.
  edit->end(false);
  // The test owns the menu and deletes it through the unique_ptr.
  std::unique_ptr<QMenu> menu(edit->CreateFieldMenu());
  // Found by object name, so the wording of the menu entry does not matter.
  QAction* paste = menu->findChild<QAction*>("edit-paste");
  ASSERT_NE(paste, nullptr);
  paste->trigger();
  EXPECT_EQ(edit->text().toStdString(), expected) << "context menu";

  // Ctrl+V, where the field's filter lets it through.
  if (KeyAccepted(edit->Filter(), keycode::Paste)) {
    // Delay and room boxes refuse the Ctrl+V key itself, whatever the clipboard holds. Without the
    // condition above, the DelayDigit case would fail: its "5" is accepted from the menu, but the
    // key would raise the message.
    edit->setText(c.before);
    edit->end(false);
    Press(edit, Qt::Key_V, "\x16", Qt::ControlModifier);
    EXPECT_EQ(edit->text().toStdString(), expected) << "Ctrl+V";
  }
  // A refused text gives one message or two, depending on whether the Ctrl+V part ran, so the
  // count is left open: each message must be the expected one, and there must be none exactly when
  // the text is accepted.
  for (const auto& m : messages) EXPECT_EQ(m, kWrongEntry);
  EXPECT_EQ(messages.empty(), c.after != nullptr);
}

// One bad character refuses the whole text, and the "9" already in some boxes shows that the old
// content survives. Too much text is treated differently: the 30 digits of PhoneTooLong are cut to
// the box's 24 without a message.
INSTANTIATE_TEST_SUITE_P(
    Texts, PasteInWindow,
    ::testing::Values(
        PasteCase{"PhoneDialString", "TxtRedButtNewPhNr1", "0049,89*12#", "", "0049,89*12#"},
        PasteCase{"PhoneWithBlank", "TxtRedButtNewPhNr1", "12 34", "9", nullptr},
        PasteCase{"PhoneWithLowerF", "TxtRedButtNewPhNr1", "12f", "9", nullptr},
        PasteCase{"PhoneWithLineBreak", "TxtRedButtNewPhNr1", "12\n34", "9", nullptr},
        PasteCase{"PhoneTooLong", "TxtRedButtNewPhNr1", "123456789012345678901234567890", "",
                  "123456789012345678901234"},
        PasteCase{"FormerlyUnfilteredPhone", "TxtStaffAsistButtNewPhNr2", "55 5", "", nullptr},
        PasteCase{"FacilityName", "TxtNewFacilityName", "Ward5", "", "Ward5"},
        PasteCase{"FacilityWithBlank", "TxtNewFacilityName", "Ward 5", "", nullptr},
        PasteCase{"SerialWithQuote", "TxtNewSerialNr", "SN\"1", "", nullptr},
        PasteCase{"FacilityLatin1", "TxtNewFacilityName", "Stra\u00dfe", "", "Stra\u00dfe"},
        PasteCase{"FacilityOutsideLatin1", "TxtNewFacilityName", "Ward\u20ac", "", nullptr},
        PasteCase{"DelayDigit", "TxtRedButtNewDelay", "5", "", "5"},
        PasteCase{"DelayLetter", "TxtRedButtNewDelay", "x", "", nullptr},
        PasteCase{"RoomWithPoint", "TxtNewRoomNr", "12.5", "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// All of "999" is selected, so the result is "12" and not "99912".
TEST_F(WindowTest, APasteReplacesTheSelection) {
  auto* edit = Find<QLineEdit>("TxtRedButtNewPhNr1");
  edit->setText("999");
  edit->selectAll();
  QApplication::clipboard()->setText("12");
  Press(edit, Qt::Key_V, "\x16", Qt::ControlModifier);
  EXPECT_EQ(edit->text(), "12");
}

TEST_F(WindowTest, ADropIsCheckedLikeAPaste) {
  auto* edit = Find<QLineEdit>("TxtRedButtNewPhNr1");
  edit->setText("9");
  QMimeData refused;
  refused.setText("1 2");
  // The event only points to the mime data, which therefore must outlive it; declared first, the
  // data is destroyed last.
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &refused, Qt::LeftButton, Qt::NoModifier);
  // Delivered straight to the box: outside a real drag the application would
  // not pass a drop on.
  static_cast<QObject*>(edit)->event(&drop);
  // Runs whatever the drop may have queued before the results are checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(edit->text(), "9");
  EXPECT_EQ(messages, std::vector<ShownMessage>{kWrongEntry});
}

TEST_F(WindowTest, ProgramTextIsNotFiltered) {
  // Starts from a full read, so that writing the area back changes nothing but the facility name.
  UnitConfiguration green = Window().ReadArea(Area::Green);
  green.FacilityName = "Ward 5";  // a palette may hold it; the store's checks decide
  Window().WriteArea(Area::Green, green);
  EXPECT_EQ(TextIn("TxtNewFacilityName"), "Ward 5");
  EXPECT_TRUE(messages.empty());
}

// A starting caption and the captions expected after each click in turn.
struct ToggleCase {
  const char* button;
  const char* before;
  std::vector<const char*> afterClicks;
};

// Several rows start from a caption outside the cycle, and the first click must lead back into it:
// "q" goes to "Y", priority "7" to "1", and light "x" to blank. Priorities wrap from "6" to "1",
// and lights run W, R, G, B, blank.
TEST_F(WindowTest, ToggleButtonsStepThroughTheirCycles) {
  for (const auto& c : {
           ToggleCase{"CmdRedButtNewRedial1", "Y", {"N", "Y", "N"}},
           ToggleCase{"CmdStaffAsistButtNewRedial2", " ", {"Y", "N"}},
           ToggleCase{"CmdWiredButtNewSilent", "q", {"Y"}},
           ToggleCase{"CmdStaffInOutButtNewSilent", "N", {"Y"}},
           ToggleCase{"CmdNewCancelByPhone", "", {"Y", "N"}},
           ToggleCase{"CmdRF1ButtNewPrio", "5", {"6", "1", "2"}},
           ToggleCase{"CmdCodeBlueButtNewPrio", "7", {"1"}},
           ToggleCase{"CmdBedButtNewLight", "", {"W", "R", "G", "B", ""}},
           ToggleCase{"CmdStaffINButtNewLight", "x", {"", "W"}},
       }) {
    auto* button = Find<CaptionButton>(c.button);
    ASSERT_NE(button, nullptr);
    button->SetCaption(c.before);
    for (const char* expected : c.afterClicks) {
      button->click();
      EXPECT_EQ(button->text().toStdString(), expected) << c.button << " from " << c.before;
    }
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(WindowTest, ALightClickPaintsTheColourOfItsRow) {
  auto* call = Find<QAbstractButton>("CmdRedButtNewLight");
  auto* codeBlue = Find<QAbstractButton>("CmdCodeBlueButtNewLight");
  // From blank, three clicks pass W and R and stop at G. The two further clicks below pass B and
  // return to blank, where each button must take back the colour of its own row, which differs
  // between the two.
  for (int i = 0; i < 3; ++i) {
    call->click();
    codeBlue->click();
  }
  EXPECT_EQ(call->text(), "G");
  EXPECT_EQ(BackColourOf(*call), colour::Green);
  EXPECT_EQ(BackColourOf(*codeBlue), colour::Green);
  call->click();
  codeBlue->click();
  call->click();
  codeBlue->click();
  EXPECT_EQ(call->text(), "");
  EXPECT_EQ(BackColourOf(*call), colour::GreenCell);
  EXPECT_EQ(BackColourOf(*codeBlue), colour::CodeBlueRow);
}

TEST_F(WindowTest, AClickChangesOnlyItsOwnValue) {
  MainWindow& window = Window();
  UnitConfiguration expected = window.ReadArea(Area::Green);
  // A light click changes both the letter and the colour of the cell, so both are set in the
  // expected area. The comparison of whole areas then catches a change in any other field.
  expected.Source(CallSource::Pendant).Light = "W";
  expected.Source(CallSource::Pendant).LightColour = colour::White;
  Click("CmdRF1ButtNewLight");
  EXPECT_EQ(window.ReadArea(Area::Green), expected);
  EXPECT_EQ(window.ReadArea(Area::Yellow), EmptyYellowArea());
}

TEST_F(WindowTest, YellowButtonsTakeNoAction) {
  MainWindow& window = Window();
  // Clicks must leave the yellow buttons' values alone, while the text boxes and the year are
  // checked for being disabled.
  Click("CmdRedButtRedial1");
  Click("CmdCodeBlueButtLight");
  Click("CmdRedButtPrio");
  EXPECT_EQ(window.ReadArea(Area::Yellow), EmptyYellowArea());
  for (const char* name : {"TxtRedButtPhNr1", "TxtFacilityName", "txtMaintenancePhNr", "TxtYear"})
    EXPECT_FALSE(Find(name)->isEnabled()) << name;
}

// Qt has separate codes for the main Return key and the keypad's Enter; one is tried on the
// priority button and the other on Verify, each after Space.
TEST_F(WindowTest, SpaceAndEnterPressTheFocusedButton) {
  int verified = 0;
  commands.verify = [&] { ++verified; };
  MainWindow& window = Window();
  window.show();
  auto* prio = Find<QAbstractButton>("CmdRedButtNewPrio");
  prio->setFocus();
  QTest::keyClick(prio, Qt::Key_Space);
  EXPECT_EQ(prio->text(), "1");
  QTest::keyClick(prio, Qt::Key_Return);
  EXPECT_EQ(prio->text(), "2");
  auto* verify = Find<QAbstractButton>("CmdVerify");
  verify->setFocus();
  QTest::keyClick(verify, Qt::Key_Space);
  QTest::keyClick(verify, Qt::Key_Enter);
  EXPECT_EQ(verified, 2);
}

TEST_F(WindowTest, TabWalksTheGreenAreaInReadingOrder) {
  MainWindow& window = Window();
  window.show();
  window.activateWindow();
  // Without an active window QApplication::focusWidget() returns null, so the test stops here if
  // activation fails.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QWidget* first = Find("TxtRedButtNewPhNr1");
  first->setFocus();
  std::vector<std::string> visited;
  for (int i = 0; i < 12; ++i) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // Recorded before Tab is sent, so the starting box is the first of the twelve names.
    visited.push_back(focused->objectName().toStdString());
    QTest::keyClick(focused, Qt::Key_Tab);
  }
  // A source is walked in two lines: first number, delay, redial, silent, light and priority, then
  // second number and its redial, before the next source begins.
  const std::vector<std::string> expected{
      "TxtRedButtNewPhNr1", "TxtRedButtNewDelay", "CmdRedButtNewRedial1", "CmdRedButtNewSilent",
      "CmdRedButtNewLight", "CmdRedButtNewPrio",  "TxtRedButtNewPhNr2",   "CmdRedButtNewRedial2",
      "TxtBedButtNewPhNr1", "TxtBedButtNewDelay", "CmdBedButtNewRedial1", "CmdBedButtNewSilent"};
  EXPECT_EQ(visited, expected);
}

TEST_F(WindowTest, TabSkipsTheControlsNobodyEdits) {
  MainWindow& window = Window();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  Find("TxtCancelNewDelay")->setFocus();
  std::vector<std::string> visited;
  for (int i = 0; i < 8; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Recorded after Tab, unlike in the test above, so the starting box is not in the expected
    // list.
    visited.push_back(QApplication::focusWidget()->objectName().toStdString());
  }
  const std::vector<std::string> expected{
      "CmdNewCancelByPhone", "TxtNewFacilityName", "txtNewHookFlashDelay", "TxtNewRoomNr",
      "txtSpareNewDelay",    "TxtNewSerialNr",     "txtNewVirgolaDelay",   "ComboStorePalette"};
  EXPECT_EQ(visited, expected);
}

}  // namespace
}  // namespace dialset::test
