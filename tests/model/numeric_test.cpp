/*
 * Pins how NumericValue reads a text: the number at its start counts, white space is skipped even
 * inside it, and a text without a number gives 0.
 */
#include "model/numeric.h"

#include <gtest/gtest.h>

namespace dialset {
namespace {

struct Reading {
  const char* text;
  double value;
};

class NumericValueTest : public ::testing::TestWithParam<Reading> {};

TEST_P(NumericValueTest, ReadsTheNumberTheTextSpells) {
  EXPECT_DOUBLE_EQ(NumericValue(GetParam().text), GetParam().value)
      << '"' << GetParam().text << '"';
}

// Reading stops where the number ends, so "1.2.3" is 1.2 and "7F" is 7. An exponent without digits
// is dropped, making "1e" 1, while "1 e 2" closes up to 1e2, which is 100.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumericValueTest,
    ::testing::Values(Reading{".5", 0.5}, Reading{"5.", 5}, Reading{"12", 12}, Reading{" 1 2", 12},
                      Reading{"", 0}, Reading{".", 0}, Reading{"a", 0}, Reading{"-3", -3},
                      Reading{"1e2", 100}, Reading{"\t7\n", 7}, Reading{"0012", 12},
                      Reading{"+4", 4}, Reading{"1.2.3", 1.2}, Reading{"7F", 7}, Reading{"1e", 1},
                      Reading{"2E-1", 0.2}, Reading{".0", 0}, Reading{"00", 0}, Reading{" ", 0},
                      Reading{"-", 0}, Reading{"3\r", 3}, Reading{"1 e 2", 100}));

}  // namespace
}  // namespace dialset
