/*
 * Exercises the store of the Green and Yellow Area configurations: what each area keeps of the
 * values given to it, and which changes its listeners are told. The tests write through Write, the
 * one-field setters and SetGreenDate, then read back through Of. The table of change cases shares
 * one start state and records notices in a Told, so a case is one action and the exact list it
 * must cause. The last test writes and unsubscribes from inside a listener, which fixes the order
 * of nested notices.
 */
#include "model/area_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/colours.h"

namespace dialset {

// gtest finds it beside AreaChange.
void PrintTo(const AreaChange& c, std::ostream* os) {
  *os << (c.area == Area::Green ? "Green " : "Yellow ")
      << (c.field ? std::to_string(static_cast<int>(*c.field)) : std::string("area"))
      << (c.value ? " value" : "") << (c.colour ? " colour" : "");
}

namespace {

constexpr FieldId kCallPhone = SourceField(CallSource::CallButt, SourceMember::PhNr1);
constexpr FieldId kCallPrio = SourceField(CallSource::CallButt, SourceMember::Prio);
constexpr FieldId kCallLight = SourceField(CallSource::CallButt, SourceMember::Light);
constexpr FieldId kStaffLight = UnitField(UnitMember::StaffINLight);
constexpr FieldId kYear = UnitField(UnitMember::YearIndex);
constexpr FieldId kMonth = UnitField(UnitMember::MonthIndex);
constexpr FieldId kDate = UnitField(UnitMember::DateIndex);

// Every change told, in order.
struct Told {
  // The listener keeps this object's address and is not taken off again, so a Told must stay where
  // it was built, and the values must not change once it is gone. Changes made before it is built
  // are not recorded.
  explicit Told(AreaValues& values) {
    values.Subscribe([this](const AreaChange& c) { changes.push_back(c); });
  }
  std::vector<AreaChange> changes;
};

TEST(AreaValues, WritingCutsTypedTextsAtTheAreasWidthsAndKeepsCaptionsAndColoursAsGiven) {
  AreaValues values;
  UnitConfiguration config;
  // Thirty digits against a width of 24, so a cut must show.
  TextOf(config, kCallPhone) = std::string(30, '7');
  TextOf(config, kCallPrio) = "a long caption";
  TextOf(config, kCallLight) = "Q";
  // A colour no control could paint still is the light's value.
  LightColourOf(config, kCallLight) = 0x7F123456;
  LightColourOf(config, kStaffLight) = -1;
  config.RoomNr = "123456789012";
  // The same delay goes to two sources because the Yellow Area limits only one of them: CallButt's
  // is cut to "12", StaffAsist's stays whole.
  config.Source(CallSource::StaffAsist).Delay = "12345";
  config.Source(CallSource::CallButt).Delay = "12345";

  values.Write(Area::Green, config);
  const UnitConfiguration& green = values.Of(Area::Green);
  EXPECT_EQ(TextOf(green, kCallPhone), std::string(24, '7'));
  EXPECT_EQ(green.RoomNr, "1234567890");
  EXPECT_EQ(TextOf(green, kCallPrio), "a long caption");
  EXPECT_EQ(TextOf(green, kCallLight), "Q");
  EXPECT_EQ(LightColourOf(green, kCallLight), 0x7F123456);
  EXPECT_EQ(LightColourOf(green, kStaffLight), -1);

  values.Write(Area::Yellow, config);
  const UnitConfiguration& yellow = values.Of(Area::Yellow);
  EXPECT_EQ(yellow.Source(CallSource::StaffAsist).Delay, "12345");  // no limit
  EXPECT_EQ(yellow.Source(CallSource::CallButt).Delay, "12");
  EXPECT_EQ(LightColourOf(yellow, kCallLight), 0x7F123456);
  // The areas are apart: writing one leaves the other.
  EXPECT_EQ(TextOf(values.Of(Area::Green), kCallPhone), std::string(24, '7'));
}

TEST(AreaValues, EachAreaHoldsItsOwnShapeOfTheDate) {
  AreaValues values;
  // Set before the Write below, to show that Write leaves the Green date alone: config brings 1,
  // 2, 3 and Green still holds 5, 6, 7.
  values.SetGreenDate({5, 6, 7});
  UnitConfiguration config;
  config.YearIndex = 1;
  config.MonthIndex = 2;
  config.DateIndex = 3;
  config.YearText = "2012";
  config.MonthText = "JANUARY";
  config.DateText = "30";

  values.Write(Area::Green, config);
  const UnitConfiguration& green = values.Of(Area::Green);
  EXPECT_EQ((DateIndexes{green.YearIndex, green.MonthIndex, green.DateIndex}),
            (DateIndexes{5, 6, 7}));
  // Joined, the three texts are empty only if each one is.
  EXPECT_EQ(green.YearText + green.MonthText + green.DateText, "");

  values.Write(Area::Yellow, config);
  const UnitConfiguration& yellow = values.Of(Area::Yellow);
  EXPECT_EQ((DateIndexes{yellow.YearIndex, yellow.MonthIndex, yellow.DateIndex}),
            (DateIndexes{0, 0, 0}));
  EXPECT_EQ(yellow.YearText, "2012");
  // The Yellow month is five characters wide, so "JANUARY" loses its last two.
  EXPECT_EQ(yellow.MonthText, "JANUA");
  EXPECT_EQ(yellow.DateText, "30");

  // A Green date list has an index, never a text; the Yellow date has no list.
  values.SetText(Area::Green, kYear, "2012");
  EXPECT_EQ(values.Of(Area::Green).YearText, "");
  values.SetText(Area::Yellow, kYear, "2013");
  EXPECT_EQ(values.Of(Area::Yellow).YearText, "2013");
  // SetDateIndex takes no area, as only Green has date indexes; Yellow's stays 0.
  values.SetDateIndex(kMonth, 9);
  EXPECT_EQ(values.Of(Area::Green).MonthIndex, 9);
  EXPECT_EQ(values.Of(Area::Yellow).MonthIndex, 0);
}

struct ChangeCase {
  const char* what;
  // A plain function pointer, so the lambdas in the table cannot capture; they reach the field ids
  // because those are constants of the namespace.
  void (*act)(AreaValues&);
  // The exact changes in order. When empty, the test also demands that the Green Area is
  // unchanged.
  std::vector<AreaChange> told;
};

// gtest finds this by argument lookup and names a failing case by its words.
void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.what;
}

class AreaValuesTell : public ::testing::TestWithParam<ChangeCase> {};

// Each case starts from: Green CALL phone "1", CALL light "W" on white,
// the Green date 1/1/1.
TEST_P(AreaValuesTell, OnlyARealChangeIsToldWithWhatChanged) {
  AreaValues values;
  UnitConfiguration start;
  TextOf(start, kCallPhone) = "1";
  TextOf(start, kCallLight) = "W";
  LightColourOf(start, kCallLight) = colour::White;
  values.Write(Area::Green, start);
  values.SetGreenDate({1, 1, 1});
  // Held by value, so that it still shows the old state after the action. Told subscribes only
  // now, which keeps the changes that built the start state out of the record.
  const UnitConfiguration before = values.Of(Area::Green);
  Told told(values);
  GetParam().act(values);
  EXPECT_EQ(told.changes, GetParam().told);
  if (told.changes.empty()) {
    EXPECT_EQ(values.Of(Area::Green), before);
  }
}

// An AreaChange reads area, field, value changed, colour changed. A field of nullopt means the
// whole area: Write tells one such change with both flags set, even when the area is given what it
// already holds. A setter that doesn't fit its field, such as a colour for a phone number, does
// nothing and tells nothing.
const ChangeCase kChangeCases[] = {
    {"the same text", [](AreaValues& v) { v.SetText(Area::Green, kCallPhone, "1"); }, {}},
    {"a new text",
     [](AreaValues& v) { v.SetText(Area::Green, kCallPhone, "12"); },
     {{Area::Green, kCallPhone, true, false}}},
    {"a text of the other area",
     [](AreaValues& v) { v.SetText(Area::Yellow, kCallPhone, "1"); },
     {{Area::Yellow, kCallPhone, true, false}}},
    {"a Green date text", [](AreaValues& v) { v.SetText(Area::Green, kDate, "3"); }, {}},
    {"a light's new letter and colour",
     [](AreaValues& v) { v.SetLight(Area::Green, kCallLight, "R", colour::LightRed); },
     {{Area::Green, kCallLight, true, true}}},
    {"a light's new colour, same letter",
     [](AreaValues& v) { v.SetLight(Area::Green, kCallLight, "W", Rgb(224, 224, 224)); },
     {{Area::Green, kCallLight, false, true}}},
    {"a light's same letter and colour",
     [](AreaValues& v) { v.SetLight(Area::Green, kCallLight, "W", colour::White); },
     {}},
    {"a blink of a light",
     [](AreaValues& v) { v.SetLightColour(Area::Green, kCallLight, Rgb(224, 224, 224)); },
     {{Area::Green, kCallLight, false, true}}},
    {"a colour for a field that is no light",
     [](AreaValues& v) { v.SetLightColour(Area::Green, kCallPhone, 5); },
     {}},
    {"a letter and colour for a field that is no light",
     [](AreaValues& v) { v.SetLight(Area::Green, kCallPrio, "R", 5); },
     {}},
    {"the same date index", [](AreaValues& v) { v.SetDateIndex(kYear, 1); }, {}},
    {"a date index of a field that is no date",
     [](AreaValues& v) { v.SetDateIndex(kCallPhone, 4); },
     {}},
    {"a new Green date",
     [](AreaValues& v) {
       // The year stays 1, so only the month (1 to 2) and the date (1 to 3) are told, each as a
       // change of its own.
       v.SetGreenDate({1, 2, 3});
     },
     {{Area::Green, kMonth, true, false}, {Area::Green, kDate, true, false}}},
    {"an area written with what it holds",
     [](AreaValues& v) { v.Write(Area::Green, v.Of(Area::Green)); },
     {{Area::Green, std::nullopt, true, true}}},
};
INSTANTIATE_TEST_SUITE_P(Changes, AreaValuesTell, ::testing::ValuesIn(kChangeCases));

TEST(AreaValues, AListenerMayChangeValuesAndUnsubscribeWhileBeingTold) {
  AreaValues values;
  // The first listener answers a new phone number by copying it to the
  // Yellow Area, then stops listening after its second call.
  int calls = 0;
  // Captured by reference, because the id is known only when Subscribe returns; the listener reads
  // it later, when a change comes.
  int first = -1;
  // The first change makes calls 1, and the copy to Yellow calls this listener again, making it 2.
  // The inner call unsubscribes; back in the outer call the count is still 2, so Unsubscribe runs
  // a second time with the same id. The store must bear both that and the removal of a listener
  // that is still running. The test for Green ends the nesting, since the Yellow change causes no
  // further copy.
  first = values.Subscribe([&](const AreaChange& c) {
    ++calls;
    if (c.area == Area::Green && c.field == kCallPhone)
      values.SetText(Area::Yellow, kCallPhone, TextOf(values.Of(Area::Green), kCallPhone));
    if (calls == 2) values.Unsubscribe(first);
  });
  // Subscribed second, so it hears of the outer change only after the first listener has made the
  // nested one. That is why Yellow comes before Green below.
  Told told(values);

  values.SetText(Area::Green, kCallPhone, "42");
  EXPECT_EQ(TextOf(values.Of(Area::Yellow), kCallPhone), "42");
  // The nested change is told to every listener before the outer one ends.
  EXPECT_EQ(told.changes, (std::vector<AreaChange>{{Area::Yellow, kCallPhone, true, false},
                                                   {Area::Green, kCallPhone, true, false}}));
  EXPECT_EQ(calls, 2);

  // Nobody copies any more: Yellow keeps "42", and Told gains only the Green change, 2 + 1 = 3.
  values.SetText(Area::Green, kCallPhone, "43");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(TextOf(values.Of(Area::Yellow), kCallPhone), "42");
  EXPECT_EQ(told.changes.size(), 3u);
}

}  // namespace
}  // namespace dialset
