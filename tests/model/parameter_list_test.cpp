/*
 * Checks how a UnitConfiguration turns into the fixed-width text cells of a ParameterList and
 * back. The packing tests start from a Green Area, change a few members, call PackParameterList
 * and compare whole cells or slices of them. The way back goes through UnpackToYellowArea, and its
 * result is compared member by member. Cells are counted from 1; cells 1 to 24 take 24 characters
 * each, and a missing value is filled with blanks so that later places do not move. The unpack
 * tests write cells by hand, some too short or with odd characters, to fix what the reader makes
 * of them.
 */
#include "model/parameter_list.h"

#include <gtest/gtest.h>

#include "model/defaults.h"
#include "model/field_table.h"
#include "model/parameter_layout.h"

namespace dialset {
namespace {

using S = CallSource;

std::string Blanks(size_t n) {
  return std::string(n, ' ');
}

// A Green Area with a value in every member, every field at its full width
// where the kind allows it.
UnitConfiguration FullGreenArea() {
  UnitConfiguration c = GreenAreaDefaults({2007, 5, 17});
  // The loop below indexes this array by source, so it needs at least kFullSourceCount entries.
  // The empty one covers a source without a light, which the round trip expects back as one blank.
  const char* lights[] = {"W", "R", "G", "B", "", "G", "W"};
  for (int i = 0; i < kFullSourceCount; ++i) {
    auto& s = c.Sources[i];
    // 23 digits and one index digit make 24 characters, a whole cell with no padding. This holds
    // only while the index has one digit.
    s.PhNr1 = "12345678901234567890123" + std::to_string(i);
    s.PhNr2 = "*#ABCDabcdF," + std::to_string(i);
    // The remainder by 3 gives index 0 ".5", index 1 "7" and index 2 "42". The one-character "7"
    // shows that a minute delay comes back without its padding blank.
    s.Delay = i % 3 == 0 ? ".5" : (i % 3 == 1 ? "7" : "42");
    // Redial1 and Redial2 get opposite values in each row, so packing them in the wrong order
    // would show up in the round trip.
    s.Redial1 = i % 2 ? "Y" : "N";
    s.Redial2 = i % 2 ? "N" : "Y";
    s.Silent = i % 2 ? "N" : "Y";
    s.Light = lights[i];
    // Runs through 1 to 6 and starts again: index 5 gets "6", index 6 gets "1".
    s.Prio = std::to_string(i % 6 + 1);
  }
  c.StaffINPhNr = "100";
  c.StaffOUTPhNr = "200";
  c.StaffInOutDelay = "99";
  c.StaffInOutSilent = "Y";
  c.StaffINLight = "R";
  c.MaintenancePhNr = "300";
  c.MaintenanceDelay = "3";
  c.CancelPhNr = "400";
  c.CancelDelay = ".9";
  c.CancelByPhone = "Y";
  c.CancelAtSource = "N";
  c.FlashDelay = "9999";
  c.PauseDelay = "1.5";
  c.PreFlashDelay = "0";
  c.FacilityName = "St.Mary's,East-Wing_0123";
  c.RoomNr = "1234567890";
  c.SerialNr = "SN-00000000012";
  // These three indexes replace the date given to GreenAreaDefaults above. The round trip reads
  // them back as 2020, DEC and 31.
  c.YearIndex = 18;
  c.MonthIndex = 12;
  c.DateIndex = 31;
  return c;
}

TEST(PackTest, Cell20HoldsTheDelaysInFlashPausePreFlashOrderAndTheDate) {
  UnitConfiguration g = GreenAreaDefaults({2007, 5, 17});
  g.FlashDelay = "500";
  g.PauseDelay = "1000";
  g.PreFlashDelay = "50";
  ParameterList list;
  PackParameterList(g, list);
  // Each delay takes four places and each date index two: "500 ", "1000", "50  ", then "5 ", "5 ",
  // "17" and six blanks, 24 in all. The year is an index, and 2007 has index 5.
  EXPECT_EQ(list[20], "500 100050  5 5 17      ");
}

TEST(PackTest, TheYearAlwaysStandsAtPosition13) {
  // Lengths 0 to 4 cover every amount of padding a four-place delay can need. Without the padding,
  // a shorter delay would pull the date to the left.
  for (const char* delay : {"", "1", "12", "123", "1234"}) {
    UnitConfiguration g = GreenAreaDefaults({2019, 1, 2});
    g.FlashDelay = g.PauseDelay = g.PreFlashDelay = delay;
    ParameterList list;
    PackParameterList(g, list);
    // substr counts from 0, so 12 is position 13. Year 2019 packs as "17", January as "1 " and the
    // second day as "2 ".
    EXPECT_EQ(list[20].substr(12), "171 2       ") << '"' << delay << '"';
  }
}

TEST(PackTest, NoDateChosenPacksThreeZeroes) {
  // Index 1 means 2003, so 1999 comes before the list and its year index is 0. The month and date
  // indexes are set to 0 by hand below.
  UnitConfiguration g = GreenAreaDefaults({1999, 0, 0});
  g.MonthIndex = 0;
  g.DateIndex = 0;
  ParameterList list;
  PackParameterList(g, list);
  EXPECT_EQ(list[20].substr(12, 6), "0 0 0 ");
  const UnitConfiguration y = UnpackToYellowArea(list);
  EXPECT_EQ(y.YearText, "Year");
  EXPECT_EQ(y.MonthText, "Month");
  EXPECT_EQ(y.DateText, "Date");
}

TEST(PackTest, Cell24HoldsRoomThenSerial) {
  UnitConfiguration g = GreenAreaDefaults({2007, 5, 17});
  g.RoomNr = "123";
  g.SerialNr = "AB12";
  ParameterList list;
  PackParameterList(g, list);
  // The room takes 10 places and the serial number 14. With "123" and "AB12" that leaves 7 and 10
  // blanks.
  EXPECT_EQ(list[24], "123" + Blanks(7) + "AB12" + Blanks(10));
  const UnitConfiguration y = UnpackToYellowArea(list);
  EXPECT_EQ(y.RoomNr, "123");
  EXPECT_EQ(y.SerialNr, "AB12");
}

TEST(PackTest, AnEmptyGreenAreaPacksBlanksThatKeepEveryPosition) {
  UnitConfiguration empty;  // every text and caption empty, date indexes 0
  ParameterList list;
  PackParameterList(empty, list);
  for (int cell = 1; cell <= 18; ++cell) EXPECT_EQ(list[cell], Blanks(24)) << cell;
  EXPECT_EQ(list[19], Blanks(24));
  // The three delays leave 12 blanks, but a date index of 0 is still written as a digit, so this
  // cell is not all blank. Its last six places hold no value.
  EXPECT_EQ(list[20], Blanks(12) + "0 0 0 " + Blanks(6));
  EXPECT_EQ(list[21], Blanks(24));
  EXPECT_EQ(list[22], Blanks(24));
  EXPECT_EQ(list[23], Blanks(24));
  EXPECT_EQ(list[24], Blanks(24));
}

TEST(PackTest, ChoicesAndMinuteDelaysStandInTheirPlaces) {
  UnitConfiguration g = GreenAreaDefaults({2007, 5, 17});
  g.Source(S::CallButt).Redial1 = "";  // an empty caption still takes its place
  g.Source(S::BedButt).Light = "G";
  g.Source(S::CallButt).Delay = "5";
  g.Source(S::BedButt).Delay = "";
  g.Source(S::WiredPullCord).Delay = "12";
  g.CancelAtSource = "Y";
  ParameterList list;
  PackParameterList(g, list);
  // The first place is CallButt's Redial1, blank because its caption is empty. The thirteen Y
  // after it stay where they would stand behind a filled one.
  EXPECT_EQ(list[19], " YYYYYYYYYYYYY" + Blanks(10));
  // In the light places CallButt comes first and is blank, so BedButt's G stands second, at
  // position 10 of the cell.
  EXPECT_EQ(list[21], "NNNNNNNN G      6666666 ");
  // Minute delays take two places each: "5 ", two blanks for BedButt, "12", then seven times ".1".
  // That fills 20 places, and the two choices follow at 21 and 22.
  EXPECT_EQ(list[22], "5   12.1.1.1.1.1.1.1YN  ");
}

// A caption of two characters (a palette file can hold one) takes only its
// first character: every record stays 24 characters and every later place
// stays where it belongs.
TEST(PackTest, ATwoCharacterCaptionTakesOnePlaceAndShiftsNothing) {
  for (const auto& slot : RecordLayout()) {
    if (slot.width != 1) continue;
    const Field& field = FieldOf(slot.field);
    SCOPED_TRACE(field.greenControl);
    UnitConfiguration oneCharacter = FullGreenArea();
    // "N" goes into every one-place slot, whatever captions the field normally has. That does no
    // harm, because the two packings are compared only with each other.
    TextOf(oneCharacter, slot.field) = "N";
    UnitConfiguration twoCharacters = oneCharacter;
    TextOf(twoCharacters, slot.field) = "NN";

    ParameterList expected;
    ParameterList packed;
    PackParameterList(oneCharacter, expected);
    PackParameterList(twoCharacters, packed);
    for (int cell = 1; cell <= kRecordCount; ++cell) {
      EXPECT_EQ(packed[cell].size(), size_t(kRecordLength)) << cell;
      EXPECT_EQ(packed[cell], expected[cell]) << cell;
    }
  }
}

TEST(PackTest, PhoneNumbersFillWholeCells) {
  UnitConfiguration g = GreenAreaDefaults({2007, 5, 17});
  g.Source(S::CallButt).PhNr1 = "1234";
  g.CancelPhNr = "9";
  g.MaintenancePhNr = "55";
  ParameterList list;
  PackParameterList(g, list);
  EXPECT_EQ(list[1], "1234" + Blanks(20));
  // Cell 2 belongs to CallButt's PhNr2, which is empty here. Read back, it gives an empty text and
  // not 24 blanks.
  EXPECT_EQ(list[2], Blanks(24));
  EXPECT_EQ(list[17], "55" + Blanks(22));
  EXPECT_EQ(list[18], "9" + Blanks(23));
  const UnitConfiguration y = UnpackToYellowArea(list);
  EXPECT_EQ(y.Source(S::CallButt).PhNr1, "1234");
  EXPECT_EQ(y.Source(S::CallButt).PhNr2, "");
}

TEST(PackTest, RebuildsCellsOneTo24AndLeavesTheVersionCell) {
  ParameterList list;
  // Longer than 24 characters on purpose: if packing wrote over the start of the cell or added to
  // it, the rest of this text would remain.
  list[5] = "old content that is longer than a record";
  // Cell 60 lies outside the packed range and has to keep its text.
  list[60] = "Version 24.2";
  PackParameterList(GreenAreaDefaults({2007, 5, 17}), list);
  EXPECT_EQ(list[5], Blanks(24));
  EXPECT_EQ(list[60], "Version 24.2");
  for (int cell = 1; cell <= 24; ++cell) EXPECT_EQ(list[cell].size(), 24u) << cell;
}

TEST(RoundTripTest, AFullConfigurationComesBackAsTheYellowAreaShowsIt) {
  const UnitConfiguration g = FullGreenArea();
  ParameterList list;
  PackParameterList(g, list);
  for (int cell = 1; cell <= 24; ++cell) EXPECT_EQ(list[cell].size(), 24u) << cell;
  const UnitConfiguration y = UnpackToYellowArea(list);

  for (const Field& f : Fields()) {
    const std::string& yellow = TextOf(y, f.id);
    // The Yellow Area shows the date as texts and not as indexes, so the date is compared after
    // the loop.
    if (f.kind == FieldKind::DateIndex) continue;
    if (f.kind == FieldKind::Light && TextOf(g, f.id).empty()) {
      EXPECT_EQ(yellow, " ") << f.yellowControl;  // the device's "no light"
      continue;
    }
    if (f.kind == FieldKind::AtSource) {
      EXPECT_EQ(yellow, "N");
      continue;
    }
    if (f.kind == FieldKind::MsDelay) {
      // A millisecond delay keeps its padding on the way back, unlike the other texts: "1.5"
      // returns as "1.5 " and "0" as "0" with three blanks.
      EXPECT_EQ(yellow, CutToWidth(TextOf(g, f.id) + "    ", 4)) << f.yellowControl;
      continue;
    }
    EXPECT_EQ(yellow, TextOf(g, f.id)) << f.yellowControl;
  }
  EXPECT_EQ(y.YearText, "2020");
  EXPECT_EQ(y.MonthText, "DEC");
  EXPECT_EQ(y.DateText, "31");
  // The colours follow the letters set in FullGreenArea: W for CallButt, none for
  // WirelessPullCord, G for CodeBlue and R for the staff light. A source without a light still
  // gets a colour.
  EXPECT_EQ(y.Source(S::CallButt).LightColour, 16777215);
  EXPECT_EQ(y.Source(S::WirelessPullCord).LightColour, 12648447);
  EXPECT_EQ(y.Source(S::CodeBlue).LightColour, 49152);
  EXPECT_EQ(y.StaffINLightColour, 8421631);
}

TEST(UnpackTest, ShortCellsYieldEmptyPlaces) {
  ParameterList list;
  list[1] = "12";
  list[19] = "YN";
  list[20] = "600 ";
  list[24] = "12345";
  const UnitConfiguration y = UnpackToYellowArea(list);
  EXPECT_EQ(y.Source(S::CallButt).PhNr1, "12");
  EXPECT_EQ(y.Source(S::CallButt).Redial1, "Y");
  EXPECT_EQ(y.Source(S::CallButt).Redial2, "N");
  // CallButt's pair uses up both characters of cell 19, so the next place lies past the end of the
  // text and reads as empty.
  EXPECT_EQ(y.Source(S::BedButt).Redial1, "");
  EXPECT_EQ(y.FlashDelay, "600 ");
  EXPECT_EQ(y.PauseDelay, "");
  EXPECT_EQ(y.YearText, "Year");  // no characters spell no number
  EXPECT_EQ(y.RoomNr, "12345");
  EXPECT_EQ(y.SerialNr, "");
  // Nothing was put into cell 21. A light with no character at all comes back empty, while a light
  // of one blank comes back as " ".
  EXPECT_EQ(y.Source(S::CallButt).Light, "");
}

// Code Blue has a colour of its own here because its row differs from the others when no light is
// set: 16761024 instead of 12648447. For W, R, G and B both colours are the same.
struct LightCase {
  char letter;
  const char* caption;
  int colour;
  int codeBlueColour;
};

class UnpackLightTest : public ::testing::TestWithParam<LightCase> {};

TEST_P(UnpackLightTest, EachLightTakesTheColourOfItsCaption) {
  ParameterList list;
  // The whole cell is filled with the letter, so each light place holds it and the test needs no
  // positions.
  list[21] = std::string(24, GetParam().letter);
  const UnitConfiguration y = UnpackToYellowArea(list);
  for (const Field& f : Fields()) {
    if (f.kind != FieldKind::Light) continue;
    EXPECT_EQ(TextOf(y, f.id), GetParam().caption) << f.yellowControl;
    EXPECT_EQ(LightColourOf(y, f.id), f.codeBlueRow ? GetParam().codeBlueColour : GetParam().colour)
        << f.yellowControl;
  }
}

// Letters count by exact case: 'g' is not 'G'. An unknown character gives an empty caption but the
// same colours as a blank.
INSTANTIATE_TEST_SUITE_P(Letters, UnpackLightTest,
                         ::testing::Values(LightCase{' ', " ", 12648447, 16761024},
                                           LightCase{'W', "W", 16777215, 16777215},
                                           LightCase{'R', "R", 8421631, 8421631},
                                           LightCase{'G', "G", 49152, 49152},
                                           LightCase{'B', "B", 16744576, 16744576},
                                           LightCase{'g', "", 12648447, 16761024},
                                           LightCase{'X', "", 12648447, 16761024},
                                           LightCase{'7', "", 12648447, 16761024}));

struct DateCase {
  const char* places;  // positions 13 to 18 of cell 20
  const char* year;
  const char* month;
  const char* date;
};

class UnpackDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(UnpackDateTest, DateBoxesShowNamesOrTheirCharacters) {
  ParameterList list;
  // 12 characters of delays, 6 of date and 6 blanks make up the full 24 of cell 20.
  list[20] = "600 500 200 " + std::string(GetParam().places) + "      ";
  const UnitConfiguration y = UnpackToYellowArea(list);
  EXPECT_EQ(y.YearText, GetParam().year);
  EXPECT_EQ(y.MonthText, GetParam().month);
  EXPECT_EQ(y.DateText, GetParam().date);
}

// "187 31" splits into 18, 7 and 31 and shows 2020, JULY and 31. An index past its list, such as
// 19, 13 or 32, shows its own characters, while "xx" or blanks fall back to the caption. A date in
// range also shows its characters, so its blank stays: "7 " and " 1".
INSTANTIATE_TEST_SUITE_P(Values, UnpackDateTest,
                         ::testing::Values(DateCase{"5 5 17", "2007", "MAY", "17"},
                                           DateCase{"0 0 0 ", "Year", "Month", "Date"},
                                           DateCase{"1 6 7 ", "2003", "JUNE", "7 "},
                                           DateCase{"187 31", "2020", "JULY", "31"},
                                           DateCase{"191332", "19", "13", "32"},
                                           DateCase{"99xx  ", "99", "Month", "Date"},
                                           DateCase{" 1 1 1", "2003", "JAN", " 1"}));

// RemoveSpaces drops the first blank and everything after it, so a leading blank empties the text.
// A tab does not count as a blank.
TEST(RemoveSpacesTest, CutsAtTheFirstBlankOnly) {
  struct Case {
    std::string in, out;
  } cases[] = {{"12345", "12345"}, {" 123", ""},     {"12 34", "12"},
               {"", ""},           {"1\t2", "1\t2"}, {"AB  ", "AB"}};
  for (auto& c : cases) {
    std::string v = c.in;
    RemoveSpaces(v);
    EXPECT_EQ(v, c.out) << '"' << c.in << '"';
  }
}

TEST(UnpackTest, ABlankThatReachedAValueCutsIt) {
  UnitConfiguration g = GreenAreaDefaults({2007, 5, 17});
  g.Source(S::StaffAsist).PhNr1 = "12 34";
  g.FacilityName = "North Wing";
  ParameterList list;
  PackParameterList(g, list);
  // Packing keeps the whole text; the cut happens in unpacking, where an inner blank looks the
  // same as the padding.
  EXPECT_EQ(list[13], "12 34" + Blanks(19));
  const UnitConfiguration y = UnpackToYellowArea(list);
  EXPECT_EQ(y.Source(S::StaffAsist).PhNr1, "12");
  EXPECT_EQ(y.FacilityName, "North");
}

}  // namespace
}  // namespace dialset
