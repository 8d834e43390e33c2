#include "model/field_comparisons.h"

#include <cmath>

#include "model/dates.h"
#include "model/numeric.h"

namespace dialset {

namespace {

std::vector<Comparison> BuildComparisons() {
  using K = CompareKind;
  std::vector<Comparison> list;
  for (int s = 0; s < kFullSourceCount; ++s) {
    const auto source = static_cast<CallSource>(s);
    const std::string name(InfoOf(source).messageName);
    auto add = [&](SourceMember member, K kind, const char* word) {
      list.push_back({SourceField(source, member), kind, name + " -- " + word});
    };
    add(SourceMember::PhNr1, K::Text, "PhNr1");
    add(SourceMember::PhNr2, K::Text, "PhNr2");
    add(SourceMember::Delay, K::ValueAndFirstChar, "Delay");
    add(SourceMember::Redial1, K::ValueAndFirstChar, "Redial1");
    add(SourceMember::Redial2, K::ValueAndFirstChar, "Redial2");
    add(SourceMember::Silent, K::ValueAndFirstChar, "Silent");
    add(SourceMember::Light, K::ValueAndFirstChar, "Light");
    add(SourceMember::Prio, K::Value, "Prio");
  }
  list[1].failureName = "CallButt  --  PhNr2";

  using U = UnitMember;
  const Comparison rest[] = {
      {UnitField(U::MaintenancePhNr), K::Text, "Maintenance -- PhNr"},
      {UnitField(U::MaintenanceDelay), K::ValueAndFirstChar, "Maintenance -- Delay"},
      {UnitField(U::StaffINPhNr), K::Text, "StaffIN -- PhNr"},
      {UnitField(U::StaffOUTPhNr), K::Text, "StaffOUT -- PhNr"},
      {UnitField(U::StaffInOutDelay), K::ValueAndFirstChar, "StaffIn/Out -- Delay"},
      {UnitField(U::StaffInOutSilent), K::ValueAndFirstChar, "StaffIn/Out -- Silent"},
      {UnitField(U::StaffINLight), K::ValueAndFirstChar, "StaffIN -- Light"},
      {UnitField(U::FlashDelay), K::ValueAndFirstChar, " ==> Various Delays [ms] ( F ) "},
      {UnitField(U::PreFlashDelay), K::ValueAndFirstChar, " ==> Various Delays [ms] ( pF ) "},
      {UnitField(U::PauseDelay), K::ValueAndFirstChar, " ==> Various Delays [ms] ( Pause ) "},
      {UnitField(U::CancelPhNr), K::Text, "Cancel -- PhNr"},
      {UnitField(U::CancelByPhone), K::Text, ":  Cancel -- By Phone"},
      {UnitField(U::RoomNr), K::Value, "RoomNr"},
      {UnitField(U::SerialNr), K::CompactText, "SerialNr"},
      {UnitField(U::FacilityName), K::CompactText, "FacilityName"},
      {UnitField(U::DateIndex), K::DateRule, "Date"},
      {UnitField(U::MonthIndex), K::MonthRule, "Month"},
      {UnitField(U::YearIndex), K::YearRule, "Year"},
  };
  list.insert(list.end(), std::begin(rest), std::end(rest));
  return list;
}

std::string Compact(std::string_view text) {
  std::string out;
  for (unsigned char c : text)
    if (c > 32) out += static_cast<char>(c);
  return out;
}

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
      return result(NumericValue(y) == NumericValue(g) && CompareZeroValueStrings(y, g));
    }
    case CompareKind::Value:
      return result(NumericValue(y) == NumericValue(TextOf(green, c.field)));
    case CompareKind::CompactText:
      return result(Compact(y) == Compact(TextOf(green, c.field)));
    case CompareKind::DateRule:
      return result(DateMatches(y, DateIndexOf(green, c.field)));
    case CompareKind::MonthRule: {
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
