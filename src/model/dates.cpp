/*
 * Supplies the texts of the three date lists, each built once, and turns dates and month texts
 * into positions in them. With the title at index 0, a month or day number is its own index, while
 * a year needs an offset.
 */
#include "dates.h"

namespace dialset {

const std::vector<std::string>& YearListItems() {
  static const std::vector<std::string> items = [] {
    std::vector<std::string> v{"Year"};
    for (int y = kFirstYear; y <= kLastYear; ++y) v.push_back(std::to_string(y));
    return v;
  }();
  return items;
}

const std::vector<std::string>& MonthListItems() {
  static const std::vector<std::string> items{"Month", "JAN", "FEB", "MAR", "APR", "MAY", "JUNE",
                                              "JULY",  "AUG", "SEP", "OCT", "NOV", "DEC"};
  return items;
}

const std::vector<std::string>& DateListItems() {
  static const std::vector<std::string> items = [] {
    std::vector<std::string> v{"Date"};
    for (int d = 1; d <= kMaxDateIndex; ++d) v.push_back(std::to_string(d));
    return v;
  }();
  return items;
}

DateIndexes DateIndexesOf(const CalendarDate& date) {
  DateIndexes result;
  // 2003 gives 1 and 2020 gives 18, the last item; 2021 gives 0, the title.
  result.year = (date.year >= kFirstYear && date.year <= kLastYear) ? date.year - 2002 : 0;
  result.month = date.month;
  result.date = date.day;
  return result;
}

int MonthIndexOfText(std::string_view text) {
  // The match is exact, case included: "JUNE" gives 6 but "JUN" gives -1.
  const auto& items = MonthListItems();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == text) return static_cast<int>(i);
  return -1;
}

}  // namespace dialset
