/*
 * Applies small edits to the start-up Green Area, runs ValidateGreenArea on it and checks the
 * returned verdict together with what the screen recorded. The cases in the table show which
 * fields are checked, which are deliberately left alone and which failure is reported when there
 * are several. A passing configuration must produce no event, a failing one exactly one message,
 * and neither may change the values.
 */
#include "commands/validation.h"

#include <gtest/gtest.h>

#include "model/defaults.h"
#include "support/recording_screen.h"

namespace dialset {
namespace {

using S = CallSource;
using M = SourceMember;
using U = UnitMember;

// The text goes straight into the field through TextOf, so a case can hold any value, including an
// empty one.
struct Edit {
  FieldId field;
  const char* text;
};

// With no edits, the case tests the start-up values themselves. The failure text is compared
// exactly, with its leading and trailing blanks.
struct ValidationCase {
  const char* label;
  std::vector<Edit> edits;
  const char* failure;  // nullptr: passes
};

class ValidationTest : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(ValidationTest, ReportsTheFirstFailingCheckOnly) {
  test::RecordingScreen screen;
  // A fixed date keeps the starting values the same on whatever day the tests run.
  screen.green = GreenAreaDefaults({2007, 5, 17});
  for (const Edit& e : GetParam().edits) TextOf(screen.green, e.field) = e.text;
  const UnitConfiguration before = screen.green;

  const bool passed = ValidateGreenArea(screen.green, screen);

  // The returned verdict and the recorded events are checked separately: a check that returned
  // false without telling the user, or reported a failure and still passed, would be caught.
  EXPECT_EQ(passed, GetParam().failure == nullptr) << GetParam().label;
  if (GetParam().failure)
    EXPECT_EQ(screen.events,
              std::vector<std::string>{std::string("message:Verify|  FAILURE  in :    ") +
                                       GetParam().failure})
        << GetParam().label;
  else
    EXPECT_TRUE(screen.events.empty()) << GetParam().label;
  EXPECT_EQ(screen.green, before) << "the Green Area is never changed";
}

// A delay is required once a phone number is present, and "", "0", ".0" and "." count as no value
// while ".5" does. The call button's second number also demands a delay; the bed button's does
// not. One blank is already a number. Priorities "0", "7" and " 1" are refused. In "first of two
// failures wins" the cancel edit comes first in the list, yet the call button is reported: the
// order of the checks decides, not that of the edits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidationTest,
    ::testing::Values(
        ValidationCase{"start-up values pass", {}, nullptr},
        ValidationCase{
            "lower-case y", {{SourceField(S::CallButt, M::Redial1), "y"}}, " CallButt -- Redial1 "},
        ValidationCase{
            "empty redial", {{SourceField(S::Pendant, M::Redial2), ""}}, " Pendant -- Redial2 "},
        ValidationCase{"blank silent",
                       {{SourceField(S::WiredPullCord, M::Silent), " "}},
                       " WiredPullCord -- Silent "},
        ValidationCase{"two-character caption",
                       {{SourceField(S::WirelessPullCord, M::Silent), "YN"}},
                       " WirelessPullCord -- Silent "},
        ValidationCase{
            "first of two failures wins",
            {{UnitField(U::CancelByPhone), "x"}, {SourceField(S::CallButt, M::Redial1), "x"}},
            " CallButt -- Redial1 "},
        ValidationCase{
            "priority seven", {{SourceField(S::BedButt, M::Prio), "7"}}, " BedButt -- Prio "},
        ValidationCase{
            "priority zero", {{SourceField(S::CallButt, M::Prio), "0"}}, " CallButt -- Prio "},
        ValidationCase{"priority with a blank",
                       {{SourceField(S::CallButt, M::Prio), " 1"}},
                       " CallButt -- Prio "},
        ValidationCase{"code blue priority is not checked",
                       {{SourceField(S::CodeBlue, M::Prio), "7"}},
                       nullptr},
        ValidationCase{"staff assist redial is not checked",
                       {{SourceField(S::StaffAsist, M::Redial1), "?"}},
                       nullptr},
        ValidationCase{
            "cancel by phone", {{UnitField(U::CancelByPhone), ""}}, " Cancel -- By Phone "},
        ValidationCase{
            "call button second number without a delay",
            {{SourceField(S::CallButt, M::PhNr2), "123"}, {SourceField(S::CallButt, M::Delay), ""}},
            " CallButt -- Delay ,  there is NO VALUE ! "},
        ValidationCase{
            "bed button second number is not looked at",
            {{SourceField(S::BedButt, M::PhNr2), "123"}, {SourceField(S::BedButt, M::Delay), ""}},
            nullptr},
        ValidationCase{
            "pendant delay 0",
            {{SourceField(S::Pendant, M::PhNr1), "1234"}, {SourceField(S::Pendant, M::Delay), "0"}},
            " Pendant -- Delay ,  there is NO VALUE ! "},
        ValidationCase{"pendant delay .5",
                       {{SourceField(S::Pendant, M::PhNr1), "1234"},
                        {SourceField(S::Pendant, M::Delay), ".5"}},
                       nullptr},
        ValidationCase{
            "delay .0",
            {{SourceField(S::BedButt, M::PhNr1), "1"}, {SourceField(S::BedButt, M::Delay), ".0"}},
            " BedButt -- Delay ,  there is NO VALUE ! "},
        ValidationCase{"delay of a lone point",
                       {{SourceField(S::WiredPullCord, M::PhNr1), "1"},
                        {SourceField(S::WiredPullCord, M::Delay), "."}},
                       " WiredPullCord -- Delay ,  there is NO VALUE ! "},
        ValidationCase{"a phone number of one blank counts",
                       {{SourceField(S::WirelessPullCord, M::PhNr1), " "},
                        {SourceField(S::WirelessPullCord, M::Delay), ""}},
                       " WirelessPullCord -- Delay ,  there is NO VALUE ! "},
        ValidationCase{"cancel number without a delay",
                       {{UnitField(U::CancelPhNr), "9"}, {UnitField(U::CancelDelay), ""}},
                       " Cancel -- Delay ,  there is NO VALUE ! "},
        ValidationCase{
            "code blue number without a delay is not checked",
            {{SourceField(S::CodeBlue, M::PhNr1), "9"}, {SourceField(S::CodeBlue, M::Delay), ""}},
            nullptr}));

// Catches a check that is added or lost without a case noticing, for example one for a field that
// no case above touches.
TEST(StoreChecksTest, HasTwentyEightChecks) {
  EXPECT_EQ(StoreChecks().size(), 28u);
}

}  // namespace
}  // namespace dialset
