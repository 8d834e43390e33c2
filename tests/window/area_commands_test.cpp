/*
 * Checks the two functions behind the area commands on plain configurations, with no window, port
 * or question involved. The paste is given the yellow values and the present Green Area and
 * returns a new Green Area, in which lights are recoloured by letter and the date and cancel at
 * source stay green. The clearing returns an empty Yellow Area that keeps one hidden value.
 */
#include "window/area_commands.h"

#include <gtest/gtest.h>

#include "model/colours.h"
#include "model/defaults.h"
#include "model/field_table.h"

namespace dialset {
namespace {

const FieldId kCallLight = SourceField(CallSource::CallButt, SourceMember::Light);
const FieldId kCodeBlueLight = SourceField(CallSource::CodeBlue, SourceMember::Light);
const FieldId kStaffInLight = UnitField(UnitMember::StaffINLight);

struct PasteLightCase {
  FieldId light;
  const char* yellowCaption;
  const char* greenCaption;
  int greenColour;
};

// The yellow letter alone decides the result: W, G and B bring their own colour, anything else
// becomes an empty caption with the off colour of the row. Letters are matched by case, so "g"
// gives no light although "G" does.
TEST(PastedGreenArea, LightsTakeTheColourOfTheirLetterOrBecomeNoLight) {
  const int greenOff = colour::GreenCell;
  for (const auto& c : {
           PasteLightCase{kCallLight, "G", "G", colour::Green},
           PasteLightCase{kCallLight, "W", "W", colour::White},
           PasteLightCase{kCallLight, " ", "", greenOff},  // the device's blank
           PasteLightCase{kCallLight, "g", "", greenOff},
           PasteLightCase{kCallLight, "", "", greenOff},
           PasteLightCase{kCodeBlueLight, " ", "", colour::CodeBlueRow},
           PasteLightCase{kCodeBlueLight, "B", "B", colour::LightBlue},
           PasteLightCase{kStaffInLight, "Q", "", greenOff},
       }) {
    UnitConfiguration yellow = EmptyYellowArea();
    TextOf(yellow, c.light) = c.yellowCaption;
    LightColourOf(yellow, c.light) = Rgb(1, 2, 3);  // never copied
    const UnitConfiguration pasted = PastedGreenArea(yellow, GreenAreaDefaults({2010, 3, 4}));
    EXPECT_EQ(TextOf(pasted, c.light), c.greenCaption) << "'" << c.yellowCaption << "'";
    EXPECT_EQ(LightColourOf(pasted, c.light), c.greenColour) << "'" << c.yellowCaption << "'";
  }
}

TEST(PastedGreenArea, CopiesEveryValueButTheDateAndCancelAtSource) {
  UnitConfiguration yellow = EmptyYellowArea();
  // Gives each text field a value made from its own id, so a copy into the wrong field cannot
  // pass. Lights and dates are left out because they follow other rules.
  for (const auto& f : Fields())
    if (f.kind != FieldKind::Light && f.kind != FieldKind::DateIndex)
      TextOf(yellow, f.id) = "v" + std::to_string(static_cast<int>(f.id));
  yellow.YearText = "2011";
  yellow.MonthText = "MAR";
  yellow.DateText = "9";
  const UnitConfiguration green = GreenAreaDefaults({2015, 6, 30});

  const UnitConfiguration pasted = PastedGreenArea(yellow, green);

  for (const auto& f : Fields()) {
    if (f.kind == FieldKind::Light || f.kind == FieldKind::DateIndex) continue;
    // Cancel at source is the exception in the loop: the green value has to survive although
    // yellow holds another.
    const std::string expected =
        f.kind == FieldKind::AtSource ? green.CancelAtSource : TextOf(yellow, f.id);
    EXPECT_EQ(TextOf(pasted, f.id), expected) << f.memberName;
  }
  EXPECT_EQ(pasted.MaintenancePhNr, yellow.MaintenancePhNr);
  // The date is still that of the green defaults, 30 June 2015, as list indexes 13, 6 and 30;
  // yellow's 2011, MAR and 9 leave no trace, not even as text.
  EXPECT_EQ(pasted.YearIndex, 13);
  EXPECT_EQ(pasted.MonthIndex, 6);
  EXPECT_EQ(pasted.DateIndex, 30);
  EXPECT_EQ(pasted.YearText, "");
}

// Fills a phone number, a light with its colour and a date text, one of each sort, and expects all
// of them gone while the "Y" stays.
TEST(ClearedYellowArea, EmptiesAllButTheHiddenCancelAtSource) {
  UnitConfiguration yellow = EmptyYellowArea();
  yellow.Source(CallSource::Pendant).PhNr1 = "123";
  yellow.Source(CallSource::CodeBlue).Light = "G";
  yellow.Source(CallSource::CodeBlue).LightColour = colour::Green;
  yellow.YearText = "2011";
  yellow.CancelAtSource = "Y";

  UnitConfiguration expected = EmptyYellowArea();
  expected.CancelAtSource = "Y";
  EXPECT_EQ(ClearedYellowArea(yellow), expected);
}

}  // namespace
}  // namespace dialset
