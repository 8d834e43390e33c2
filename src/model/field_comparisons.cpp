/*
 * Decides field by field whether the Yellow Area's texts agree with the Green Area. The list of
 * comparisons is built once from the field table, in the table's Verify order, and each entry
 * carries the rule that Compare applies to its two values. DifferingFields runs that same list and
 * collects what did not match.
 */
#include "model/field_comparisons.h"

#include <cmath>
#include <stdexcept>

#include "model/dates.h"
#include "model/numeric.h"

namespace dialset {

namespace {

std::vector<Comparison> BuildComparisons() {
  std::vector<Comparison> list;
  for (FieldId id : VerifyOrder()) {
    const Field& field = FieldOf(id);
    // An id in the order whose row has no compare rule stops the build here, before the empty
    // optional is read below.
    if (!field.compare) throw std::logic_error("Verify's order names a field it does not compare");
    list.push_back({id, *field.compare, field.verifyName});
  }
  return list;
}

std::string Compact(std::string_view text) {
  std::string out;
  // Unsigned, so that bytes above 127 count as large codes and are kept.
  for (unsigned char c : text)
    if (c > 32) out += static_cast<char>(c);
  return out;
}

// The word "Date" stands for index 0, which no number can match because values below 1 are
// refused.
bool DateMatches(const std::string& text, int index) {
  if (text == "Date") return index == 0;
  const double value = NumericValue(text);
  if (value < 1 || value > kMaxDateIndex) return false;
  return value == index;
}

bool YearMatches(const std::string& text, int index) {
  if (text == "Year") return index == 0;
  const double value = NumericValue(text);
  if (value < 1 || value > kLastYear) return false;
  // Index 0 lies at 2002, so "2005" gives 3.
  return std::nearbyint(value - 2002) == index;
}

}  // namespace

const std::vector<Comparison>& VerifyComparisons() {
  static const std::vector<Comparison> list = BuildComparisons();
  return list;
}

bool CompareZeroValueStrings(std::string_view first, std::string_view second) {
  const unsigned char a = first.empty() ? ' ' : static_cast<unsigned char>(first[0]);
  const unsigned char b = second.empty() ? ' ' : static_cast<unsigned char>(second[0]);
  return a == b;
}

FieldMatch Compare(const Comparison& c, const UnitConfiguration& yellow,
                   const UnitConfiguration& green) {
  const std::string& y = TextOf(yellow, c.field);
  const auto result = [](bool equal) { return equal ? FieldMatch::Match : FieldMatch::Differ; };
  switch (c.kind) {
    case CompareKind::Text:
      return result(y == TextOf(green, c.field));
    case CompareKind::ValueAndFirstChar: {
      const std::string& g = TextOf(green, c.field);
      // Equal numbers are not enough: ".1" against "0.1" differs, because '.' is not '0'.
      return result(NumericValue(y) == NumericValue(g) && CompareZeroValueStrings(y, g));
    }
    case CompareKind::Value:
      return result(NumericValue(y) == NumericValue(TextOf(green, c.field)));
    case CompareKind::CompactText:
      return result(Compact(y) == Compact(TextOf(green, c.field)));
    case CompareKind::DateRule:
      return result(DateMatches(y, DateIndexOf(green, c.field)));
    case CompareKind::MonthRule: {
      // For a date field the Yellow side is a text and the Green side a list index, so the text is
      // turned into an index first.
      const int index = MonthIndexOfText(y);
      if (index < 0) return FieldMatch::UnknownMonth;
      return result(index == DateIndexOf(green, c.field));
    }
    case CompareKind::YearRule:
      return result(YearMatches(y, DateIndexOf(green, c.field)));
  }
  return FieldMatch::Differ;
}

std::vector<FieldId> DifferingFields(const UnitConfiguration& yellow,
                                     const UnitConfiguration& green) {
  std::vector<FieldId> differing;
  for (const Comparison& c : VerifyComparisons())
    if (Compare(c, yellow, green) != FieldMatch::Match) differing.push_back(c.field);
  return differing;
}

}  // namespace dialset
