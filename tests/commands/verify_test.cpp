/*
 * Compares a Yellow Area, as read from a unit, with the Green Area through RunVerify and checks
 * the messages that result. The fixture starts from two areas that match, made by packing the
 * green values and unpacking them again, and a test then changes one or both sides. A difference
 * normally gives two messages, the name of the first differing field and then the failed verdict.
 * Separate tests cover the date, which is text on one side and list indexes on the other, the
 * order of the comparison table and the helper that looks at first characters.
 */
#include "commands/verify.h"

#include <gtest/gtest.h>

#include "model/defaults.h"
#include "model/parameter_list.h"
#include "support/recording_screen.h"

namespace dialset {
namespace {

using S = CallSource;
using M = SourceMember;
using U = UnitMember;

// The Yellow Area as a read of a device that holds exactly the Green Area.
UnitConfiguration ReadBack(const UnitConfiguration& green) {
  // Goes through the packing used for a store, so the yellow side has the form a real read would
  // give it rather than being a plain copy of the green one.
  ParameterList list;
  PackParameterList(green, list);
  return UnpackToYellowArea(list);
}

class VerifyTest : public ::testing::Test {
 protected:
  // The yellow side must be derived last. A green value set after ReadBack would already be a
  // difference before the test begins.
  VerifyTest() {
    screen_.green = GreenAreaDefaults({2007, 5, 17});
    screen_.green.Source(S::CallButt).PhNr1 = "1234";
    screen_.green.FacilityName = "Ward7";
    screen_.green.SerialNr = "SN1";
    screen_.green.RoomNr = "12";
    screen_.green.Source(S::CodeBlue).Light = "G";
    screen_.yellow = ReadBack(screen_.green);
  }

  // Returns the messages recorded so far, so a second call in one test would also return those of
  // the first.
  std::vector<std::string> Verify() {
    RunVerify(screen_.yellow, screen_.green, screen_);
    return screen_.Messages();
  }

  // The pair of messages for a named difference: the field first, then the verdict.
  static std::vector<std::string> Failed(const std::string& name) {
    return {"message:Verify|  FAILURE  in :    " + name, "message:Verify|  VERIFY FAILED !  "};
  }

  test::RecordingScreen screen_;
};

TEST_F(VerifyTest, ADeviceHoldingTheGreenAreaVerifies) {
  EXPECT_EQ(Verify(), std::vector<std::string>{"message:Verify|  VERIFY SUCEEDED !  "});
}

// The first comparison is the call button's first number, which is empty on both sides and
// matches. The start-up delay then has no counterpart in the empty Yellow Area.
TEST_F(VerifyTest, RightAfterStartUpItFailsAtTheCallButtonDelay) {
  screen_.green = GreenAreaDefaults({2007, 5, 17});
  screen_.yellow = EmptyYellowArea();
  EXPECT_EQ(Verify(), Failed("CallButt -- Delay"));
}

// One field with a text for each side. The failure name is compared exactly, so the uneven blanks
// in names such as "CallButt  --  PhNr2" are part of the expectation.
struct FieldCase {
  const char* label;
  FieldId field;
  const char* yellow;
  const char* green;
  const char* failure;  // nullptr: the field matches
};

class VerifyFieldTest : public VerifyTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(VerifyFieldTest, ComparesTheFieldByItsKind) {
  const FieldCase& c = GetParam();
  // Both sides are overwritten, so the case does not depend on the fixture's values. The other
  // fields still match, and a reported failure can only come from this one.
  TextOf(screen_.yellow, c.field) = c.yellow;
  TextOf(screen_.green, c.field) = c.green;
  if (c.failure)
    EXPECT_EQ(Verify(), Failed(c.failure)) << c.label;
  else
    EXPECT_EQ(Verify(), std::vector<std::string>{"message:Verify|  VERIFY SUCEEDED !  "})
        << c.label;
}

// The same kind of difference counts for one field and not for another. A trailing blank is
// ignored in the serial number ("SN1 " matches "SN1") and the flash delay ("600 " matches "600"),
// but not in cancel by phone ("N " against "N" fails). Rooms "0012" and "12" are equal, while
// delays ".1" and "0.1" are not, since those are compared as text. Cancel delay and cancel at
// source are not compared, so "9" against ".1" still succeeds.
INSTANTIATE_TEST_SUITE_P(
    Fields, VerifyFieldTest,
    ::testing::Values(
        FieldCase{"point one against zero point one", SourceField(S::CallButt, M::Delay), ".1",
                  "0.1", "CallButt -- Delay"},
        FieldCase{"second number", SourceField(S::CallButt, M::PhNr2), "5", "6",
                  "CallButt  --  PhNr2"},
        FieldCase{"phone numbers are case-sensitive", SourceField(S::BedButt, M::PhNr2), "12a",
                  "12A", "BedButt -- PhNr2"},
        FieldCase{"redial Y against N", SourceField(S::CallButt, M::Redial1), "Y", "N",
                  "CallButt -- Redial1"},
        FieldCase{"empty caption against Y", SourceField(S::CallButt, M::Redial1), "", "Y",
                  "CallButt -- Redial1"},
        FieldCase{"empty caption against a blank", SourceField(S::Pendant, M::Silent), "", " ",
                  nullptr},
        FieldCase{"empty priority against 6", SourceField(S::CallButt, M::Prio), "", "6",
                  "CallButt -- Prio"},
        FieldCase{"device no-light blank against no light", SourceField(S::BedButt, M::Light), " ",
                  "", nullptr},
        FieldCase{"light G against B", SourceField(S::WirelessPullCord, M::Light), "G", "B",
                  "WirelessPullCord -- Light"},
        FieldCase{"staff assist priority", SourceField(S::StaffAsist, M::Prio), "5", "6",
                  "StaffAsist -- Prio"},
        FieldCase{"room 0012 against 12", UnitField(U::RoomNr), "0012", "12", nullptr},
        FieldCase{"room 13 against 12", UnitField(U::RoomNr), "13", "12", "RoomNr"},
        FieldCase{"serial with a trailing blank", UnitField(U::SerialNr), "SN1 ", "SN1", nullptr},
        FieldCase{"serial with a line break", UnitField(U::SerialNr), "SN1\r\n", "SN1", nullptr},
        FieldCase{"serial differs in case", UnitField(U::SerialNr), "sn1", "SN1", "SerialNr"},
        FieldCase{"facility name", UnitField(U::FacilityName), "Ward8", "Ward7", "FacilityName"},
        FieldCase{"cancel delay is not compared", UnitField(U::CancelDelay), "9", ".1", nullptr},
        FieldCase{"cancel at source is not compared", UnitField(U::CancelAtSource), "Y", "N",
                  nullptr},
        FieldCase{"cancel by phone is text", UnitField(U::CancelByPhone), "N ", "N",
                  ":  Cancel -- By Phone"},
        FieldCase{"flash delay", UnitField(U::FlashDelay), "601 ", "600",
                  " ==> Various Delays [ms] ( F ) "},
        FieldCase{"flash delay with its blank", UnitField(U::FlashDelay), "600 ", "600", nullptr},
        FieldCase{"pre-flash delay", UnitField(U::PreFlashDelay), "20  ", "200",
                  " ==> Various Delays [ms] ( pF ) "},
        FieldCase{"pause delay", UnitField(U::PauseDelay), "50  ", "500",
                  " ==> Various Delays [ms] ( Pause ) "},
        FieldCase{"maintenance number", UnitField(U::MaintenancePhNr), "1", "",
                  "Maintenance -- PhNr"},
        FieldCase{"presence silent", UnitField(U::StaffInOutSilent), "Y", "N",
                  "StaffIn/Out -- Silent"},
        FieldCase{"presence light", UnitField(U::StaffINLight), "W", "R", "StaffIN -- Light"}));

// The yellow side as three texts, the green side as three list indexes. The expected messages come
// from a function, because a failed date may give one message or two.
struct DateCase {
  const char* label;
  const char* yearText;
  const char* monthText;
  const char* dateText;
  DateIndexes green;
  std::vector<std::string> (*expected)();
};

std::vector<std::string> Succeeded() {
  return {"message:Verify|  VERIFY SUCEEDED !  "};
}
std::vector<std::string> DateFailed() {
  return {"message:Verify|  FAILURE  in :    Date", "message:Verify|  VERIFY FAILED !  "};
}
std::vector<std::string> MonthFailed() {
  return {"message:Verify|  FAILURE  in :    Month", "message:Verify|  VERIFY FAILED !  "};
}
std::vector<std::string> YearFailed() {
  return {"message:Verify|  FAILURE  in :    Year", "message:Verify|  VERIFY FAILED !  "};
}
// The verdict without a field name, which is what a month text that is not recognised produces.
std::vector<std::string> FailedAlone() {
  return {"message:Verify|  VERIFY FAILED !  "};
}

class VerifyDateTest : public VerifyTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(VerifyDateTest, ComparesTheDateTextsWithTheListIndexes) {
  const DateCase& c = GetParam();
  // The three texts replace those of the fixture's read-back, and the green indexes are set along
  // with them, so the fixture's own date plays no part.
  screen_.yellow.YearText = c.yearText;
  screen_.yellow.MonthText = c.monthText;
  screen_.yellow.DateText = c.dateText;
  screen_.green.YearIndex = c.green.year;
  screen_.green.MonthIndex = c.green.month;
  screen_.green.DateIndex = c.green.date;
  EXPECT_EQ(Verify(), c.expected()) << c.label;
}

// Year index 0 matches both the title "Year" and "2002"; from there the index is the year minus
// 2002, so "2007" is 5 and "2020" is 18. "MAY" is 5, "DEC" is 12, and the day is its own index. A
// day must be a real one even when the index agrees: "0" against 0 fails, and "32" fails. An empty
// or numeric month names no field and leaves just the failed verdict.
INSTANTIATE_TEST_SUITE_P(
    Dates, VerifyDateTest,
    ::testing::Values(
        DateCase{"titles against index 0", "Year", "Month", "Date", {0, 0, 0}, Succeeded},
        DateCase{"a read date", "2007", "MAY", "17", {5, 5, 17}, Succeeded},
        DateCase{"single-digit day with its blank", "2007", "MAY", "7 ", {5, 5, 7}, Succeeded},
        DateCase{"date 31", "2020", "DEC", "31", {18, 12, 31}, Succeeded},
        DateCase{
            "date 32 fails whatever the list shows", "2007", "MAY", "32", {5, 5, 31}, DateFailed},
        DateCase{"date Date against a day", "2007", "MAY", "Date", {5, 5, 3}, DateFailed},
        DateCase{"date 0", "2007", "MAY", "0", {5, 5, 0}, DateFailed},
        DateCase{"month differs", "2007", "JUNE", "17", {5, 5, 17}, MonthFailed},
        DateCase{
            "empty month text gives the verdict alone", "2007", "", "17", {5, 5, 17}, FailedAlone},
        DateCase{"month as digits is unknown", "2007", "5", "17", {5, 5, 17}, FailedAlone},
        DateCase{"year 2002 against the title", "2002", "MAY", "17", {0, 5, 17}, Succeeded},
        DateCase{"year 19 shown as digits", "19", "MAY", "17", {0, 5, 17}, YearFailed},
        DateCase{"year 2021", "2021", "MAY", "17", {0, 5, 17}, YearFailed},
        DateCase{"year differs", "2008", "MAY", "17", {5, 5, 17}, YearFailed}));

// Both differences are real, but the comparison run stops at the bed button, which comes before
// the serial number.
TEST_F(VerifyTest, ReportsOnlyTheFirstDifference) {
  screen_.yellow.Source(S::BedButt).Prio = "1";
  screen_.yellow.SerialNr = "other";
  EXPECT_EQ(Verify(), Failed("BedButt -- Prio"));
}

// The position in this table decides which difference the user is told about, so moving an entry
// changes behaviour. Five positions are pinned, among them the first and the last.
TEST(VerifyTableTest, RunsSeventyFourComparisonsInOrder) {
  const auto& list = VerifyComparisons();
  // ASSERT rather than EXPECT: with a shorter list, the indexing up to 73 below would run past its
  // end.
  ASSERT_EQ(list.size(), 74u);
  EXPECT_EQ(list[0].failureName, "CallButt -- PhNr1");
  EXPECT_EQ(list[15].failureName, "BedButt -- Prio");
  EXPECT_EQ(list[55].failureName, "StaffAsist -- Prio");
  EXPECT_EQ(list[56].failureName, "Maintenance -- PhNr");
  EXPECT_EQ(list[73].failureName, "Year");
}

// An empty text counts as a blank, so "" equals " 5", whose first character is a blank. "12"
// equals "1" because both start with '1', while ".5" and "0.5" differ at once, '.' against '0',
// though their values are the same.
TEST(CompareZeroValueStringsTest, LooksAtTheFirstCharactersOnly) {
  EXPECT_TRUE(CompareZeroValueStrings("", " "));
  EXPECT_TRUE(CompareZeroValueStrings("", " 5"));
  EXPECT_TRUE(CompareZeroValueStrings("12", "1"));
  EXPECT_FALSE(CompareZeroValueStrings(".5", "0.5"));
  EXPECT_FALSE(CompareZeroValueStrings("", "Y"));
  EXPECT_TRUE(CompareZeroValueStrings("", ""));
}

}  // namespace
}  // namespace dialset
