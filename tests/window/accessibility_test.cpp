// What assistive tools read, asked of the window in-process as the platform's
// bridge asks it: caption buttons carry their captions and lights their
// colours in words, the status line and the differences line are heard by
// their texts, and the indicators stand on their band as named images.
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <map>

#include "app/command_wiring.h"
#include "device_model.h"
#include "model/colours.h"
#include "support/memory_link.h"
#include "support/sim_host.h"
#include "window/pictures.h"
#include "window/twips.h"
#include "window_fixture.h"

namespace dialset::test {
namespace {

// Asks through the accessible interface, not the widget's accessibleName() property, so a test
// hears what a bridge would hear. An object without an interface yields a marker text, which fails
// a comparison readably instead of dereferencing null.
QString NameOf(QObject* object) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
  return face ? face->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// The same name as UTF-8, for comparing with the std::string expectations and for readable failure
// output. It does not suit the Latin-1 byte E9, which becomes two bytes in UTF-8; the caption test
// therefore compares QStrings from NameOf.
std::string SpokenNameOf(QObject* object) {
  return NameOf(object).toStdString();
}

class AccessibilityTest : public WindowTest {
 protected:
  // Every field of an area at this caption (and, for a light, this colour).
  void WriteCaption(Area area, FieldKind kind, const std::string& caption, int colour) {
    // The area is read, changed and written back whole, so fields of other kinds keep their values
    // while one kind is put at the caption.
    UnitConfiguration config = Window().ReadArea(area);
    for (const auto& field : Fields()) {
      if (field.kind != kind) continue;
      TextOf(config, field.id) = caption;
      // Other kinds hold no colour, so the colour argument is ignored for them and callers may
      // pass 0.
      if (kind == FieldKind::Light) LightColourOf(config, field.id) = colour;
    }
    Window().WriteArea(area, config);
  }
  std::string AreaPrefix(Area area) {
    return area == Area::Green ? "Green Area, " : "Yellow Area, ";
  }
  // One row of the field table names a control in both areas, which lets the loops below run the
  // same expectations over Green and Yellow.
  QWidget* Control(Area area, const Field& field) {
    return Find(area == Area::Green ? field.greenControl : field.yellowControl);
  }
};

// Sets all fields of one kind to a caption at once, then asks the name of each control of that
// kind. With "N" in the Green Area, for instance, the CALL Button's Redial 1 must read "Green
// Area, CALL Button, Redial 1: N".
TEST_F(AccessibilityTest, EveryCaptionButtonOfBothAreasIsNamedByEveryCaptionItCanTake) {
  // The caption is what is written to the area and the words are what must follow the colon. They
  // differ for the empty text and the single blank, which look like nothing and are both spoken as
  // "none"; an unexpected caption such as "7" is spoken as it stands.
  struct Caption {
    FieldKind kind;
    std::string caption;
    std::string words;
  } captions[] = {
      {FieldKind::YesNo, "Y", "Y"},       {FieldKind::YesNo, "N", "N"},
      {FieldKind::YesNo, "", "none"},     {FieldKind::YesNo, " ", "none"},
      {FieldKind::AtSource, "Y", "Y"},    {FieldKind::AtSource, "N", "N"},
      {FieldKind::AtSource, "", "none"},  {FieldKind::Priority, "1", "1"},
      {FieldKind::Priority, "2", "2"},    {FieldKind::Priority, "3", "3"},
      {FieldKind::Priority, "4", "4"},    {FieldKind::Priority, "5", "5"},
      {FieldKind::Priority, "6", "6"},    {FieldKind::Priority, "", "none"},
      {FieldKind::Priority, "7", "7"},     // from a palette or the unit
      {FieldKind::YesNo, "\xE9", "\xE9"},  // the unit's byte E9, an e with an acute accent
  };
  for (Area area : {Area::Green, Area::Yellow}) {
    for (const auto& c : captions) {
      WriteCaption(area, c.kind, c.caption, 0);
      for (const auto& field : Fields()) {
        if (field.kind != c.kind) continue;
        SCOPED_TRACE(field.greenControl + " \"" + c.caption + "\"");
        // The expectation is decoded as Latin-1, so the byte E9 becomes the one character that the
        // button is expected to show.
        EXPECT_EQ(NameOf(Control(area, field)),
                  QString::fromLatin1(AreaPrefix(area) + field.spokenName + ": " + c.words));
      }
    }
  }
}

// The name depends on letter, colour and row together. In the Code Blue row W, R, G and B are told
// with both colours of their blink; without a letter, or with an unknown one such as "x", that row
// is spoken like the others, as a steady colour.
TEST_F(AccessibilityTest, ALightIsNamedByItsLetterAndItsColourInWords) {
  struct Light {
    std::string caption;
    int colour;
    std::string steady;    // the other sources and presence IN
    std::string blinking;  // Code Blue, whose letters blink
  } lights[] = {
      {"W", colour::White, "W, white", "W, blinking light grey and white"},
      {"R", colour::LightRed, "R, red", "R, blinking pale red and red"},
      {"G", colour::Green, "G, green", "G, blinking bright green and pale blue"},
      {"B", colour::LightBlue, "B, blue", "B, blinking pale blue and blue"},
      {"", colour::GreenCell, "none, pale green", "none, pale green"},
      {"", colour::YellowCell, "none, pale yellow", "none, pale yellow"},
      {" ", colour::CodeBlueRow, "none, pale blue", "none, pale blue"},
      {"x", Rgb(250, 10, 10), "x, red", "x, red"},  // a palette can hold any letter and colour
  };
  for (Area area : {Area::Green, Area::Yellow}) {
    for (const auto& l : lights) {
      WriteCaption(area, FieldKind::Light, l.caption, l.colour);
      for (const auto& field : Fields()) {
        if (field.kind != FieldKind::Light) continue;
        SCOPED_TRACE(field.greenControl + " \"" + l.caption + "\"");
        // No tick has run since the values were written, so the blinking words have to follow from
        // the letter and the row, not from a blink seen under way.
        EXPECT_EQ(SpokenNameOf(Control(area, field)),
                  AreaPrefix(area) + field.spokenName + ": " +
                      (field.codeBlueRow ? l.blinking : l.steady));
      }
    }
  }
}

// Names must follow the value whether it is changed by a click, by the blink or by a command. The
// clicks go on from the start-up values, so the first word of a cycle is the state after the
// start-up one: Redial 1 starts at Y and is first heard as N.
TEST_F(AccessibilityTest, ClicksAndBlinkingKeepTheNamesCurrent) {
  struct Cycle {
    const char* control;
    std::vector<std::string> afterEachClick;
  } cycles[] = {
      {"CmdRedButtNewRedial1", {"N", "Y", "N"}},
      {"CmdNewCancelByPhone", {"Y", "N"}},
      {"CmdBedButtNewPrio", {"1", "2", "3", "4", "5", "6"}},
      {"CmdWiredButtNewLight",
       {"W, white", "R, red", "G, green", "B, blue", "none, pale green", "W, white"}},
      {"CmdStaffINButtNewLight", {"W, white", "R, red"}},
      {"CmdCodeBlueButtNewLight",
       {"W, blinking light grey and white", "R, blinking pale red and red",
        "G, blinking bright green and pale blue", "B, blinking pale blue and blue",
        "none, pale blue"}},
  };
  for (const auto& c : cycles) {
    auto* button = Find<QPushButton>(c.control);
    // The spoken field name comes from the field table, so the cycles above list just the part
    // after the colon.
    const std::string spoken = "Green Area, " + FindFieldByControl(c.control)->spokenName + ": ";
    for (const auto& words : c.afterEachClick) {
      button->click();
      // Asked directly after the click, with no tick between, so a name that waited for the next
      // tick would fail here.
      EXPECT_EQ(SpokenNameOf(button), spoken + words) << c.control;
      // The tick blinks a Code Blue light; its name stays as it is.
      for (int tick = 0; tick < 3; ++tick) Window().Tick();
      // The ticks swap the colour held for a lettered Code Blue light, so a name built from the
      // momentary colour alone would have changed by now.
      EXPECT_EQ(SpokenNameOf(button), spoken + words) << c.control << " after ticks";
    }
  }
  // Copy & Paste, Cancel Green Area: set by a command, named at once.
  UnitConfiguration yellow = Window().ReadArea(Area::Yellow);
  yellow.Source(CallSource::CallButt).Redial1 = "N";
  Window().WriteArea(Area::Yellow, yellow);
  EXPECT_EQ(SpokenNameOf(Find("CmdRedButtRedial1")), "Yellow Area, CALL Button, Redial 1: N");
  Click("CmdSendYellow2Green");
  EXPECT_EQ(SpokenNameOf(Find("CmdRedButtNewRedial1")), "Green Area, CALL Button, Redial 1: N");
  Click("Com_Cancel");
  // Cancel Green Area puts back the defaults, in which Redial 1 is Y and the Code Blue light is
  // off on its pale blue row.
  EXPECT_EQ(SpokenNameOf(Find("CmdRedButtNewRedial1")), "Green Area, CALL Button, Redial 1: Y");
  EXPECT_EQ(SpokenNameOf(Find("CmdCodeBlueButtNewLight")),
            "Green Area, Code Blue, Light: none, pale blue");
}

// Samples controls whose name is a fixed text, without the value part that caption buttons and
// lights carry.
TEST_F(AccessibilityTest, OtherControlsKeepTheirNames) {
  Window();
  const std::pair<const char*, const char*> kept[] = {
      {"CmdReadDevice", "READ from Device"},
      {"CmdExit", "EXIT"},
      {"ComboCOMPORT", "COM port"},
      {"TxtRedButtNewPhNr1", "Green Area, CALL Button, Phone # 1"},
      {"TxtDeviceSoftVersion", "Device Soft Version"},
      {"ComboReadPalette", "Palette to read from"},
  };
  for (const auto& [control, name] : kept)
    EXPECT_EQ(Find(control)->accessibleName(), name) << control;
  // The loop above reads the widget property; this asks the accessible interface once, to show
  // that the property is what gets spoken.
  EXPECT_EQ(NameOf(Find("CmdReadDevice")), "READ from Device");
}

// The line's text is its accessible name and the fixed label is its description. The count is
// therefore heard as it changes, while the description stays the same from the empty start to the
// cleared end.
TEST_F(AccessibilityTest, TheDifferencesLineIsHeardByWhatItSays) {
  QLabel* line = Find<QLabel>("LabelDifferences");
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(line);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->text(QAccessible::Description), "Differences from the unit");
  EXPECT_EQ(face->text(QAccessible::Name), "") << "nothing read, nothing to compare";

  // A read that holds what the Green Area holds (its date boxes aside), then
  // changes one by one.
  Window().WriteArea(Area::Yellow, Window().ReadArea(Area::Green));
  // The starting count is taken from the first word of the sentence instead of being fixed here,
  // because the date boxes may already differ. A first word that is no number gives 0, and the
  // next line checks the whole sentence against that count.
  const int before = face->text(QAccessible::Name).section(' ', 0, 0).toInt();
  EXPECT_EQ(face->text(QAccessible::Name), DifferenceSummary(before));
  // Counts run relative to the start: Redial 1 goes from Y to N for one more, Silent and Prio make
  // it three, and a second click on Redial 1 returns it to Y, which leaves two.
  Click("CmdRedButtNewRedial1");
  EXPECT_EQ(face->text(QAccessible::Name), DifferenceSummary(before + 1));
  Click("CmdBedButtNewSilent");
  Click("CmdRF1ButtNewPrio");
  EXPECT_EQ(face->text(QAccessible::Name), DifferenceSummary(before + 3));
  Click("CmdRedButtNewRedial1");
  EXPECT_EQ(face->text(QAccessible::Name), DifferenceSummary(before + 2));
  EXPECT_EQ(DifferenceSummary(3), "3 fields of the Green Area differ from the unit.");
  // Clearing the Yellow Area asks a question first, so the yes is queued before the click. With
  // nothing read any more there is nothing to compare, and the line falls empty.
  answers = {true};
  Click("CommClearYellowArea");
  EXPECT_EQ(face->text(QAccessible::Name), "");
  EXPECT_EQ(face->text(QAccessible::Description), "Differences from the unit");
}

// Follows the pictures through their accessible children on the band. Moves and visibility are
// provoked by the indicator flags and the tick, then the interface's rectangle and state are
// compared with the pictures themselves.
TEST_F(AccessibilityTest, TheIndicatorsAreNamedImagesThatMoveAndHideAsTheyAreDrawn) {
  // The window is shown at a fixed size first, since screen rectangles and visibility are asked
  // for below.
  Window().resize(1400, 1000);
  Window().show();
  QWidget* band = Find("IndicatorBand");
  QAccessibleInterface* bandFace = QAccessible::queryAccessibleInterface(band);
  ASSERT_NE(bandFace, nullptr);
  EXPECT_EQ(bandFace->text(QAccessible::Name), "Activity indicators");
  // Keyed by name, so two pictures sharing a name would fall into one entry and the count would
  // come out below 20.
  std::map<QString, QAccessibleInterface*> children;
  for (int i = 0; i < bandFace->childCount(); ++i) {
    QAccessibleInterface* child = bandFace->child(i);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->role(), QAccessible::Graphic) << child->text(QAccessible::Name).toStdString();
    EXPECT_EQ(child->parent()->object(), band);
    children[child->text(QAccessible::Name)] = child;
  }
  EXPECT_EQ(children.size(), 20u) << "two hands, two markers, sixteen squares";
  for (const char* name : {"Yellow Area hand", "Green Area hand", "Yellow Area marker",
                           "Green Area marker", "Read progress square 1", "Read progress square 8",
                           "Store progress square 1", "Store progress square 8"})
    ASSERT_TRUE(children.count(name)) << name;

  // The waiting yellow hand: its rectangle on the screen swings with it.
  QAccessibleInterface* hand = children["Yellow Area hand"];
  const QRect home = hand->rect();
  // While this flag is set, a tick moves the waiting hand one step out and the next tick brings it
  // home.
  Window().Indicators().UploadBusy = true;
  Window().Tick();
  const QRect swung = hand->rect();
  // A step is 120 twips, converted to pixels at the band's resolution and zoom: at 96 dots per
  // inch and zoom 1 that is 120 / 1440 * 96 = 8 pixels. The comparison allows one pixel because
  // screen positions are whole numbers.
  const double step = 120.0 / kTwipsPerInch * band->logicalDpiX() * ZoomOf(*band);
  EXPECT_NEAR(swung.x() - home.x(), step, 1.0);
  EXPECT_EQ(swung.size(), home.size());
  EXPECT_EQ(swung.y(), home.y());
  Window().Tick();
  EXPECT_EQ(hand->rect(), home);
  auto* yellowHand = Find<HandPicture>("ImgYellowHand");
  // The hand's rectangle is given within its own widget, so it has to be mapped to the screen
  // before it can match the interface's.
  EXPECT_EQ(home.topLeft(), yellowHand->mapToGlobal(yellowHand->HandRect().topLeft()));

  // The running square: each one visible exactly while it is drawn.
  Window().Indicators().UploadStreaming = true;
  // Ten ticks take the runner past the last of the eight squares and round again, so the wrap is
  // covered too.
  for (int tick = 0; tick < 10; ++tick) {
    Window().Tick();
    for (int i = 0; i < kDotCount; ++i) {
      // Spoken numbers start at 1 and the dots' indexes at 0, hence the added one.
      QAccessibleInterface* square = children[QStringLiteral("Read progress square %1").arg(i + 1)];
      const bool drawn = !Dot("PictureReadDevice", i)->isHidden();
      EXPECT_EQ(square->state().invisible, !drawn) << "tick " << tick << " square " << i;
      // A square that is not drawn has no place on the screen either: its rectangle must be empty,
      // not the spot where it was last seen.
      EXPECT_EQ(square->rect().isEmpty(), !drawn);
    }
  }
  // By now only the runner is drawn.
  for (int i = 0; i < kDotCount; ++i)
    EXPECT_EQ(children[QStringLiteral("Read progress square %1").arg(i + 1)]->state().invisible,
              i != Window().Indicators().ReadDotIndex);

  // A hand that a command hides is not visible, and comes back with it.
  QAccessibleInterface* greenHand = children["Green Area hand"];
  EXPECT_FALSE(greenHand->state().invisible);
  Window().SetIndicatorVisible(IndicatorElement::GreenHand, false);
  EXPECT_TRUE(greenHand->state().invisible);
  Window().SetIndicatorVisible(IndicatorElement::GreenHand, true);
  EXPECT_FALSE(greenHand->state().invisible);
}

// The in-memory line to the simulated unit; every time the command touches
// it, someone listens to the window.
class ListenedLink : public SerialLink {
 public:
  // The inner link is kept by reference and must outlive this one. Listening is tied to sending
  // and to asking for the received count; the other calls are passed on silently.
  ListenedLink(MemoryLink& inner, std::function<void()> listen)
      : inner_(inner), listen_(std::move(listen)) {}
  OpenResult Open(int port) override { return inner_.Open(port); }
  void Close() override { inner_.Close(); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  void Send(std::string_view bytes) override {
    // Listens before the bytes go out, so what is heard is the text the command set ahead of
    // sending.
    listen_();
    inner_.Send(bytes);
  }
  int ReceivedCount() override {
    // A command that waits for an answer asks for this count, so the text shown during the wait is
    // heard here.
    listen_();
    return inner_.ReceivedCount();
  }
  void DiscardInput() override { inner_.DiscardInput(); }
  std::string TakeInput() override { return inner_.TakeInput(); }

 private:
  MemoryLink& inner_;
  std::function<void()> listen_;
};

// A READ of the simulated unit on simulated time, its status line asked for
// its name whenever the command talks to the line, as a screen reader would.
TEST_F(AccessibilityTest, TheStatusLineIsHeardByEveryTextOfARead) {
  WritePortFileBytes("1\r\n");
  SimHost simHost;
  sim::DeviceModel unit(sim::DeviceOptions{});
  MemoryLink memory(simHost, unit);
  // The link has to exist before the window, and the label exists only with the window, so both
  // pointers start null and are filled in later. The listener dereferences them, so nothing may
  // send or ask for the count before they are set.
  QLabel* status = nullptr;
  QAccessibleInterface* face = nullptr;
  std::vector<std::string> heard;
  ListenedLink link(memory, [&] {
    const std::string name = face->text(QAccessible::Name).toStdString();
    EXPECT_EQ(name, status->text().toStdString());
    EXPECT_EQ(face->text(QAccessible::Description), "Status");
    // The listener runs many times under one text; repeats in a row are stored once, so the list
    // holds the changes of text.
    if (heard.empty() || heard.back() != name) heard.push_back(name);
  });
  DeviceState state;
  bool ended = false;
  // Built by hand instead of taken from Window(), because this window needs the listened link and
  // the simulated host. Any message is a failure here, but it is answered yes so that the command
  // can finish.
  MainWindow window({simHost, link, state, folder,
                     [] {
                       return CalendarDate{2019, 3, 4};
                     },
                     [&] { ended = true; },
                     [&](const MessageText& m) {
                       ADD_FAILURE() << "message " << m.prompt;
                       return true;
                     },
                     &ports});
  // Connects the buttons to their commands, which are given the listening link and not the memory
  // link beneath it; the click further down depends on this.
  WireCommands(window, link, simHost, state, folder);
  status = window.findChild<QLabel*>("LabelStatus");
  face = QAccessible::queryAccessibleInterface(status);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->text(QAccessible::Name), "");
  EXPECT_EQ(face->text(QAccessible::Description), "Status");

  window.findChild<QPushButton*>("CmdReadDevice")->click();

  // The click runs the whole READ before it returns, so its outcome can be checked at once. An
  // unfinished READ stops the test here instead of giving a string of missing texts below.
  ASSERT_EQ(window.DeviceSoftVersion(), "Version 24.2") << "the READ went to its end";
  EXPECT_FALSE(ended);
  std::vector<std::string> expected{"Trying to Connect (Device Soft Version Read-Button) !",
                                    "Uploading Device Soft Version  (Read-Button)..",
                                    "Trying to Connect! ", "Uploading Data.."};
  for (int record = 1; record <= 24; ++record)
    expected.push_back("Uploading Parameter Nr = " + std::to_string(record));
  // Heard in this order, each of them; texts that the line never waited
  // under may be missed, as a listener may miss them.
  auto next = heard.begin();
  for (const auto& text : expected) {
    // The search goes on from the last match, so other texts in between are skipped but a text
    // heard too early does not count. Neighbouring expectations differ, so starting on the match
    // itself cannot count one entry twice.
    next = std::find(next, heard.end(), text);
    EXPECT_NE(next, heard.end()) << "not heard in order: \"" << text << '"';
    if (next == heard.end()) break;
  }
  // The description must not stand in for the name, not even while the line is empty.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "Status"), 0);
  EXPECT_EQ(face->text(QAccessible::Name), "") << "the READ empties it at its end";
}

}  // namespace
}  // namespace dialset::test
