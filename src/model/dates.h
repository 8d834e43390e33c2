#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace dialset {

// The installation date lists. Index 0 is the list's title and means that no
// value is set.
constexpr int kFirstYear = 2003;
constexpr int kLastYear = 2020;
constexpr int kMaxYearIndex = kLastYear - 2002;  // 18
constexpr int kMaxMonthIndex = 12;
constexpr int kMaxDateIndex = 31;

const std::vector<std::string>& YearListItems();   // "Year", "2003" .. "2020"
const std::vector<std::string>& MonthListItems();  // "Month", "JAN" .. "DEC"
const std::vector<std::string>& DateListItems();   // "Date", "1" .. "31"

struct CalendarDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

struct DateIndexes {
  int year = 0;
  int month = 0;
  int date = 0;
  bool operator==(const DateIndexes&) const = default;
};

// Year index 0 outside 2003..2020; month and day as they are.
DateIndexes DateIndexesOf(const CalendarDate& date);

// The month index of a month list text ("Month" is 0), or -1 for any other text.
int MonthIndexOfText(std::string_view text);

}  // namespace dialset
