#pragma once
// Values that the gate for values from outside the keyboard must refuse: for
// each kind of field, a character the field does not take, one character
// more than its width, and a NUL. Shared by the tests of every door (JSON,
// palette files, the history).
#include <string>
#include <vector>

#include "model/field_table.h"

namespace dialset::test {

struct GateCase {
  const char* name;     // for the test's trace
  FieldId field;        // the field that holds the value
  std::string value;    // what the file holds
  std::string because;  // what the refusal must tell: "0x3C", "25 characters"
};

inline std::vector<GateCase> GateCases() {
  using S = SourceMember;
  using U = UnitMember;
  struct Kind {
    const char* name;
    FieldId field;
    std::string forbidden;  // holds one character the field does not take
    std::string because;    // that character's code
    int width;
  };
  // A forbidden character that a palette line can carry too: no double
  // quote, no line break.
  const Kind kinds[] = {
      {"phone number", SourceField(CallSource::CallButt, S::PhNr1), "12<3", "0x3C", 24},
      {"presence phone", UnitField(U::StaffINPhNr), "5f", "0x66", 24},
      {"minute delay", SourceField(CallSource::BedButt, S::Delay), "1a", "0x61", 2},
      {"yes/no", SourceField(CallSource::Pendant, S::Redial2), "y", "0x79", 1},
      {"at source", UnitField(U::CancelAtSource), "X", "0x58", 1},
      {"light", SourceField(CallSource::CodeBlue, S::Light), "P", "0x50", 1},
      {"priority", SourceField(CallSource::StaffAsist, S::Prio), "7", "0x37", 1},
      {"millisecond delay", UnitField(U::PauseDelay), "5-0", "0x2D", 4},
      {"facility name", UnitField(U::FacilityName), "St\x1B]0;owned\x07", "0x1B", 24},
      {"room number", UnitField(U::RoomNr), "12 3", "0x20", 10},
      {"serial number", UnitField(U::SerialNr),
       "SN\x7F"
       "1",
       "0x7F", 14},
  };
  std::vector<GateCase> cases;
  for (const Kind& k : kinds) {
    cases.push_back({k.name, k.field, k.forbidden, k.because});
    // One more than the width, of a character the field takes.
    const bool choice = k.width == 1;
    const FieldKind kind = FieldOf(k.field).kind;
    const char fill = !choice                       ? '1'
                      : kind == FieldKind::Priority ? '1'
                      : kind == FieldKind::Light    ? 'W'
                                                    : 'Y';
    cases.push_back({k.name, k.field, std::string(static_cast<size_t>(k.width) + 1, fill),
                     std::to_string(k.width + 1) + " characters"});
    cases.push_back({k.name, k.field,
                     choice ? std::string(1, '\0')
                            : std::string("1\0"
                                          "2",
                                          3),
                     "0x00"});
  }
  return cases;
}

}  // namespace dialset::test
