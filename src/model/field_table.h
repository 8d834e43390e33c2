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

struct Field {
  FieldId id;
  FieldKind kind;
  // The source the field belongs to, for the full sources; otherwise empty.
  std::optional<CallSource> source;
  std::string memberName;     // "PhNr1", "StaffINPhNr", ...
  std::string greenControl;   // objectName of the Green Area control
  std::string yellowControl;  // objectName of the Yellow Area control
  int width = 0;              // most characters in the Green Area; 0 for a list
  int yellowWidth = 0;        // most characters in the Yellow Area; 0 for no limit
  bool codeBlueRow = false;   // the light of the Code Blue row has its own off colour
  std::string tooltip;        // of the Green Area control
  // What the field is called aloud, the same in both areas: its row and its
  // column as the window labels them ("CALL Button, Phone # 1").
  std::string spokenName;

  bool IsText() const {
    return kind == FieldKind::PhoneNumber || kind == FieldKind::MinuteDelay ||
           kind == FieldKind::MsDelay || kind == FieldKind::FacilityName ||
           kind == FieldKind::RoomNumber || kind == FieldKind::SerialNumber;
  }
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

// The Green Area key filter of a kind of field. Every typed field of a kind
// gets its kind's filter, so that no blank can reach a value that the device
// would cut at it.
KeyFilter FilterOf(FieldKind kind);

// A text that program logic puts into a field keeps at most the field's width.
std::string CutToWidth(std::string_view text, int width);
// Cuts every text of the configuration to the widths of the area's fields.
void CutToWidths(UnitConfiguration& config, Area area);

}  // namespace dialset
