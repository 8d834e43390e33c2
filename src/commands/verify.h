#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "model/field_table.h"
#include "model/unit_configuration.h"
#include "seams/screen.h"

namespace dialset {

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

// Verify's comparisons in the order in which they run.
const std::vector<Comparison>& VerifyComparisons();

// True when the first characters of the two texts have the same code, an
// empty text counting as a blank.
bool CompareZeroValueStrings(std::string_view first, std::string_view second);

enum class FieldMatch { Match, Differ, UnknownMonth };

// Compares one field of the Yellow Area with its Green Area twin.
FieldMatch Compare(const Comparison& comparison, const UnitConfiguration& yellow,
                   const UnitConfiguration& green);

// Compares the Yellow Area with the Green Area and reports the first
// difference, or success. Returns true on success.
bool RunVerify(Screen& screen);

// Shows Verify's closing failure message alone.
void ShowVerifyFailed(Screen& screen);

}  // namespace dialset
