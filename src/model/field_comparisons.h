#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "model/field_table.h"
#include "model/unit_configuration.h"

namespace dialset {

// How a Yellow Area field is compared with its Green Area twin.
enum class CompareKind {
  Text,               // equal character by character
  ValueAndFirstChar,  // equal numeric values and the same first character
  Value,              // equal numeric values
  CompactText,        // equal once every character of code 32 or below is dropped
  DateRule,
  MonthRule,
  YearRule,
};

struct Comparison {
  FieldId field;
  CompareKind kind;
  std::string failureName;
};

// The comparisons that prove the unit holds the Green Area, in the order in
// which Verify runs them. The one list of them: Verify and the difference
// marks both read it.
const std::vector<Comparison>& VerifyComparisons();

// True when the first characters of the two texts have the same code, an
// empty text counting as a blank.
bool CompareZeroValueStrings(std::string_view first, std::string_view second);

enum class FieldMatch { Match, Differ, UnknownMonth };

// Compares one field of the Yellow Area with its Green Area twin.
FieldMatch Compare(const Comparison& comparison, const UnitConfiguration& yellow,
                   const UnitConfiguration& green);

// Every compared field whose two areas do not match, in Verify's order. A
// month text that names no month counts as a difference: Verify fails on it.
std::vector<FieldId> DifferingFields(const UnitConfiguration& yellow,
                                     const UnitConfiguration& green);

}  // namespace dialset
