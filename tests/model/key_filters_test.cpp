/*
 * Checks the two gates on typed input: KeyAccepted judges one key code, TextAccepted a whole text
 * such as a paste. They differ on control codes: a backspace passes as a key but not as part of a
 * text.
 */
#include "model/key_filters.h"

#include <gtest/gtest.h>

namespace dialset {
namespace {

struct KeyCase {
  KeyFilter filter;
  // An int, as it holds control codes beside characters: 8 is backspace, 3 and 22 are what Ctrl+C
  // and Ctrl+V send.
  int code;
  bool accepted;
};

class KeyFilterTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyFilterTest, AcceptsExactlyItsAlphabet) {
  EXPECT_EQ(KeyAccepted(GetParam().filter, GetParam().code), GetParam().accepted)
      << "code " << GetParam().code;
}

using F = KeyFilter;
// The cases sit at the edges of each alphabet. Phone keys take A to D in either case, but F only
// as a capital and E not at all. '/' and ':' are the neighbours of '0' and '9' in ASCII, so a
// digit range that is one too wide fails on them.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyFilterTest,
    ::testing::Values(KeyCase{F::PhoneKeys, '0', true}, KeyCase{F::PhoneKeys, '9', true},
                      KeyCase{F::PhoneKeys, 'A', true}, KeyCase{F::PhoneKeys, 'D', true},
                      KeyCase{F::PhoneKeys, 'E', false}, KeyCase{F::PhoneKeys, 'F', true},
                      KeyCase{F::PhoneKeys, 'f', false}, KeyCase{F::PhoneKeys, 'a', true},
                      KeyCase{F::PhoneKeys, 'd', true}, KeyCase{F::PhoneKeys, 'e', false},
                      KeyCase{F::PhoneKeys, '*', true}, KeyCase{F::PhoneKeys, '#', true},
                      KeyCase{F::PhoneKeys, ',', true}, KeyCase{F::PhoneKeys, '.', false},
                      KeyCase{F::PhoneKeys, ' ', false}, KeyCase{F::PhoneKeys, 13, false},
                      KeyCase{F::PhoneKeys, 8, true}, KeyCase{F::PhoneKeys, 3, true},
                      KeyCase{F::PhoneKeys, 22, true}, KeyCase{F::DelayKeys, '.', true},
                      KeyCase{F::DelayKeys, '5', true}, KeyCase{F::DelayKeys, 8, true},
                      KeyCase{F::DelayKeys, 22, false}, KeyCase{F::DelayKeys, 3, false},
                      KeyCase{F::DelayKeys, ',', false}, KeyCase{F::DelayKeys, '/', false},
                      KeyCase{F::DelayKeys, ':', false}, KeyCase{F::DigitKeys, '.', false},
                      KeyCase{F::DigitKeys, '0', true}, KeyCase{F::DigitKeys, 8, true},
                      KeyCase{F::DigitKeys, 22, false}, KeyCase{F::NoBlankKeys, ' ', false},
                      KeyCase{F::NoBlankKeys, 13, true}, KeyCase{F::NoBlankKeys, 'x', true},
                      KeyCase{F::NoBlankKeys, ',', true}, KeyCase{F::NoBlankKeys, '"', false},
                      KeyCase{F::None, ' ', true}));

// One refused character refuses the whole text; nothing is filtered out of it. An empty text has
// none and passes under PhoneKeys.
TEST(TextAcceptedTest, RefusesAPasteWithAnyRefusedCharacter) {
  EXPECT_TRUE(TextAccepted(KeyFilter::PhoneKeys, "0123,*#ABCDabcdF"));
  EXPECT_FALSE(TextAccepted(KeyFilter::PhoneKeys, "012 3"));
  EXPECT_FALSE(TextAccepted(KeyFilter::PhoneKeys, "12f"));
  // Editing keys are keys, not characters of a value.
  EXPECT_FALSE(TextAccepted(KeyFilter::PhoneKeys, "12\b"));
  // A delay may begin with its point, as the default ".1" does.
  EXPECT_TRUE(TextAccepted(KeyFilter::DelayKeys, ".5"));
  EXPECT_FALSE(TextAccepted(KeyFilter::DigitKeys, "1.5"));
  EXPECT_FALSE(TextAccepted(KeyFilter::NoBlankKeys, "Ward\tA"));
  EXPECT_FALSE(TextAccepted(KeyFilter::NoBlankKeys, "say\"hi"));
  EXPECT_TRUE(TextAccepted(KeyFilter::NoBlankKeys, "St.Mary,East"));
  EXPECT_TRUE(TextAccepted(KeyFilter::PhoneKeys, ""));
}

}  // namespace
}  // namespace dialset
