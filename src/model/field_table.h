#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "call_source.h"
#include "key_filters.h"
#include "unit_configuration.h"

namespace dialset {

enum class FieldKind {
  PhoneNumber,
  MinuteDelay,
  YesNo,
  AtSource,  // the hidden cancel-at-source choice: a yes/no with its own cycle
  Light,
  Priority,
  MsDelay,
  FacilityName,
  RoomNumber,
  SerialNumber,
  DateIndex,
};

// The members of a full call source that have a control of their own. The
// light's colour travels with the light.
enum class SourceMember { PhNr1, PhNr2, Delay, Redial1, Redial2, Silent, Light, Prio };
constexpr int kSourceMemberCount = 8;

// The members of a configuration outside the seven full sources.
enum class UnitMember {
  StaffINPhNr,
  StaffOUTPhNr,
  StaffInOutDelay,
  StaffInOutSilent,
  StaffINLight,
  MaintenancePhNr,
  MaintenanceDelay,
  CancelPhNr,
  CancelDelay,
  CancelByPhone,
  CancelAtSource,
  FlashDelay,
  PreFlashDelay,
  PauseDelay,
  FacilityName,
  RoomNr,
  SerialNr,
  YearIndex,
  MonthIndex,
  DateIndex,
};
constexpr int kUnitMemberCount = 20;
constexpr int kFieldCount = kFullSourceCount * kSourceMemberCount + kUnitMemberCount;  // 76

// A row of the field table: 0..55 are the full sources' members (eight per
// source, in source order), 56..75 the unit members.
enum class FieldId : int {};

constexpr FieldId SourceField(CallSource source, SourceMember member) {
  return FieldId{static_cast<int>(source) * kSourceMemberCount + static_cast<int>(member)};
}
constexpr FieldId UnitField(UnitMember member) {
  return FieldId{kFullSourceCount * kSourceMemberCount + static_cast<int>(member)};
}

// How Verify compares a Yellow Area field with its Green Area twin.
enum class CompareKind {
  Text,               // equal character by character
  ValueAndFirstChar,  // equal numeric values and the same first character
  Value,              // equal numeric values
  CompactText,        // equal once every character of code 32 or below is dropped
  DateRule,
  MonthRule,
  YearRule,
};

// What the Green Area must hold before a store.
enum class CheckRule {
  YesNo,     // exactly "Y" or "N"
  Priority,  // exactly one of "1" to "6"
  Delay,     // a phone number that is not empty needs a delay worth more than 0
};

// A field's places in the parameter records; cell 0 when the records do not
// carry it. A date takes the places of its list index.
struct RecordPlace {
  int cell = 0;             // 1 to 24
  int position = 0;         // first character, counted from 1
  int places = 0;           // characters it takes; the text is padded with blanks to it
  bool cutAtBlank = false;  // on unpacking, the value is cut at its first blank
};

// A field's places among the 88 fields of a palette line, counted from 1; 0
// for none. A light keeps its caption and its colour; a date its list index.
struct PalettePlace {
  int value = 0;
  int colour = 0;
  bool bareColour = false;  // the colour is written without quotes
};

// Where the history's table of call sources shows a field: the row of its
// call source, in the column of its member or of the members of its kind.
struct FormPlace {
  CallSource row;
  SourceMember column;
};

// Everything the program knows of one field. The table of these is the one
// place that gives a field's facts; the lists in Verify's, the store checks',
// the records' and the palettes' orders refer to its rows.
struct Field {
  FieldId id;
  FieldKind kind;
  // The source the field belongs to, for the full sources; otherwise empty.
  std::optional<CallSource> source;
  std::string memberName;              // "PhNr1", "StaffINPhNr", ...
  std::string greenControl;            // objectName of the Green Area control
  std::string yellowControl;           // objectName of the Yellow Area control
  int width = 0;                       // most characters in the Green Area; 0 for a list
  int yellowWidth = 0;                 // most characters in the Yellow Area; 0 for no limit
  bool codeBlueRow = false;            // the light of the Code Blue row has its own off colour
  KeyFilter filter = KeyFilter::None;  // of the Green Area editor
  std::string tooltip;                 // of the Green Area control
  // What the field is called aloud, the same in both areas: its row and its
  // column as the window labels them ("CALL Button, Phone # 1").
  std::string spokenName;
  // Its name for a reader of the history and the report ("CALL Button: Delay").
  std::string label;
  std::string greenDefault;  // the Green Area's value at start-up; empty for none
  RecordPlace record;
  PalettePlace palette;
  // How Verify compares it, and the name its failure message gives; empty for
  // a field Verify does not compare.
  std::optional<CompareKind> compare;
  std::string verifyName;
  // What a store requires of it, and the name its failure message gives.
  std::optional<CheckRule> check;
  std::string checkName;
  std::vector<FieldId> delayFor;  // the phone numbers the delay rule looks at
  // Its cell in the history's table of call sources; empty for a setting the
  // history shows a line each.
  std::optional<FormPlace> form;

  bool IsToggle() const {
    return kind == FieldKind::YesNo || kind == FieldKind::AtSource || kind == FieldKind::Light ||
           kind == FieldKind::Priority;
  }
};

// All 76 rows, in FieldId order.
const std::vector<Field>& Fields();
const Field& FieldOf(FieldId id);
const Field* FindFieldByControl(std::string_view objectName);  // Green or Yellow name

// The text a field holds in a configuration. For a date field this is the
// Yellow Area's text; the Green Area's list index is DateIndexOf.
std::string& TextOf(UnitConfiguration& config, FieldId id);
const std::string& TextOf(const UnitConfiguration& config, FieldId id);

// The colour of a light field.
int& LightColourOf(UnitConfiguration& config, FieldId id);
int LightColourOf(const UnitConfiguration& config, FieldId id);

// The list index of a date field (Green Area).
int& DateIndexOf(UnitConfiguration& config, FieldId id);
int DateIndexOf(const UnitConfiguration& config, FieldId id);

// The fields Verify compares, in the order in which it runs the comparisons.
const std::vector<FieldId>& VerifyOrder();
// The fields checked before a store, in the order in which the checks run; a
// delay is checked once for each phone number it belongs to.
const std::vector<FieldId>& StoreCheckOrder();

// The settings outside the full sources in the order a reader meets them: the
// report's tables of presence, maintenance and cancel, of the various delays
// and of the installation date, and the history window's list of settings.
enum class ReaderList { ReportPresence, ReportDelays, ReportDate, HistorySettings };
const std::vector<FieldId>& ReaderOrder(ReaderList list);

// The heads of the window's rows and columns as a reader sees them, the
// blanks that lay them out dropped: "CALL Button", "Phone # 1".
std::string SourceRowLabel(CallSource source);
std::string SourceColumnLabel(SourceMember member);

// The Green Area key filter of a kind of field. Every typed field of a kind
// gets its kind's filter, so that no blank can reach a value that the device
// would cut at it.
KeyFilter FilterOf(FieldKind kind);

// A text that program logic puts into a field keeps at most the field's width.
std::string CutToWidth(std::string_view text, int width);
// Cuts every text of the configuration to the widths of the area's fields.
void CutToWidths(UnitConfiguration& config, Area area);

}  // namespace dialset
