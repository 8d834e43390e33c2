#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "field_table.h"
#include "unit_configuration.h"

namespace dialset {

// The one gate for values that reach the Green Area without the keyboard (a
// JSON file, a palette file, an event of the history): each value must be one
// that typing or a click could have given its field, and one that the unit's
// records can carry. Built from the field table: the field's key filter, its
// width, and for the choices their captions.
//
// - A typed field takes only what its key filter takes as typed keys (never a
//   control character or DEL), at most its width. A millisecond delay may
//   end in the blanks that fill its places, as the unit sends it.
// - A yes/no, light or priority choice is one of its captions, or empty or a
//   blank (the unit's "not set", which packs to the same blank).
// - A date index lies in its list.
// - The facility name is the whole of record 23: 24 dashes would read back as
//   the unit's end marker, so a read could never get past it.
//
// The protocol's command characters ("?", "!", "^", "<", ">") need no rule of
// their own: records travel by count, 24 characters after each ready mark,
// so the unit and the PC take them as data; the phone, delay and room filters
// refuse them anyway.
enum class RefusalKind {
  Character,  // a character the field does not take
  Length,     // more characters than the field's width
  DateIndex,  // outside its list
  EndMarker,  // a record that would read as the end marker
};

struct ValueRefusal {
  FieldId field{};
  RefusalKind kind = RefusalKind::Character;
  unsigned char character = 0;  // Character
  std::size_t length = 0;       // Length: the value's; DateIndex: unused
  int index = 0;                // DateIndex
};

// The first value, in field table order, that the gate refuses; nothing when
// every value passes. Date indexes are looked at only when `withDate` (a
// palette carries none).
std::optional<ValueRefusal> FirstRefusedValue(const UnitConfiguration& green, bool withDate = true);

// The refusal of one field's text, or nothing when typing could have given it.
// Not for date fields.
std::optional<ValueRefusal> RefusedText(const Field& field, std::string_view text);

// "CallButt -- PhNr1" for a member of a full call source, its member name
// otherwise: the names that Verify's and the palette's messages use.
std::string FieldNameInMessages(FieldId id);

// Why a value is refused, after the name given for the field:
// `"CallButt.PhNr1" holds the character 0x3C, which the field does not take
// (it takes 0 to 9, A to D, a to d, F, *, # and ",")`.
std::string RefusalText(const ValueRefusal& refusal, std::string_view fieldName);

}  // namespace dialset
