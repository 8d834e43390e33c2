/*
 * Checks rows of the field table against written-out samples, together with the functions around
 * it: lookup by control name, key filters by kind, access to a configuration's members by id,
 * cutting at the widths, the areas' start values and the light colours. The expected values are
 * literals, so a changed row fails here even when the table still agrees with itself. The tests
 * share no state; each can be changed alone.
 */
#include "model/field_table.h"

#include <gtest/gtest.h>

#include <set>

#include "model/defaults.h"
#include "model/lights.h"

namespace dialset {
namespace {

TEST(FieldTableTest, HasOneRowPerMemberWithUniqueControlNames) {
  ASSERT_EQ(Fields().size(), static_cast<size_t>(kFieldCount));
  // One set takes the names of both areas, so a Green control may not share its name with a Yellow
  // one either.
  std::set<std::string> names;
  for (size_t i = 0; i < Fields().size(); ++i) {
    const Field& f = Fields()[i];
    // The id is also the row's index, so a new row must stand at the same place as its enumerator.
    EXPECT_EQ(static_cast<int>(f.id), static_cast<int>(i));
    EXPECT_TRUE(names.insert(f.greenControl).second) << f.greenControl;
    EXPECT_TRUE(names.insert(f.yellowControl).second) << f.yellowControl;
  }
}

struct NameCase {
  FieldId id;
  const char* green;
  const char* yellow;
  FieldKind kind;
  // 0 on the date rows, whose Green control holds an index and no typed text.
  int width;
  // 0 stands for no limit: StaffAsist's delay has 2 in Green and 0 in Yellow, where "12345" is
  // kept whole.
  int yellowWidth;
};

class FieldNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FieldNameTest, RowCarriesTheControlNamesAndWidths) {
  const auto& c = GetParam();
  const Field& f = FieldOf(c.id);
  EXPECT_EQ(f.greenControl, c.green);
  EXPECT_EQ(f.yellowControl, c.yellow);
  EXPECT_EQ(f.kind, c.kind);
  EXPECT_EQ(f.width, c.width);
  EXPECT_EQ(f.yellowWidth, c.yellowWidth);
  // Pointers are compared, so both names must lead to the table's own row and not to an equal
  // copy.
  EXPECT_EQ(FindFieldByControl(c.green), &f);
  EXPECT_EQ(FindFieldByControl(c.yellow), &f);
}

using S = CallSource;
using M = SourceMember;
using U = UnitMember;
using K = FieldKind;
// Several samples have control names that can't be worked out from the member: WirelessPullCord
// goes by RF2, PreFlashDelay by Spare, and a few begin with a small "txt". Names must therefore be
// kept exactly as spelled.
INSTANTIATE_TEST_SUITE_P(
    Samples, FieldNameTest,
    ::testing::Values(
        NameCase{SourceField(S::CallButt, M::PhNr1), "TxtRedButtNewPhNr1", "TxtRedButtPhNr1",
                 K::PhoneNumber, 24, 24},
        NameCase{SourceField(S::BedButt, M::PhNr2), "TxtBedButtNewPhNr2", "TxtBedButtPhNr2",
                 K::PhoneNumber, 24, 24},
        NameCase{SourceField(S::CodeBlue, M::Light), "CmdCodeBlueButtNewLight",
                 "CmdCodeBlueButtLight", K::Light, 1, 1},
        NameCase{SourceField(S::Pendant, M::Redial2), "CmdRF1ButtNewRedial2", "CmdRF1ButtRedial2",
                 K::YesNo, 1, 1},
        NameCase{SourceField(S::WirelessPullCord, M::Prio), "CmdRF2ButtNewPrio", "CmdRF2ButtPrio",
                 K::Priority, 1, 1},
        NameCase{SourceField(S::StaffAsist, M::Delay), "TxtStaffAsistButtNewDelay",
                 "TxtStaffAsistButtDelay", K::MinuteDelay, 2, 0},
        NameCase{SourceField(S::WiredPullCord, M::Silent), "CmdWiredButtNewSilent",
                 "CmdWiredButtSilent", K::YesNo, 1, 1},
        NameCase{UnitField(U::StaffInOutDelay), "TxtStaffInOutButtNewDelay",
                 "TxtStaffInOutButtDelay", K::MinuteDelay, 2, 0},
        NameCase{UnitField(U::MaintenancePhNr), "TxtMaintenanceNewPhNr", "txtMaintenancePhNr",
                 K::PhoneNumber, 24, 24},
        NameCase{UnitField(U::CancelAtSource), "CmdNewCancelAtSource", "CmdCancelAtSource",
                 K::AtSource, 1, 1},
        NameCase{UnitField(U::PreFlashDelay), "txtSpareNewDelay", "TxtSpareDelay", K::MsDelay, 4,
                 4},
        NameCase{UnitField(U::SerialNr), "TxtNewSerialNr", "TxtSerialNr", K::SerialNumber, 14, 14},
        NameCase{UnitField(U::RoomNr), "TxtNewRoomNr", "TxtRoomNr", K::RoomNumber, 10, 10},
        NameCase{UnitField(U::YearIndex), "ComboNewYear", "TxtYear", K::DateIndex, 0, 4},
        NameCase{UnitField(U::MonthIndex), "ComboNewMonth", "TxtMonth", K::DateIndex, 0, 5}));

TEST(FieldTableTest, EveryTypedFieldOfAKindGetsItsKindsFilter) {
  // The staff assist and presence fields too: a blank typed there would be
  // packed and cut on reading back.
  EXPECT_EQ(FilterOf(FieldOf(SourceField(S::StaffAsist, M::PhNr1)).kind), KeyFilter::PhoneKeys);
  EXPECT_EQ(FilterOf(FieldOf(UnitField(U::StaffInOutDelay)).kind), KeyFilter::DelayKeys);
  EXPECT_EQ(FilterOf(K::MsDelay), KeyFilter::DelayKeys);
  EXPECT_EQ(FilterOf(K::RoomNumber), KeyFilter::DigitKeys);
  EXPECT_EQ(FilterOf(K::FacilityName), KeyFilter::NoBlankKeys);
  EXPECT_EQ(FilterOf(K::SerialNumber), KeyFilter::NoBlankKeys);
  EXPECT_EQ(FilterOf(K::Light), KeyFilter::None);
}

TEST(FieldTableTest, TextOfReachesTheNamedMember) {
  UnitConfiguration c;
  TextOf(c, SourceField(S::Pendant, M::PhNr2)) = "555";
  TextOf(c, UnitField(U::CancelDelay)) = "9";
  // A date field has two members behind one id: TextOf reaches MonthText, while DateIndexOf
  // reaches the number.
  TextOf(c, UnitField(U::MonthIndex)) = "MAY";
  LightColourOf(c, UnitField(U::StaffINLight)) = 42;
  DateIndexOf(c, UnitField(U::DateIndex)) = 17;
  EXPECT_EQ(c.Source(S::Pendant).PhNr2, "555");
  EXPECT_EQ(c.CancelDelay, "9");
  EXPECT_EQ(c.MonthText, "MAY");
  EXPECT_EQ(c.StaffINLightColour, 42);
  EXPECT_EQ(c.DateIndex, 17);
  // A field that is no light has no colour to refer to, so the call throws instead of handing out
  // some other member.
  EXPECT_THROW(LightColourOf(c, UnitField(U::RoomNr)), std::logic_error);
}

TEST(CutToWidthsTest, CutsOverlongTextsAtTheAreasWidths) {
  UnitConfiguration c;
  c.Source(S::CallButt).PhNr1 = std::string(30, '7');
  c.Source(S::StaffAsist).Delay = "12345";
  c.StaffInOutDelay = "12345";
  c.FlashDelay = "123456";
  c.SerialNr = "ABCDEFGHIJKLMNOPQ";
  c.MonthText = "SEPTEMBER";
  c.Source(S::BedButt).Redial1 = "YES";  // captions are shown as they come
  // Each area cuts a copy of its own, since CutToWidths works in place and the second area would
  // otherwise get texts that are already short.
  UnitConfiguration green = c;
  CutToWidths(green, Area::Green);
  EXPECT_EQ(green.Source(S::CallButt).PhNr1, std::string(24, '7'));
  EXPECT_EQ(green.Source(S::StaffAsist).Delay, "12");
  // The width is 4, so "123456" keeps its first four characters.
  EXPECT_EQ(green.FlashDelay, "1234");
  EXPECT_EQ(green.SerialNr, "ABCDEFGHIJKLMN");
  EXPECT_EQ(green.Source(S::BedButt).Redial1, "YES");
  UnitConfiguration yellow = c;
  CutToWidths(yellow, Area::Yellow);
  EXPECT_EQ(yellow.Source(S::StaffAsist).Delay, "12345");  // no limit in the Yellow Area
  EXPECT_EQ(yellow.StaffInOutDelay, "12345");
  // The month is cut at 5 in Yellow, whatever the length of its name.
  EXPECT_EQ(yellow.MonthText, "SEPTE");
}

TEST(DefaultsTest, GreenAreaStartsAtItsDefaultsDatedToday) {
  const UnitConfiguration g = GreenAreaDefaults({2007, 5, 17});
  // Every source starts with the same texts; only the light colours checked below differ between
  // rows.
  for (const auto& s : g.Sources) {
    EXPECT_EQ(s.PhNr1, "");
    EXPECT_EQ(s.Delay, ".1");
    EXPECT_EQ(s.Redial1, "Y");
    EXPECT_EQ(s.Redial2, "Y");
    EXPECT_EQ(s.Silent, "N");
    EXPECT_EQ(s.Light, "");
    EXPECT_EQ(s.Prio, "6");
  }
  // These are the colours LightColourFor gives for no letter: 12648384 in Green, 12648447 in
  // Yellow, and 16761024 for CodeBlue's row in both areas.
  EXPECT_EQ(g.Source(S::CallButt).LightColour, 12648384);
  EXPECT_EQ(g.Source(S::CodeBlue).LightColour, 16761024);
  EXPECT_EQ(g.StaffINLightColour, 12648384);
  EXPECT_EQ(g.FlashDelay, "600");
  EXPECT_EQ(g.PreFlashDelay, "200");
  EXPECT_EQ(g.PauseDelay, "500");
  EXPECT_EQ(g.CancelByPhone, "N");
  EXPECT_EQ(g.CancelAtSource, "N");
  EXPECT_EQ(g.StaffInOutSilent, "N");
  EXPECT_EQ(g.MaintenanceDelay, ".1");
  EXPECT_EQ(g.CancelDelay, ".1");
  EXPECT_EQ((DateIndexes{g.YearIndex, g.MonthIndex, g.DateIndex}), (DateIndexes{5, 5, 17}));
  // 2026 is past the end of the year list, so the year starts at its title, index 0.
  EXPECT_EQ(GreenAreaDefaults({2026, 12, 13}).YearIndex, 0);

  const UnitConfiguration y = EmptyYellowArea();
  EXPECT_EQ(y.Source(S::CallButt).Redial1, "");
  EXPECT_EQ(y.Source(S::CallButt).LightColour, 12648447);
  EXPECT_EQ(y.Source(S::CodeBlue).LightColour, 16761024);
  EXPECT_EQ(y.YearText, "");
}

TEST(LightsTest, ColoursFollowTheLetterAndTheRow) {
  EXPECT_EQ(LightColourFor("W", Area::Green, false), 16777215);
  EXPECT_EQ(LightColourFor("R", Area::Yellow, true), 8421631);
  EXPECT_EQ(LightColourFor("G", Area::Green, true), 49152);
  EXPECT_EQ(LightColourFor("B", Area::Green, false), 16744576);
  EXPECT_EQ(LightColourFor("", Area::Green, false), 12648384);
  EXPECT_EQ(LightColourFor("", Area::Yellow, false), 12648447);
  // A blank counts as no letter, and so does a letter in the wrong case: "g" below gets the same
  // colour as an empty text in Green.
  EXPECT_EQ(LightColourFor(" ", Area::Yellow, true), 16761024);
  EXPECT_EQ(LightColourFor("g", Area::Green, false), 12648384);
}

}  // namespace
}  // namespace dialset
