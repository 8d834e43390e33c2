/*
 * Fixes which texts and date indexes pass the value gate and how a refusal is worded.
 * FirstRefusedValue searches a whole configuration, RefusedText looks at one field's text, and
 * both return an empty optional when there is nothing to refuse. A refusal carries the field and
 * the kind of fault, from which RefusalText makes the message. Shared bad values from GateCases
 * are planted in good defaults, and tables of good and bad texts then try single fields.
 */
#include "model/value_gate.h"

#include <gtest/gtest.h>

#include "model/defaults.h"
#include "support/gate_cases.h"

namespace dialset {
namespace {

using test::GateCase;
using test::GateCases;

// Without a source only a field that belongs to no source matches, so asking for "Delay" alone
// would throw. The tables below keep the returned reference, so Fields() has to give a lasting
// table.
const Field& FieldNamed(std::string_view name, std::optional<CallSource> source = std::nullopt) {
  for (const Field& f : Fields())
    if (f.memberName == name && f.source == source) return f;
  throw std::logic_error("no such field");
}

TEST(ValueGateTest, EveryKindRefusesAForbiddenCharacterATooLongValueAndANul) {
  for (const GateCase& c : GateCases()) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.because);
    // Fresh defaults for each case make the planted value the only bad one, so the first refusal
    // has to name this field.
    UnitConfiguration green = GreenAreaDefaults({2019, 6, 30});
    TextOf(green, c.field) = c.value;
    const auto refusal = FirstRefusedValue(green);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->field, c.field);
    const std::string text = RefusalText(*refusal, FieldNameInMessages(c.field));
    EXPECT_NE(text.find("\"" + FieldNameInMessages(c.field) + "\""), std::string::npos) << text;
    EXPECT_NE(text.find(c.because), std::string::npos) << text;
  }
}

// What the window itself gives must always pass: start-up, every typed
// form, every caption of every cycle, every date of the lists, and what the
// unit sends back (a blank for an unset choice, blanks after a millisecond
// delay).
TEST(ValueGateTest, WhatTypingClicksAndTheUnitGiveAllPass) {
  EXPECT_FALSE(FirstRefusedValue(GreenAreaDefaults({2003, 1, 1})));
  struct Allowed {
    const Field& field;
    std::vector<std::string> values;
  };
  const CallSource call = CallSource::CallButt;
  // The edges matter most here: a blank passes for a choice, "600 " passes because its blank
  // trails within four places, and 23 hyphens pass where 24 are refused further down.
  const Allowed allowed[] = {
      {FieldNamed("PhNr1", call), {"", "0123456789ABCDabcd*#,F01", "9,,0044"}},
      {FieldNamed("Delay", call), {"", ".5", "5", "99", "5.", ".", "0"}},
      {FieldNamed("Redial1", call), {"", " ", "Y", "N"}},
      {FieldNamed("CancelAtSource"), {"", " ", "Y", "N"}},
      {FieldNamed("Light", call), {"", " ", "W", "R", "G", "B"}},
      {FieldNamed("Prio", call), {"", " ", "1", "2", "3", "4", "5", "6"}},
      {FieldNamed("FlashDelay"), {"", "0", "9999", "1.5", "600 ", "5   "}},
      {FieldNamed("FacilityName"),
       {"St.Mary's,Ward-7", "Caf\xE9!?<>^", "\xA0\xFF~", std::string(23, '-'), "x"}},
      {FieldNamed("RoomNr"), {"", "0123456789"}},
      {FieldNamed("SerialNr"), {"SN-0042", "#*@{}[]|\\/'`"}},
  };
  for (const Allowed& a : allowed)
    for (const std::string& value : a.values) {
      SCOPED_TRACE(a.field.memberName + " = \"" + value + "\"");
      EXPECT_FALSE(RefusedText(a.field, value).has_value());
    }

  UnitConfiguration green = GreenAreaDefaults({2003, 1, 1});
  for (const auto& [member, last] :
       {std::pair{UnitMember::YearIndex, 18}, std::pair{UnitMember::MonthIndex, 12},
        std::pair{UnitMember::DateIndex, 31}}) {
    const FieldId id = UnitField(member);
    // 0 stands for no choice, and the last index is the highest that passes. The loop after this
    // one tries the values just outside, for example -1 and 19 for the year.
    for (int index : {0, 1, last}) {
      DateIndexOf(green, id) = index;
      EXPECT_FALSE(FirstRefusedValue(green)) << FieldOf(id).memberName << " " << index;
    }
    for (int index : {-1, last + 1}) {
      DateIndexOf(green, id) = index;
      const auto refusal = FirstRefusedValue(green);
      ASSERT_TRUE(refusal);
      EXPECT_EQ(refusal->kind, RefusalKind::DateIndex);
      // With false as second argument the date indexes are left out, so the same configuration
      // passes.
      EXPECT_FALSE(FirstRefusedValue(green, false)) << "a palette carries no date";
    }
    // The loop above ends on an index that is too high. Without this reset, the next member's good
    // values would be refused because of this one.
    DateIndexOf(green, id) = 1;
  }
}

TEST(ValueGateTest, RefusesWhatTypingCannotGiveAndTheRecordsCannotCarry) {
  struct Refused {
    const Field& field;
    std::string value;
    RefusalKind kind;
  };
  const CallSource call = CallSource::CallButt;
  // The two FlashDelay cases differ in kind: " 600" fits four places but starts with a blank, "600
  // " has five characters. 24 hyphens fit the facility's width and are made of an accepted
  // character, yet the text as a whole is refused as EndMarker.
  const Refused refused[] = {
      {FieldNamed("PhNr1", call), "12-3", RefusalKind::Character},
      {FieldNamed("PhNr1", call), "1 2", RefusalKind::Character},
      {FieldNamed("PhNr1", call), "f", RefusalKind::Character},
      {FieldNamed("Delay", call), "5 ", RefusalKind::Character},
      {FieldNamed("FlashDelay"), " 600", RefusalKind::Character},
      {FieldNamed("FlashDelay"), "600  ", RefusalKind::Length},
      {FieldNamed("Redial1", call), "YES", RefusalKind::Length},
      {FieldNamed("Prio", call), "0", RefusalKind::Character},
      {FieldNamed("Light", call), "w", RefusalKind::Character},
      {FieldNamed("FacilityName"), "St Mary", RefusalKind::Character},
      {FieldNamed("FacilityName"), "\"quoted\"", RefusalKind::Character},
      {FieldNamed("FacilityName"), "tab\there", RefusalKind::Character},
      {FieldNamed("FacilityName"), std::string(24, '-'), RefusalKind::EndMarker},
      {FieldNamed("FacilityName"), std::string(900000, 'A'), RefusalKind::Length},
      {FieldNamed("SerialNr"), "line\nbreak", RefusalKind::Character},
  };
  for (const Refused& r : refused) {
    // Only the first 30 characters go into the trace, as one of the values has 900000.
    SCOPED_TRACE(r.field.memberName + " = \"" + r.value.substr(0, 30) + "\"");
    const auto refusal = RefusedText(r.field, r.value);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->kind, r.kind);
    EXPECT_EQ(refusal->field, r.field.id);
  }
}

TEST(ValueGateTest, TheRefusalTellsTheCharacterOrTheLength) {
  const Field& phone = FieldNamed("PhNr1", CallSource::CallButt);
  // The first two characters pass, so the message names the third, '<', by its code 0x3C.
  EXPECT_EQ(RefusalText(*RefusedText(phone, "12<"), FieldNameInMessages(phone.id)),
            "\"CallButt -- PhNr1\" holds the character 0x3C, which the field does not take "
            "(it takes 0 to 9, A to D, a to d, F, *, # and \",\")");
  const Field& facility = FieldNamed("FacilityName");
  // The message gives the length and not the text, so it stays short even for a huge value.
  EXPECT_EQ(RefusalText(*RefusedText(facility, std::string(900000, 'A')), "FacilityName"),
            "\"FacilityName\" holds 900000 characters; the field takes at most 24");
}

}  // namespace
}  // namespace dialset
