/*
 * Pins the texts of the year, month and date lists, the indexes a calendar date gets in them, and
 * the month index found for a text. Index 0 is a list's title, so the entries count from 1.
 */
#include "model/dates.h"

#include <gtest/gtest.h>

namespace dialset {
namespace {

TEST(DateListsTest, HoldTheTitleThenTheEntries) {
  ASSERT_EQ(YearListItems().size(), 19u);
  EXPECT_EQ(YearListItems().front(), "Year");
  EXPECT_EQ(YearListItems()[1], "2003");
  EXPECT_EQ(YearListItems().back(), "2020");
  ASSERT_EQ(MonthListItems().size(), 13u);
  EXPECT_EQ(MonthListItems()[6], "JUNE");
  EXPECT_EQ(MonthListItems()[7], "JULY");
  EXPECT_EQ(MonthListItems()[12], "DEC");
  ASSERT_EQ(DateListItems().size(), 32u);
  EXPECT_EQ(DateListItems()[0], "Date");
  EXPECT_EQ(DateListItems()[31], "31");
}

TEST(DateIndexesTest, FollowTheCalendarWithinTheYearList) {
  // 2003 stands at index 1, so 2007 is at 2007 - 2002 = 5.
  EXPECT_EQ(DateIndexesOf({2007, 5, 17}), (DateIndexes{5, 5, 17}));
  EXPECT_EQ(DateIndexesOf({2003, 1, 1}), (DateIndexes{1, 1, 1}));
  EXPECT_EQ(DateIndexesOf({2020, 12, 31}), (DateIndexes{18, 12, 31}));
  // A year outside the list falls back to the title's index 0, while month and date keep their
  // own.
  EXPECT_EQ(DateIndexesOf({2002, 6, 30}), (DateIndexes{0, 6, 30}));
  EXPECT_EQ(DateIndexesOf({2026, 12, 13}), (DateIndexes{0, 12, 13}));
}

TEST(MonthIndexOfTextTest, KnowsOnlyTheListTexts) {
  EXPECT_EQ(MonthIndexOfText("Month"), 0);
  EXPECT_EQ(MonthIndexOfText("JUNE"), 6);
  // Only a whole text in the list's own case matches; anything else gives -1, since 0 is already
  // the title.
  EXPECT_EQ(MonthIndexOfText("JUN"), -1);
  EXPECT_EQ(MonthIndexOfText(""), -1);
  EXPECT_EQ(MonthIndexOfText("may"), -1);
}

}  // namespace
}  // namespace dialset
