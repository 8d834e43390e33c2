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

struct SourceMemberInfo {
  SourceMember member;
  const char* name;
  FieldKind kind;
  const char* prefix;  // "Txt" or "Cmd"
  std::string_view tooltip;
  const char* column;  // the column's head, as spoken
};

constexpr SourceMemberInfo kSourceMembers[kSourceMemberCount] = {
    {SourceMember::PhNr1, "PhNr1", FieldKind::PhoneNumber, "Txt", kPhoneTip, "Phone # 1"},
    {SourceMember::PhNr2, "PhNr2", FieldKind::PhoneNumber, "Txt", kPhoneTip, "Phone # 2"},
    {SourceMember::Delay, "Delay", FieldKind::MinuteDelay, "Txt", kDelayTip, "Delay"},
    {SourceMember::Redial1, "Redial1", FieldKind::YesNo, "Cmd", kRedialTip, "Redial 1"},
    {SourceMember::Redial2, "Redial2", FieldKind::YesNo, "Cmd", kRedialTip, "Redial 2"},
    {SourceMember::Silent, "Silent", FieldKind::YesNo, "Cmd", kSilentTip, "Silent"},
    {SourceMember::Light, "Light", FieldKind::Light, "Cmd", kLightTip, "Light"},
    {SourceMember::Prio, "Prio", FieldKind::Priority, "Cmd", kPrioTip, "Priority"},
};

struct UnitMemberInfo {
  UnitMember member;
  const char* name;
  FieldKind kind;
  const char* green;
  const char* yellow;
  int yellowWidth;  // -1: as the Green width
  std::string_view tooltip;
  const char* spoken;
};

constexpr UnitMemberInfo kUnitMembers[kUnitMemberCount] = {
    {UnitMember::StaffINPhNr, "StaffINPhNr", FieldKind::PhoneNumber, "TxtStaffINButtNewPhNr",
     "TxtStaffINButtPhNr", -1, kPhoneTip, "Presence IN, Phone #"},
    {UnitMember::StaffOUTPhNr, "StaffOUTPhNr", FieldKind::PhoneNumber, "TxtStaffOUTButtNewPhNr",
     "TxtStaffOUTButtPhNr", -1, kPhoneTip, "Presence OUT, Phone #"},
    {UnitMember::StaffInOutDelay, "StaffInOutDelay", FieldKind::MinuteDelay,
     "TxtStaffInOutButtNewDelay", "TxtStaffInOutButtDelay", 0, kDelayTip, "Presence, Delay"},
    {UnitMember::StaffInOutSilent, "StaffInOutSilent", FieldKind::YesNo,
     "CmdStaffInOutButtNewSilent", "CmdStaffInOutButtSilent", -1, kSilentTip, "Presence, Silent"},
    {UnitMember::StaffINLight, "StaffINLight", FieldKind::Light, "CmdStaffINButtNewLight",
     "CmdStaffINButtLight", -1, kLightTip, "Presence IN, Light"},
    {UnitMember::MaintenancePhNr, "MaintenancePhNr", FieldKind::PhoneNumber,
     "TxtMaintenanceNewPhNr", "txtMaintenancePhNr", -1, kPhoneTip, "Maintenance, Phone #"},
    {UnitMember::MaintenanceDelay, "MaintenanceDelay", FieldKind::MinuteDelay,
     "TxtMaintenanceNewDelay", "TxtMaintenanceDelay", -1, kDelayTip, "Maintenance, Delay"},
    {UnitMember::CancelPhNr, "CancelPhNr", FieldKind::PhoneNumber, "TxtCancelNewPhNr",
     "TxtCancelPhNr", -1, kPhoneTip, "Cancel, Phone #"},
    {UnitMember::CancelDelay, "CancelDelay", FieldKind::MinuteDelay, "TxtCancelNewDelay",
     "TxtCancelDelay", -1, kDelayTip, "Cancel, Delay"},
    {UnitMember::CancelByPhone, "CancelByPhone", FieldKind::YesNo, "CmdNewCancelByPhone",
     "CmdCancelByPhone", -1, "", "Cancel by Phone"},
    {UnitMember::CancelAtSource, "CancelAtSource", FieldKind::AtSource, "CmdNewCancelAtSource",
     "CmdCancelAtSource", -1, "", "Cancel at Source"},
    {UnitMember::FlashDelay, "FlashDelay", FieldKind::MsDelay, "txtNewHookFlashDelay",
     "txtHookFlashDelay", -1, "   The line stays ON hook during this time  :   Max = 9999 ms   ",
     "Various Delays, Flash"},
    {UnitMember::PreFlashDelay, "PreFlashDelay", FieldKind::MsDelay, "txtSpareNewDelay",
     "TxtSpareDelay", -1,
     "   The line stays OFF hook during this time, just before the link  :   Max = 9999 ms   ",
     "Various Delays, PreFlash"},
    {UnitMember::PauseDelay, "PauseDelay", FieldKind::MsDelay, "txtNewVirgolaDelay",
     "txtVirgolaDelay", -1, "   Pause time  :   Max = 9999 ms   ", "Various Delays, Pause"},
    {UnitMember::FacilityName, "FacilityName", FieldKind::FacilityName, "TxtNewFacilityName",
     "TxtFacilityName", -1, kFacilityTip, "Name"},
    {UnitMember::RoomNr, "RoomNr", FieldKind::RoomNumber, "TxtNewRoomNr", "TxtRoomNr", -1, kRoomTip,
     "Room #"},
    {UnitMember::SerialNr, "SerialNr", FieldKind::SerialNumber, "TxtNewSerialNr", "TxtSerialNr", -1,
     kSerialTip, "Serial #"},
    {UnitMember::YearIndex, "YearIndex", FieldKind::DateIndex, "ComboNewYear", "TxtYear", 4, "",
     "Inst. Date, Year"},
    {UnitMember::MonthIndex, "MonthIndex", FieldKind::DateIndex, "ComboNewMonth", "TxtMonth", 5, "",
     "Inst. Date, Month"},
    {UnitMember::DateIndex, "DateIndex", FieldKind::DateIndex, "ComboNewDate", "TxtDate", 5, "",
     "Inst. Date, Day"},
};

// A label as it reads: its blanks, which only place line breaks, as one.
std::string Simplified(std::string_view label) {
  std::string out;
  for (char c : label)
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::vector<Field> BuildFields() {
  std::vector<Field> fields;
  fields.reserve(kFieldCount);
  for (int s = 0; s < kFullSourceCount; ++s) {
    const auto source = static_cast<CallSource>(s);
    const std::string stem(InfoOf(source).stem);
    for (const auto& m : kSourceMembers) {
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
      f.spokenName = Simplified(InfoOf(source).greenLabel) + ", " + m.column;
      fields.push_back(std::move(f));
    }
  }
  for (const auto& m : kUnitMembers) {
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
    fields.push_back(std::move(f));
  }
  return fields;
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
