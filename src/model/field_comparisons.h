#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "model/field_table.h"
#include "model/unit_configuration.h"

namespace dialset {

struct Comparison {
  FieldId field;
  CompareKind kind;
  std::string failureName;
};

// The comparisons that prove the unit holds the Green Area, in the order in
// which Verify runs them, made from the field table. The one list of them:
// Verify and the difference marks both read it.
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
