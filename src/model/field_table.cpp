#include "field_table.h"

#include <stdexcept>

namespace dialset {

namespace {

constexpr std::string_view kPhoneTip =
    "   Phone Nr.:   Max Length = 24  char.   (F, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, A, B, C, D, *, # ) "
    " "
    "    ";
constexpr std::string_view kDelayTip =
    "   Delay in Minutes ( 2 digits :     . X    or   X   or   XY   )    :    Min Delay = .1 min,  "
    " "
    "Max Delay = 99 min.    ";
constexpr std::string_view kRedialTip = "   Redial:  Yes / No    ";
constexpr std::string_view kSilentTip = "   Silent:   Yes / No    ";
constexpr std::string_view kLightTip = "   Light:   White / Red / Green / Blue   ";
constexpr std::string_view kPrioTip = "    Priority :    Highest = 1       Lowest = 6    ";
constexpr std::string_view kFacilityTip =
    "   Facility Name:    Max. Length = 24 char.   [ Please, don't leave empty spaces ! ]   ";
constexpr std::string_view kRoomTip = "   Room Nr.:    Max. Length = 10 digits  ";
constexpr std::string_view kSerialTip =
    "   Serial Nr.:   Max Length = 14 char.  [ Please, don't leave empty spaces ! ]   ";

int WidthOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::PhoneNumber:
    case FieldKind::FacilityName:
      return 24;
    case FieldKind::MinuteDelay:
      return 2;
    case FieldKind::YesNo:
    case FieldKind::AtSource:
    case FieldKind::Light:
    case FieldKind::Priority:
      return 1;
    case FieldKind::MsDelay:
      return 4;
    case FieldKind::RoomNumber:
      return 10;
    case FieldKind::SerialNumber:
      return 14;
    case FieldKind::DateIndex:
      return 0;
  }
  return 0;
}

// Texts that the device pads with blanks and that hold none of their own are
// cut at the first blank when read back; choices, the millisecond delays and
// the date are taken as their places hold them.
bool CutsAtBlank(FieldKind kind) {
  switch (kind) {
    case FieldKind::PhoneNumber:
    case FieldKind::MinuteDelay:
    case FieldKind::FacilityName:
    case FieldKind::RoomNumber:
    case FieldKind::SerialNumber:
      return true;
    default:
      return false;
  }
}

using CK = CompareKind;
using CR = CheckRule;

// A place that moves on from one full source to the next: first + number * step.
struct Stepped {
  int first = 0;
  int step = 0;
  int For(int sourceNumber) const { return first == 0 ? 0 : first + sourceNumber * step; }
};

// A member of every full source: its facts, and its places for source number s.
struct SourceMemberInfo {
  SourceMember member;
  const char* name;
  FieldKind kind;
  const char* prefix;  // "Txt" or "Cmd"
  std::string_view tooltip;
  const char* column;  // the column's head, as spoken
  Stepped recordCell;
  Stepped recordPosition;
  int recordPlaces;
  Stepped paletteValue;
  Stepped paletteColour;
  std::optional<CompareKind> compare;
  std::optional<CheckRule> check;
  const char* checkWord;  // in the store check's failure name
};

constexpr SourceMemberInfo kSourceMembers[kSourceMemberCount] = {
    {SourceMember::PhNr1,
     "PhNr1",
     FieldKind::PhoneNumber,
     "Txt",
     kPhoneTip,
     "Phone # 1",
     {1, 2},
     {1, 0},
     24,
     {1, 8},
     {},
     CK::Text,
     {},
     ""},
    {SourceMember::PhNr2,
     "PhNr2",
     FieldKind::PhoneNumber,
     "Txt",
     kPhoneTip,
     "Phone # 2",
     {2, 2},
     {1, 0},
     24,
     {2, 8},
     {},
     CK::Text,
     {},
     ""},
    {SourceMember::Delay,
     "Delay",
     FieldKind::MinuteDelay,
     "Txt",
     kDelayTip,
     "Delay",
     {22, 0},
     {1, 2},
     2,
     {3, 8},
     {},
     CK::ValueAndFirstChar,
     CR::Delay,
     "Delay ,  there is NO VALUE !"},
    {SourceMember::Redial1,
     "Redial1",
     FieldKind::YesNo,
     "Cmd",
     kRedialTip,
     "Redial 1",
     {19, 0},
     {1, 2},
     1,
     {4, 8},
     {},
     CK::ValueAndFirstChar,
     CR::YesNo,
     "Redial1"},
    {SourceMember::Redial2,
     "Redial2",
     FieldKind::YesNo,
     "Cmd",
     kRedialTip,
     "Redial 2",
     {19, 0},
     {2, 2},
     1,
     {5, 8},
     {},
     CK::ValueAndFirstChar,
     CR::YesNo,
     "Redial2"},
    {SourceMember::Silent,
     "Silent",
     FieldKind::YesNo,
     "Cmd",
     kSilentTip,
     "Silent",
     {21, 0},
     {1, 1},
     1,
     {6, 8},
     {},
     CK::ValueAndFirstChar,
     CR::YesNo,
     "Silent"},
    {SourceMember::Light,
     "Light",
     FieldKind::Light,
     "Cmd",
     kLightTip,
     "Light",
     {21, 0},
     {9, 1},
     1,
     {7, 8},
     {8, 8},
     CK::ValueAndFirstChar,
     {},
     ""},
    {SourceMember::Prio,
     "Prio",
     FieldKind::Priority,
     "Cmd",
     kPrioTip,
     "Priority",
     {21, 0},
     {17, 1},
     1,
     {71, 1},
     {},
     CK::Value,
     CR::Priority,
     "Prio"},
};

// Only the first five sources are checked before a store.
bool CheckedBeforeStore(CallSource source) {
  return static_cast<int>(source) < static_cast<int>(CallSource::CodeBlue);
}

struct UnitMemberInfo {
  UnitMember member;
  const char* name;
  FieldKind kind;
  const char* green;
  const char* yellow;
  int yellowWidth;  // -1: as the Green width
  std::string_view tooltip;
  const char* spoken;
  const char* label;
  RecordPlace record;  // cutAtBlank comes from the kind
  PalettePlace palette;
  std::optional<CompareKind> compare;
  const char* verifyName;
  std::optional<CheckRule> check;
  const char* checkName;
  std::optional<UnitMember> delayFor;
};

constexpr UnitMemberInfo kUnitMembers[kUnitMemberCount] = {
    {UnitMember::StaffINPhNr,
     "StaffINPhNr",
     FieldKind::PhoneNumber,
     "TxtStaffINButtNewPhNr",
     "TxtStaffINButtPhNr",
     -1,
     kPhoneTip,
     "Presence IN, Phone #",
     "Presence IN: Phone #",
     {15, 1, 24},
     {57},
     CK::Text,
     "StaffIN -- PhNr",
     {},
     "",
     {}},
    {UnitMember::StaffOUTPhNr,
     "StaffOUTPhNr",
     FieldKind::PhoneNumber,
     "TxtStaffOUTButtNewPhNr",
     "TxtStaffOUTButtPhNr",
     -1,
     kPhoneTip,
     "Presence OUT, Phone #",
     "Presence OUT: Phone #",
     {16, 1, 24},
     {58},
     CK::Text,
     "StaffOUT -- PhNr",
     {},
     "",
     {}},
    {UnitMember::StaffInOutDelay,
     "StaffInOutDelay",
     FieldKind::MinuteDelay,
     "TxtStaffInOutButtNewDelay",
     "TxtStaffInOutButtDelay",
     0,
     kDelayTip,
     "Presence, Delay",
     "Presence IN/OUT: Delay",
     {22, 15, 2},
     {59},
     CK::ValueAndFirstChar,
     "StaffIn/Out -- Delay",
     {},
     "",
     {}},
    {UnitMember::StaffInOutSilent,
     "StaffInOutSilent",
     FieldKind::YesNo,
     "CmdStaffInOutButtNewSilent",
     "CmdStaffInOutButtSilent",
     -1,
     kSilentTip,
     "Presence, Silent",
     "Presence IN/OUT: Silent",
     {21, 8, 1},
     {60},
     CK::ValueAndFirstChar,
     "StaffIn/Out -- Silent",
     {},
     "",
     {}},
    {UnitMember::StaffINLight,
     "StaffINLight",
     FieldKind::Light,
     "CmdStaffINButtNewLight",
     "CmdStaffINButtLight",
     -1,
     kLightTip,
     "Presence IN, Light",
     "Presence IN: Light",
     {21, 16, 1},
     {61, 62},
     CK::ValueAndFirstChar,
     "StaffIN -- Light",
     {},
     "",
     {}},
    {UnitMember::MaintenancePhNr,
     "MaintenancePhNr",
     FieldKind::PhoneNumber,
     "TxtMaintenanceNewPhNr",
     "txtMaintenancePhNr",
     -1,
     kPhoneTip,
     "Maintenance, Phone #",
     "Maintenance: Phone #",
     {17, 1, 24},
     {81},
     CK::Text,
     "Maintenance -- PhNr",
     {},
     "",
     {}},
    {UnitMember::MaintenanceDelay,
     "MaintenanceDelay",
     FieldKind::MinuteDelay,
     "TxtMaintenanceNewDelay",
     "TxtMaintenanceDelay",
     -1,
     kDelayTip,
     "Maintenance, Delay",
     "Maintenance: Delay",
     {22, 17, 2},
     {82},
     CK::ValueAndFirstChar,
     "Maintenance -- Delay",
     {},
     "",
     {}},
    {UnitMember::CancelPhNr,
     "CancelPhNr",
     FieldKind::PhoneNumber,
     "TxtCancelNewPhNr",
     "TxtCancelPhNr",
     -1,
     kPhoneTip,
     "Cancel, Phone #",
     "Cancel Button: Phone #",
     {18, 1, 24},
     {80},
     CK::Text,
     "Cancel -- PhNr",
     {},
     "",
     {}},
    // Verify does not compare the cancel delay.
    {UnitMember::CancelDelay,
     "CancelDelay",
     FieldKind::MinuteDelay,
     "TxtCancelNewDelay",
     "TxtCancelDelay",
     -1,
     kDelayTip,
     "Cancel, Delay",
     "Cancel Button: Delay",
     {22, 19, 2},
     {83},
     {},
     "",
     CR::Delay,
     " Cancel -- Delay ,  there is NO VALUE ! ",
     UnitMember::CancelPhNr},
    {UnitMember::CancelByPhone,
     "CancelByPhone",
     FieldKind::YesNo,
     "CmdNewCancelByPhone",
     "CmdCancelByPhone",
     -1,
     "",
     "Cancel by Phone",
     "Cancel by Phone",
     {22, 22, 1},
     {88},
     CK::Text,
     ":  Cancel -- By Phone",
     CR::YesNo,
     " Cancel -- By Phone ",
     {}},
    // Hidden and never compared; the records and the palettes still carry it.
    {UnitMember::CancelAtSource,
     "CancelAtSource",
     FieldKind::AtSource,
     "CmdNewCancelAtSource",
     "CmdCancelAtSource",
     -1,
     "",
     "Cancel at Source",
     "Cancel at Source",
     {22, 21, 1},
     {87},
     {},
     "",
     {},
     "",
     {}},
    {UnitMember::FlashDelay,
     "FlashDelay",
     FieldKind::MsDelay,
     "txtNewHookFlashDelay",
     "txtHookFlashDelay",
     -1,
     "   The line stays ON hook during this time  :   Max = 9999 ms   ",
     "Various Delays, Flash",
     "Flash, ON hook",
     {20, 1, 4},
     {84},
     CK::ValueAndFirstChar,
     " ==> Various Delays [ms] ( F ) ",
     {},
     "",
     {}},
    {UnitMember::PreFlashDelay,
     "PreFlashDelay",
     FieldKind::MsDelay,
     "txtSpareNewDelay",
     "TxtSpareDelay",
     -1,
     "   The line stays OFF hook during this time, just before the link  :   Max = 9999 ms   ",
     "Various Delays, PreFlash",
     "preFlash, OFF hook",
     {20, 9, 4},
     {86},
     CK::ValueAndFirstChar,
     " ==> Various Delays [ms] ( pF ) ",
     {},
     "",
     {}},
    {UnitMember::PauseDelay,
     "PauseDelay",
     FieldKind::MsDelay,
     "txtNewVirgolaDelay",
     "txtVirgolaDelay",
     -1,
     "   Pause time  :   Max = 9999 ms   ",
     "Various Delays, Pause",
     "Pause",
     {20, 5, 4},
     {85},
     CK::ValueAndFirstChar,
     " ==> Various Delays [ms] ( Pause ) ",
     {},
     "",
     {}},
    {UnitMember::FacilityName,
     "FacilityName",
     FieldKind::FacilityName,
     "TxtNewFacilityName",
     "TxtFacilityName",
     -1,
     kFacilityTip,
     "Name",
     "Name",
     {23, 1, 24},
     {63},
     CK::CompactText,
     "FacilityName",
     {},
     "",
     {}},
    {UnitMember::RoomNr,
     "RoomNr",
     FieldKind::RoomNumber,
     "TxtNewRoomNr",
     "TxtRoomNr",
     -1,
     kRoomTip,
     "Room #",
     "Room #",
     {24, 1, 10},
     {64},
     CK::Value,
     "RoomNr",
     {},
     "",
     {}},
    {UnitMember::SerialNr,
     "SerialNr",
     FieldKind::SerialNumber,
     "TxtNewSerialNr",
     "TxtSerialNr",
     -1,
     kSerialTip,
     "Serial #",
     "Serial #",
     {24, 11, 14},
     {68},
     CK::CompactText,
     "SerialNr",
     {},
     "",
     {}},
    {UnitMember::YearIndex,
     "YearIndex",
     FieldKind::DateIndex,
     "ComboNewYear",
     "TxtYear",
     4,
     "",
     "Inst. Date, Year",
     "Inst. Date: Year",
     {20, 13, 2},
     {65},
     CK::YearRule,
     "Year",
     {},
     "",
     {}},
    {UnitMember::MonthIndex,
     "MonthIndex",
     FieldKind::DateIndex,
     "ComboNewMonth",
     "TxtMonth",
     5,
     "",
     "Inst. Date, Month",
     "Inst. Date: Month",
     {20, 15, 2},
     {66},
     CK::MonthRule,
     "Month",
     {},
     "",
     {}},
    {UnitMember::DateIndex,
     "DateIndex",
     FieldKind::DateIndex,
     "ComboNewDate",
     "TxtDate",
     5,
     "",
     "Inst. Date, Day",
     "Inst. Date: Day",
     {20, 17, 2},
     {67},
     CK::DateRule,
     "Date",
     {},
     "",
     {}},
};

// A label as it reads: its blanks, which only place line breaks, as one.
std::string Simplified(std::string_view label) {
  std::string out;
  for (char c : label)
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

Field SourceMemberField(CallSource source, const SourceMemberInfo& m) {
  const int s = static_cast<int>(source);
  const CallSourceInfo& info = InfoOf(source);
  const std::string stem(info.stem);
  const std::string messageName(info.messageName);
  Field f;
  f.id = SourceField(source, m.member);
  f.kind = m.kind;
  f.source = source;
  f.memberName = m.name;
  f.greenControl = std::string(m.prefix) + stem + "ButtNew" + m.name;
  f.yellowControl = std::string(m.prefix) + stem + "Butt" + m.name;
  f.width = WidthOf(m.kind);
  // The staff assist delay box of the Yellow Area has no limit.
  f.yellowWidth =
      (source == CallSource::StaffAsist && m.member == SourceMember::Delay) ? 0 : f.width;
  f.codeBlueRow = source == CallSource::CodeBlue;
  f.tooltip = m.tooltip;
  f.spokenName = SourceRowLabel(source) + ", " + m.column;
  f.label = SourceRowLabel(source) + ": " + m.column;
  f.record = {m.recordCell.For(s), m.recordPosition.For(s), m.recordPlaces, CutsAtBlank(m.kind)};
  // The staff assist light's colour is the one a palette line keeps without quotes.
  f.palette = {m.paletteValue.For(s), m.paletteColour.For(s),
               source == CallSource::StaffAsist && m.paletteColour.first != 0};
  f.compare = m.compare;
  f.verifyName = messageName + " -- " + m.name;
  // The message names this one field with wider dashes; it keeps them.
  if (source == CallSource::CallButt && m.member == SourceMember::PhNr2)
    f.verifyName = "CallButt  --  PhNr2";
  if (m.check && CheckedBeforeStore(source)) {
    f.check = m.check;
    f.checkName = " " + messageName + " -- " + m.checkWord + " ";
    if (m.member == SourceMember::Delay) {
      f.delayFor.push_back(SourceField(source, SourceMember::PhNr1));
      // Only the call button's second number is looked at.
      if (source == CallSource::CallButt)
        f.delayFor.push_back(SourceField(source, SourceMember::PhNr2));
    }
  }
  return f;
}

Field UnitMemberField(const UnitMemberInfo& m) {
  Field f;
  f.id = UnitField(m.member);
  f.kind = m.kind;
  f.memberName = m.name;
  f.greenControl = m.green;
  f.yellowControl = m.yellow;
  f.width = WidthOf(m.kind);
  f.yellowWidth = m.yellowWidth < 0 ? f.width : m.yellowWidth;
  f.tooltip = m.tooltip;
  f.spokenName = m.spoken;
  f.label = m.label;
  f.record = m.record;
  f.record.cutAtBlank = CutsAtBlank(m.kind);
  f.palette = m.palette;
  f.compare = m.compare;
  f.verifyName = m.verifyName;
  f.check = m.check;
  f.checkName = m.checkName;
  if (m.delayFor) f.delayFor.push_back(UnitField(*m.delayFor));
  return f;
}

std::vector<Field> BuildFields() {
  std::vector<Field> fields;
  fields.reserve(kFieldCount);
  for (int s = 0; s < kFullSourceCount; ++s)
    for (const auto& m : kSourceMembers)
      fields.push_back(SourceMemberField(static_cast<CallSource>(s), m));
  for (const auto& m : kUnitMembers) fields.push_back(UnitMemberField(m));
  for (Field& f : fields) f.filter = FilterOf(f.kind);
  return fields;
}

std::vector<FieldId> BuildVerifyOrder() {
  using U = UnitMember;
  std::vector<FieldId> order;
  for (int s = 0; s < kFullSourceCount; ++s)
    for (int m = 0; m < kSourceMemberCount; ++m)
      order.push_back(SourceField(static_cast<CallSource>(s), static_cast<SourceMember>(m)));
  for (U member : {U::MaintenancePhNr, U::MaintenanceDelay, U::StaffINPhNr, U::StaffOUTPhNr,
                   U::StaffInOutDelay, U::StaffInOutSilent, U::StaffINLight, U::FlashDelay,
                   U::PreFlashDelay, U::PauseDelay, U::CancelPhNr, U::CancelByPhone, U::RoomNr,
                   U::SerialNr, U::FacilityName, U::DateIndex, U::MonthIndex, U::YearIndex})
    order.push_back(UnitField(member));
  return order;
}

std::vector<FieldId> BuildStoreCheckOrder() {
  using M = SourceMember;
  std::vector<FieldId> order;
  // Every member of the sources that has a check, a group of members at a time.
  auto sourcesOf = [&](std::initializer_list<M> members) {
    for (int s = 0; s < kFullSourceCount; ++s)
      for (M member : members) {
        const FieldId id = SourceField(static_cast<CallSource>(s), member);
        if (FieldOf(id).check) order.push_back(id);
      }
  };
  sourcesOf({M::Redial1, M::Redial2});
  sourcesOf({M::Silent});
  sourcesOf({M::Prio});
  order.push_back(UnitField(UnitMember::CancelByPhone));
  sourcesOf({M::Delay});
  order.push_back(UnitField(UnitMember::CancelDelay));
  return order;
}

std::string SourceSettings::*SourceTextMember(SourceMember member) {
  switch (member) {
    case SourceMember::PhNr1:
      return &SourceSettings::PhNr1;
    case SourceMember::PhNr2:
      return &SourceSettings::PhNr2;
    case SourceMember::Delay:
      return &SourceSettings::Delay;
    case SourceMember::Redial1:
      return &SourceSettings::Redial1;
    case SourceMember::Redial2:
      return &SourceSettings::Redial2;
    case SourceMember::Silent:
      return &SourceSettings::Silent;
    case SourceMember::Light:
      return &SourceSettings::Light;
    case SourceMember::Prio:
      return &SourceSettings::Prio;
  }
  throw std::logic_error("unknown source member");
}

std::string UnitConfiguration::*UnitTextMember(UnitMember member) {
  switch (member) {
    case UnitMember::StaffINPhNr:
      return &UnitConfiguration::StaffINPhNr;
    case UnitMember::StaffOUTPhNr:
      return &UnitConfiguration::StaffOUTPhNr;
    case UnitMember::StaffInOutDelay:
      return &UnitConfiguration::StaffInOutDelay;
    case UnitMember::StaffInOutSilent:
      return &UnitConfiguration::StaffInOutSilent;
    case UnitMember::StaffINLight:
      return &UnitConfiguration::StaffINLight;
    case UnitMember::MaintenancePhNr:
      return &UnitConfiguration::MaintenancePhNr;
    case UnitMember::MaintenanceDelay:
      return &UnitConfiguration::MaintenanceDelay;
    case UnitMember::CancelPhNr:
      return &UnitConfiguration::CancelPhNr;
    case UnitMember::CancelDelay:
      return &UnitConfiguration::CancelDelay;
    case UnitMember::CancelByPhone:
      return &UnitConfiguration::CancelByPhone;
    case UnitMember::CancelAtSource:
      return &UnitConfiguration::CancelAtSource;
    case UnitMember::FlashDelay:
      return &UnitConfiguration::FlashDelay;
    case UnitMember::PreFlashDelay:
      return &UnitConfiguration::PreFlashDelay;
    case UnitMember::PauseDelay:
      return &UnitConfiguration::PauseDelay;
    case UnitMember::FacilityName:
      return &UnitConfiguration::FacilityName;
    case UnitMember::RoomNr:
      return &UnitConfiguration::RoomNr;
    case UnitMember::SerialNr:
      return &UnitConfiguration::SerialNr;
    case UnitMember::YearIndex:
      return &UnitConfiguration::YearText;
    case UnitMember::MonthIndex:
      return &UnitConfiguration::MonthText;
    case UnitMember::DateIndex:
      return &UnitConfiguration::DateText;
  }
  throw std::logic_error("unknown unit member");
}

bool IsSourceField(FieldId id) {
  return static_cast<int>(id) < kFullSourceCount * kSourceMemberCount;
}
int SourceIndexOf(FieldId id) {
  return static_cast<int>(id) / kSourceMemberCount;
}
SourceMember SourceMemberOf(FieldId id) {
  return static_cast<SourceMember>(static_cast<int>(id) % kSourceMemberCount);
}
UnitMember UnitMemberOf(FieldId id) {
  return static_cast<UnitMember>(static_cast<int>(id) - kFullSourceCount * kSourceMemberCount);
}

void CheckId(FieldId id) {
  if (static_cast<int>(id) < 0 || static_cast<int>(id) >= kFieldCount)
    throw std::out_of_range("field id");
}

}  // namespace

const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = BuildFields();
  return fields;
}

const Field& FieldOf(FieldId id) {
  CheckId(id);
  return Fields()[static_cast<int>(id)];
}

const std::vector<FieldId>& VerifyOrder() {
  static const std::vector<FieldId> order = BuildVerifyOrder();
  return order;
}

const std::vector<FieldId>& StoreCheckOrder() {
  static const std::vector<FieldId> order = BuildStoreCheckOrder();
  return order;
}

std::string SourceRowLabel(CallSource source) {
  return Simplified(InfoOf(source).greenLabel);
}

std::string SourceColumnLabel(SourceMember member) {
  return kSourceMembers[static_cast<int>(member)].column;
}

const Field* FindFieldByControl(std::string_view objectName) {
  for (const auto& f : Fields())
    if (f.greenControl == objectName || f.yellowControl == objectName) return &f;
  return nullptr;
}

std::string& TextOf(UnitConfiguration& config, FieldId id) {
  CheckId(id);
  if (IsSourceField(id))
    return config.Sources[SourceIndexOf(id)].*SourceTextMember(SourceMemberOf(id));
  return config.*UnitTextMember(UnitMemberOf(id));
}

const std::string& TextOf(const UnitConfiguration& config, FieldId id) {
  return TextOf(const_cast<UnitConfiguration&>(config), id);
}

int& LightColourOf(UnitConfiguration& config, FieldId id) {
  if (FieldOf(id).kind != FieldKind::Light) throw std::logic_error("not a light field");
  if (IsSourceField(id)) return config.Sources[SourceIndexOf(id)].LightColour;
  return config.StaffINLightColour;
}

int LightColourOf(const UnitConfiguration& config, FieldId id) {
  return LightColourOf(const_cast<UnitConfiguration&>(config), id);
}

int& DateIndexOf(UnitConfiguration& config, FieldId id) {
  if (id == UnitField(UnitMember::YearIndex)) return config.YearIndex;
  if (id == UnitField(UnitMember::MonthIndex)) return config.MonthIndex;
  if (id == UnitField(UnitMember::DateIndex)) return config.DateIndex;
  throw std::logic_error("not a date field");
}

int DateIndexOf(const UnitConfiguration& config, FieldId id) {
  return DateIndexOf(const_cast<UnitConfiguration&>(config), id);
}

KeyFilter FilterOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::PhoneNumber:
      return KeyFilter::PhoneKeys;
    case FieldKind::MinuteDelay:
    case FieldKind::MsDelay:
      return KeyFilter::DelayKeys;
    case FieldKind::RoomNumber:
      return KeyFilter::DigitKeys;
    case FieldKind::FacilityName:
    case FieldKind::SerialNumber:
      return KeyFilter::NoBlankKeys;
    default:
      return KeyFilter::None;
  }
}

std::string CutToWidth(std::string_view text, int width) {
  if (width <= 0 || static_cast<int>(text.size()) <= width) return std::string(text);
  return std::string(text.substr(0, width));
}

void CutToWidths(UnitConfiguration& config, Area area) {
  for (const auto& f : Fields()) {
    const int width = area == Area::Green ? f.width : f.yellowWidth;
    if (f.kind == FieldKind::DateIndex && area == Area::Green) continue;  // a list index
    // Toggle captions are set as they come (a palette or the device may give
    // any text); only typed fields and the Yellow date boxes have a width.
    if (f.IsToggle()) continue;
    std::string& text = TextOf(config, f.id);
    text = CutToWidth(text, width);
  }
}

}  // namespace dialset
