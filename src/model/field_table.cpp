// The one place that gives each field's facts. A full source's member is a
// row of kSourceMembers, the same for all seven sources but for the few
// exceptions named in SourceMemberField; every other field is a row of
// kUnitMembers. The orders below (Verify's, the store checks', the readers')
// refer to these rows; everything else that lists fields is made from them.
#include "field_table.h"

#include <stdexcept>

namespace dialset {

namespace {

// Adjacent literals join into one text, and the blanks inside the quotes are part of it.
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

// Gives the most characters a field of this kind may hold, where 0 means no limit, as CutToWidth
// reads it. A date gets 0 because the Green Area keeps it as a list index; the widths of its
// Yellow boxes stand in its own rows.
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
  // Reached only by a value outside the enumerators; it then counts as having no limit.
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
    // A new kind lands here and is read back uncut until it is added above.
    default:
      return false;
  }
}

using CK = CompareKind;
using CR = CheckRule;
using K = FieldKind;

// A place that moves on from one full source to the next: first + number * step.
struct Stepped {
  int first = 0;  // 0: none
  // With a step of 0 every source shares the same number, as the delays do with cell 22.
  int step = 0;
  // Source numbers count from 0. The first phone number's cell {1, 2} gives 1 for source 0, 5 for
  // source 2 and 13 for source 6. A first of 0 gives 0 whatever the step, so an absent place stays
  // absent for every source.
  int For(int sourceNumber) const { return first == 0 ? 0 : first + sourceNumber * step; }
};

// A member of every full source: its facts, and its places for source number s.
struct SourceMemberInfo {
  // Must equal the row's position in kSourceMembers, since lookups index the table by this number;
  // RowsInMemberOrder checks it. The rows name their members in the order declared here, as
  // designated initializers require.
  SourceMember member{};
  const char* name{};
  FieldKind kind{};
  // A pointer to member, so that one row reaches the same text in whichever source's settings
  // TextOf applies it to.
  std::string SourceSettings::*text;
  const char* prefix{};  // of the control names: "Txt" or "Cmd"
  std::string_view tooltip{};
  const char* column{};  // the column's head, as read
  const char* greenDefault = "";
  // The two phone numbers take a cell each per source: odd cells 1 to 13 for the first, even cells
  // 2 to 14 for the second. The other members share a cell among the sources and move by position
  // instead.
  Stepped recordCell{};
  // Counts from 1. In cell 21 the silent flags take 1 to 7, the lights 9 to 15 and the priorities
  // 17 to 23; position 8 and position 16 belong to the presence rows of kUnitMembers. A changed
  // step or start must not run into a neighbour.
  Stepped recordPosition{};
  // How many characters the field takes from its position on. Delays need 2, which is why their
  // position steps by 2: 1, 3, 5 and so on up to 13.
  int recordPlaces = 0;
  // Seven texts and the light's colour make blocks of eight, so source 0 has 1 to 8 and source 6
  // has 49 to 56. The priority stands outside the blocks, at 71 to 77.
  Stepped paletteValue{};
  // Given by the light alone; a first of 0 also tells SourceMemberField that the member has no
  // colour in a palette line.
  Stepped paletteColour{};
  // Left empty, the member stays out of Verify's order for all sources.
  std::optional<CompareKind> compare{};
  // Takes effect just for the sources CheckedBeforeStore accepts, though the row is shared by all
  // of them.
  std::optional<CheckRule> check{};
  // Comes after the source's message name and a dash, with a blank at each end. It can hold more
  // than the member's name, as the delay's does.
  const char* checkWord = "";  // in the store check's failure name
};

// In SourceMember order.
constexpr SourceMemberInfo kSourceMembers[kSourceMemberCount] = {
    {.member = SourceMember::PhNr1,
     .name = "PhNr1",
     .kind = K::PhoneNumber,
     .text = &SourceSettings::PhNr1,
     .prefix = "Txt",
     .tooltip = kPhoneTip,
     .column = "Phone # 1",
     .recordCell = {1, 2},
     .recordPosition = {1, 0},
     .recordPlaces = 24,
     .paletteValue = {1, 8},
     .compare = CK::Text},
    {.member = SourceMember::PhNr2,
     .name = "PhNr2",
     .kind = K::PhoneNumber,
     .text = &SourceSettings::PhNr2,
     .prefix = "Txt",
     .tooltip = kPhoneTip,
     .column = "Phone # 2",
     .recordCell = {2, 2},
     .recordPosition = {1, 0},
     .recordPlaces = 24,
     .paletteValue = {2, 8},
     .compare = CK::Text},
    {.member = SourceMember::Delay,
     .name = "Delay",
     .kind = K::MinuteDelay,
     .text = &SourceSettings::Delay,
     .prefix = "Txt",
     .tooltip = kDelayTip,
     .column = "Delay",
     .greenDefault = ".1",
     .recordCell = {22, 0},
     .recordPosition = {1, 2},
     .recordPlaces = 2,
     .paletteValue = {3, 8},
     .compare = CK::ValueAndFirstChar,
     .check = CR::Delay,
     .checkWord = "Delay ,  there is NO VALUE !"},
    {.member = SourceMember::Redial1,
     .name = "Redial1",
     .kind = K::YesNo,
     .text = &SourceSettings::Redial1,
     .prefix = "Cmd",
     .tooltip = kRedialTip,
     .column = "Redial 1",
     .greenDefault = "Y",
     .recordCell = {19, 0},
     .recordPosition = {1, 2},
     .recordPlaces = 1,
     .paletteValue = {4, 8},
     .compare = CK::ValueAndFirstChar,
     .check = CR::YesNo,
     .checkWord = "Redial1"},
    {.member = SourceMember::Redial2,
     .name = "Redial2",
     .kind = K::YesNo,
     .text = &SourceSettings::Redial2,
     .prefix = "Cmd",
     .tooltip = kRedialTip,
     .column = "Redial 2",
     .greenDefault = "Y",
     .recordCell = {19, 0},
     .recordPosition = {2, 2},
     .recordPlaces = 1,
     .paletteValue = {5, 8},
     .compare = CK::ValueAndFirstChar,
     .check = CR::YesNo,
     .checkWord = "Redial2"},
    {.member = SourceMember::Silent,
     .name = "Silent",
     .kind = K::YesNo,
     .text = &SourceSettings::Silent,
     .prefix = "Cmd",
     .tooltip = kSilentTip,
     .column = "Silent",
     .greenDefault = "N",
     .recordCell = {21, 0},
     .recordPosition = {1, 1},
     .recordPlaces = 1,
     .paletteValue = {6, 8},
     .compare = CK::ValueAndFirstChar,
     .check = CR::YesNo,
     .checkWord = "Silent"},
    {.member = SourceMember::Light,
     .name = "Light",
     .kind = K::Light,
     .text = &SourceSettings::Light,
     .prefix = "Cmd",
     .tooltip = kLightTip,
     .column = "Light",
     .recordCell = {21, 0},
     .recordPosition = {9, 1},
     .recordPlaces = 1,
     .paletteValue = {7, 8},
     .paletteColour = {8, 8},
     .compare = CK::ValueAndFirstChar},
    {.member = SourceMember::Prio,
     .name = "Prio",
     .kind = K::Priority,
     .text = &SourceSettings::Prio,
     .prefix = "Cmd",
     .tooltip = kPrioTip,
     .column = "Priority",
     .greenDefault = "6",
     .recordCell = {21, 0},
     .recordPosition = {17, 1},
     .recordPlaces = 1,
     .paletteValue = {71, 1},
     .compare = CK::Value,
     .check = CR::Priority,
     .checkWord = "Prio"},
};

// Only the first five sources are checked before a store.
bool CheckedBeforeStore(CallSource source) {
  // The cut is made by the enumerators' numbers, so the order of CallSource matters: CodeBlue and
  // whatever follows it get no check, and a source placed before it would get one.
  return static_cast<int>(source) < static_cast<int>(CallSource::CodeBlue);
}

// A member outside the full sources, with all its facts.
struct UnitMemberInfo {
  // Must equal the row's position in kUnitMembers, for the same reason as in the source table:
  // TextOf finds the row by this number.
  UnitMember member{};
  const char* name{};
  FieldKind kind{};
  std::string UnitConfiguration::*text;  // for a date, the Yellow Area's text
  // Control names are written out in full here, because they follow no common pattern: one starts
  // with "txt", another with "Txt", and "New" changes its place. FindFieldByControl compares them
  // exactly, case included.
  const char* green{};
  const char* yellow{};
  // A 0 is not the same as -1: it lifts the limit, as for the presence delay, while -1 copies the
  // Green width. The date rows must give a width of their own, since the width of their kind is 0.
  int yellowWidth = -1;  // -1: as the Green width
  std::string_view tooltip{};
  const char* spoken{};
  const char* label{};
  const char* greenDefault = "";
  // Cell, first position and number of places. Neighbours share a cell: in cell 24 the room number
  // has 1 to 10 and the serial number 11 to 24, so widening one moves into the other.
  RecordPlace record{};  // cutAtBlank comes from the kind
  // The text's place, then the colour's where there is one: the presence light has 61 and 62.
  // Other rows give the first number alone.
  PalettePlace palette{};
  // A row with a rule here is still not compared until BuildVerifyOrder lists its member, and a
  // listed member without a rule makes the building of the comparisons throw.
  std::optional<CompareKind> compare{};
  const char* verifyName = "";
  std::optional<CheckRule> check{};
  const char* checkName = "";
  // The phone number a checked delay belongs to. The cancel delay is the one row that names it.
  std::optional<UnitMember> delayFor{};
  // The presence delay and silent flag serve both IN and OUT but are placed under StaffIN. Rows
  // without a place here, such as the three millisecond delays, belong to no source's line.
  std::optional<FormPlace> form{};  // where the history's table of sources shows it
};

using S = CallSource;
using M = SourceMember;
using U = UnitMember;

// In UnitMember order.
constexpr UnitMemberInfo kUnitMembers[kUnitMemberCount] = {
    {.member = U::StaffINPhNr,
     .name = "StaffINPhNr",
     .kind = K::PhoneNumber,
     .text = &UnitConfiguration::StaffINPhNr,
     .green = "TxtStaffINButtNewPhNr",
     .yellow = "TxtStaffINButtPhNr",
     .tooltip = kPhoneTip,
     .spoken = "Presence IN, Phone #",
     .label = "Presence IN: Phone #",
     .record = {15, 1, 24},
     .palette = {57},
     .compare = CK::Text,
     .verifyName = "StaffIN -- PhNr",
     .form = FormPlace{S::StaffIN, M::PhNr1}},
    {.member = U::StaffOUTPhNr,
     .name = "StaffOUTPhNr",
     .kind = K::PhoneNumber,
     .text = &UnitConfiguration::StaffOUTPhNr,
     .green = "TxtStaffOUTButtNewPhNr",
     .yellow = "TxtStaffOUTButtPhNr",
     .tooltip = kPhoneTip,
     .spoken = "Presence OUT, Phone #",
     .label = "Presence OUT: Phone #",
     .record = {16, 1, 24},
     .palette = {58},
     .compare = CK::Text,
     .verifyName = "StaffOUT -- PhNr",
     .form = FormPlace{S::StaffOUT, M::PhNr1}},
    {.member = U::StaffInOutDelay,
     .name = "StaffInOutDelay",
     .kind = K::MinuteDelay,
     .text = &UnitConfiguration::StaffInOutDelay,
     .green = "TxtStaffInOutButtNewDelay",
     .yellow = "TxtStaffInOutButtDelay",
     .yellowWidth = 0,
     .tooltip = kDelayTip,
     .spoken = "Presence, Delay",
     .label = "Presence IN/OUT: Delay",
     .greenDefault = ".1",
     .record = {22, 15, 2},
     .palette = {59},
     .compare = CK::ValueAndFirstChar,
     .verifyName = "StaffIn/Out -- Delay",
     .form = FormPlace{S::StaffIN, M::Delay}},
    {.member = U::StaffInOutSilent,
     .name = "StaffInOutSilent",
     .kind = K::YesNo,
     .text = &UnitConfiguration::StaffInOutSilent,
     .green = "CmdStaffInOutButtNewSilent",
     .yellow = "CmdStaffInOutButtSilent",
     .tooltip = kSilentTip,
     .spoken = "Presence, Silent",
     .label = "Presence IN/OUT: Silent",
     .greenDefault = "N",
     .record = {21, 8, 1},
     .palette = {60},
     .compare = CK::ValueAndFirstChar,
     .verifyName = "StaffIn/Out -- Silent",
     .form = FormPlace{S::StaffIN, M::Silent}},
    {.member = U::StaffINLight,
     .name = "StaffINLight",
     .kind = K::Light,
     .text = &UnitConfiguration::StaffINLight,
     .green = "CmdStaffINButtNewLight",
     .yellow = "CmdStaffINButtLight",
     .tooltip = kLightTip,
     .spoken = "Presence IN, Light",
     .label = "Presence IN: Light",
     .record = {21, 16, 1},
     .palette = {61, 62},
     .compare = CK::ValueAndFirstChar,
     .verifyName = "StaffIN -- Light",
     .form = FormPlace{S::StaffIN, M::Light}},
    {.member = U::MaintenancePhNr,
     .name = "MaintenancePhNr",
     .kind = K::PhoneNumber,
     .text = &UnitConfiguration::MaintenancePhNr,
     .green = "TxtMaintenanceNewPhNr",
     .yellow = "txtMaintenancePhNr",
     .tooltip = kPhoneTip,
     .spoken = "Maintenance, Phone #",
     .label = "Maintenance: Phone #",
     .record = {17, 1, 24},
     .palette = {81},
     .compare = CK::Text,
     .verifyName = "Maintenance -- PhNr",
     .form = FormPlace{S::Maintenance, M::PhNr1}},
    {.member = U::MaintenanceDelay,
     .name = "MaintenanceDelay",
     .kind = K::MinuteDelay,
     .text = &UnitConfiguration::MaintenanceDelay,
     .green = "TxtMaintenanceNewDelay",
     .yellow = "TxtMaintenanceDelay",
     .tooltip = kDelayTip,
     .spoken = "Maintenance, Delay",
     .label = "Maintenance: Delay",
     .greenDefault = ".1",
     .record = {22, 17, 2},
     .palette = {82},
     .compare = CK::ValueAndFirstChar,
     .verifyName = "Maintenance -- Delay",
     .form = FormPlace{S::Maintenance, M::Delay}},
    {.member = U::CancelPhNr,
     .name = "CancelPhNr",
     .kind = K::PhoneNumber,
     .text = &UnitConfiguration::CancelPhNr,
     .green = "TxtCancelNewPhNr",
     .yellow = "TxtCancelPhNr",
     .tooltip = kPhoneTip,
     .spoken = "Cancel, Phone #",
     .label = "Cancel Button: Phone #",
     .record = {18, 1, 24},
     .palette = {80},
     .compare = CK::Text,
     .verifyName = "Cancel -- PhNr",
     .form = FormPlace{S::Cancel, M::PhNr1}},
    // Verify does not compare the cancel delay.
    {.member = U::CancelDelay,
     .name = "CancelDelay",
     .kind = K::MinuteDelay,
     .text = &UnitConfiguration::CancelDelay,
     .green = "TxtCancelNewDelay",
     .yellow = "TxtCancelDelay",
     .tooltip = kDelayTip,
     .spoken = "Cancel, Delay",
     .label = "Cancel Button: Delay",
     .greenDefault = ".1",
     .record = {22, 19, 2},
     .palette = {83},
     .check = CR::Delay,
     .checkName = " Cancel -- Delay ,  there is NO VALUE ! ",
     .delayFor = U::CancelPhNr,
     .form = FormPlace{S::Cancel, M::Delay}},
    {.member = U::CancelByPhone,
     .name = "CancelByPhone",
     .kind = K::YesNo,
     .text = &UnitConfiguration::CancelByPhone,
     .green = "CmdNewCancelByPhone",
     .yellow = "CmdCancelByPhone",
     .spoken = "Cancel by Phone",
     .label = "Cancel by Phone",
     .greenDefault = "N",
     .record = {22, 22, 1},
     .palette = {88},
     .compare = CK::Text,
     .verifyName = ":  Cancel -- By Phone",
     .check = CR::YesNo,
     .checkName = " Cancel -- By Phone "},
    // Hidden and never compared; the records and the palettes still carry it.
    {.member = U::CancelAtSource,
     .name = "CancelAtSource",
     .kind = K::AtSource,
     .text = &UnitConfiguration::CancelAtSource,
     .green = "CmdNewCancelAtSource",
     .yellow = "CmdCancelAtSource",
     .spoken = "Cancel at Source",
     .label = "Cancel at Source",
     .greenDefault = "N",
     .record = {22, 21, 1},
     .palette = {87}},
    {.member = U::FlashDelay,
     .name = "FlashDelay",
     .kind = K::MsDelay,
     .text = &UnitConfiguration::FlashDelay,
     .green = "txtNewHookFlashDelay",
     .yellow = "txtHookFlashDelay",
     .tooltip = "   The line stays ON hook during this time  :   Max = 9999 ms   ",
     .spoken = "Various Delays, Flash",
     .label = "Flash, ON hook",
     .greenDefault = "600",
     .record = {20, 1, 4},
     .palette = {84},
     .compare = CK::ValueAndFirstChar,
     .verifyName = " ==> Various Delays [ms] ( F ) "},
    {.member = U::PreFlashDelay,
     .name = "PreFlashDelay",
     .kind = K::MsDelay,
     .text = &UnitConfiguration::PreFlashDelay,
     .green = "txtSpareNewDelay",
     .yellow = "TxtSpareDelay",
     .tooltip =
         "   The line stays OFF hook during this time, just before the link  :   Max = 9999 ms   ",
     .spoken = "Various Delays, PreFlash",
     .label = "preFlash, OFF hook",
     .greenDefault = "200",
     .record = {20, 9, 4},
     .palette = {86},
     .compare = CK::ValueAndFirstChar,
     .verifyName = " ==> Various Delays [ms] ( pF ) "},
    {.member = U::PauseDelay,
     .name = "PauseDelay",
     .kind = K::MsDelay,
     .text = &UnitConfiguration::PauseDelay,
     .green = "txtNewVirgolaDelay",
     .yellow = "txtVirgolaDelay",
     .tooltip = "   Pause time  :   Max = 9999 ms   ",
     .spoken = "Various Delays, Pause",
     .label = "Pause",
     .greenDefault = "500",
     .record = {20, 5, 4},
     .palette = {85},
     .compare = CK::ValueAndFirstChar,
     .verifyName = " ==> Various Delays [ms] ( Pause ) "},
    {.member = U::FacilityName,
     .name = "FacilityName",
     .kind = K::FacilityName,
     .text = &UnitConfiguration::FacilityName,
     .green = "TxtNewFacilityName",
     .yellow = "TxtFacilityName",
     .tooltip = kFacilityTip,
     .spoken = "Name",
     .label = "Name",
     .record = {23, 1, 24},
     .palette = {63},
     .compare = CK::CompactText,
     .verifyName = "FacilityName"},
    {.member = U::RoomNr,
     .name = "RoomNr",
     .kind = K::RoomNumber,
     .text = &UnitConfiguration::RoomNr,
     .green = "TxtNewRoomNr",
     .yellow = "TxtRoomNr",
     .tooltip = kRoomTip,
     .spoken = "Room #",
     .label = "Room #",
     .record = {24, 1, 10},
     .palette = {64},
     .compare = CK::Value,
     .verifyName = "RoomNr"},
    {.member = U::SerialNr,
     .name = "SerialNr",
     .kind = K::SerialNumber,
     .text = &UnitConfiguration::SerialNr,
     .green = "TxtNewSerialNr",
     .yellow = "TxtSerialNr",
     .tooltip = kSerialTip,
     .spoken = "Serial #",
     .label = "Serial #",
     .record = {24, 11, 14},
     .palette = {68},
     .compare = CK::CompactText,
     .verifyName = "SerialNr"},
    {.member = U::YearIndex,
     .name = "YearIndex",
     .kind = K::DateIndex,
     .text = &UnitConfiguration::YearText,
     .green = "ComboNewYear",
     .yellow = "TxtYear",
     .yellowWidth = 4,
     .spoken = "Inst. Date, Year",
     .label = "Inst. Date: Year",
     .record = {20, 13, 2},
     .palette = {65},
     .compare = CK::YearRule,
     .verifyName = "Year"},
    {.member = U::MonthIndex,
     .name = "MonthIndex",
     .kind = K::DateIndex,
     .text = &UnitConfiguration::MonthText,
     .green = "ComboNewMonth",
     .yellow = "TxtMonth",
     .yellowWidth = 5,
     .spoken = "Inst. Date, Month",
     .label = "Inst. Date: Month",
     .record = {20, 15, 2},
     .palette = {66},
     .compare = CK::MonthRule,
     .verifyName = "Month"},
    {.member = U::DateIndex,
     .name = "DateIndex",
     .kind = K::DateIndex,
     .text = &UnitConfiguration::DateText,
     .green = "ComboNewDate",
     .yellow = "TxtDate",
     .yellowWidth = 5,
     .spoken = "Inst. Date, Day",
     .label = "Inst. Date: Day",
     .record = {20, 17, 2},
     .palette = {67},
     .compare = CK::DateRule,
     .verifyName = "Date"},
};

// Compares each row's member with its index while compiling. A table with too few rows fails too:
// the rows left over are filled with member 0, which does not equal their index.
constexpr bool RowsInMemberOrder() {
  for (int i = 0; i < kSourceMemberCount; ++i)
    if (static_cast<int>(kSourceMembers[i].member) != i) return false;
  for (int i = 0; i < kUnitMemberCount; ++i)
    if (static_cast<int>(kUnitMembers[i].member) != i) return false;
  return true;
}
// Without this a row put in the wrong place would compile, and TextOf would then read and write
// another field's text.
static_assert(RowsInMemberOrder(), "a member's row stands at its member's number");

// The orders in which Verify compares and the store checks run, as lists of
// the fields they take. The full sources' members come from their rows.
std::vector<FieldId> BuildVerifyOrder() {
  std::vector<FieldId> order;
  // Source by source, each with its members in table order. All eight members have a rule, so the
  // seven sources give 56 ids, and the 18 named below bring the list to 74.
  for (int s = 0; s < kFullSourceCount; ++s)
    for (const auto& m : kSourceMembers)
      if (m.compare) order.push_back(SourceField(static_cast<CallSource>(s), m.member));
  // Written out because this order is not the table's: maintenance comes before presence, and the
  // date runs day, month, year. CancelDelay and CancelAtSource are left out, having no rule.
  for (U member : {U::MaintenancePhNr, U::MaintenanceDelay, U::StaffINPhNr, U::StaffOUTPhNr,
                   U::StaffInOutDelay, U::StaffInOutSilent, U::StaffINLight, U::FlashDelay,
                   U::PreFlashDelay, U::PauseDelay, U::CancelPhNr, U::CancelByPhone, U::RoomNr,
                   U::SerialNr, U::FacilityName, U::DateIndex, U::MonthIndex, U::YearIndex})
    order.push_back(UnitField(member));
  return order;
}

std::vector<FieldId> BuildStoreCheckOrder() {
  std::vector<FieldId> order;
  // The checked members of the sources, a group of members at a time.
  auto sourcesOf = [&](std::initializer_list<M> members) {
    // Sources outside, members inside: for the redial group that gives source 0's Redial1 and
    // Redial2, then source 1's pair. Swapping the loops would change the order of the checks.
    for (int s = 0; s < kFullSourceCount; ++s)
      for (M member : members) {
        const FieldId id = SourceField(static_cast<CallSource>(s), member);
        // Asks the finished field and not the shared row, because the row has a check even for
        // sources that are not checked. The first five sources pass, the last two drop out.
        if (FieldOf(id).check) order.push_back(id);
      }
  };
  // The groups follow one another as called: ten redials, five silent flags, five priorities,
  // cancel by phone, five delays and the cancel delay, 27 checks in all.
  sourcesOf({M::Redial1, M::Redial2});
  sourcesOf({M::Silent});
  sourcesOf({M::Prio});
  order.push_back(UnitField(U::CancelByPhone));
  sourcesOf({M::Delay});
  order.push_back(UnitField(U::CancelDelay));
  return order;
}

// The settings outside the full sources in the order a reader of the history
// meets them.
std::vector<FieldId> BuildReaderOrder(ReaderList list) {
  // Filled by the chosen case and turned into ids at the end. A list value without a case would
  // leave it empty and give an empty order.
  std::vector<U> members;
  switch (list) {
    case ReaderList::ReportPresence:
      // A setting may stand in more than one list: CancelByPhone is here and in HistorySettings,
      // as are the delays and the date in theirs.
      members = {U::StaffINPhNr,      U::StaffINLight,    U::StaffOUTPhNr,     U::StaffInOutDelay,
                 U::StaffInOutSilent, U::MaintenancePhNr, U::MaintenanceDelay, U::CancelPhNr,
                 U::CancelDelay,      U::CancelByPhone,   U::CancelAtSource};
      break;
    case ReaderList::ReportDelays:
      members = {U::FlashDelay, U::PreFlashDelay, U::PauseDelay};
      break;
    case ReaderList::ReportDate:
      members = {U::YearIndex, U::MonthIndex, U::DateIndex};
      break;
    case ReaderList::HistorySettings:
      members = {U::CancelByPhone, U::FlashDelay, U::PreFlashDelay, U::PauseDelay, U::FacilityName,
                 U::RoomNr,        U::SerialNr,   U::YearIndex,     U::MonthIndex, U::DateIndex};
      break;
  }
  std::vector<FieldId> order;
  for (U member : members) order.push_back(UnitField(member));
  return order;
}

// A label as it reads: its blanks, which only place line breaks, as one.
std::string Simplified(std::string_view label) {
  // A blank is taken only after a character that is not one, which drops leading blanks and
  // shortens runs; the last loop removes one left at the end. "  Call   Button " becomes "Call
  // Button". Tabs and line feeds are not treated as blanks.
  std::string out;
  for (char c : label)
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Joins what the row says for all sources with what InfoOf says about this one. Exceptions for a
// single source belong here, since a change in the row would reach all seven.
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
  // With a stem of X, the first phone number's boxes are "TxtXButtNewPhNr1" in the Green Area and
  // "TxtXButtPhNr1" in the Yellow Area.
  f.greenControl = std::string(m.prefix) + stem + "ButtNew" + m.name;
  f.yellowControl = std::string(m.prefix) + stem + "Butt" + m.name;
  f.width = WidthOf(m.kind);
  // The staff assist delay box of the Yellow Area has no limit.
  f.yellowWidth =
      (source == CallSource::StaffAsist && m.member == SourceMember::Delay) ? 0 : f.width;
  // GreenAreaDefaults and EmptyYellowArea hand this to LightOffColour, so it has a bearing on the
  // light's starting colour.
  f.codeBlueRow = source == CallSource::CodeBlue;
  f.tooltip = m.tooltip;
  f.spokenName = SourceRowLabel(source) + ", " + m.column;
  f.label = SourceRowLabel(source) + ": " + m.column;
  f.greenDefault = m.greenDefault;
  // Source 2's delay comes out as cell 22, position 1 + 2 * 2 = 5, 2 places, cut at the first
  // blank.
  f.record = {m.recordCell.For(s), m.recordPosition.For(s), m.recordPlaces, CutsAtBlank(m.kind)};
  // The staff assist light's colour is the one a palette line keeps without quotes.
  f.palette = {m.paletteValue.For(s), m.paletteColour.For(s),
               source == CallSource::StaffAsist && m.paletteColour.first != 0};
  f.compare = m.compare;
  f.verifyName = messageName + " -- " + m.name;
  // The message names this one field with wider dashes; it keeps them.
  if (source == CallSource::CallButt && m.member == SourceMember::PhNr2)
    f.verifyName = "CallButt  --  PhNr2";
  // Both must hold: the member has a rule and the source is among those checked. Otherwise check,
  // checkName and delayFor all keep their starting state, and BuildStoreCheckOrder passes the
  // field by.
  if (m.check && CheckedBeforeStore(source)) {
    f.check = m.check;
    f.checkName = " " + messageName + " -- " + m.checkWord + " ";
    if (m.member == SourceMember::Delay) {
      // The first number is added for every checked source, so the list has one entry, or two for
      // the call button.
      f.delayFor.push_back(SourceField(source, SourceMember::PhNr1));
      // Only the call button's second number is looked at.
      if (source == CallSource::CallButt)
        f.delayFor.push_back(SourceField(source, SourceMember::PhNr2));
    }
  }
  // A full source's field stands in its own source's line; the unit rows have to name their place.
  f.form = FormPlace{source, m.member};
  return f;
}

// Copies a row of kUnitMembers. It sets neither source nor codeBlueRow, so both keep what Field
// starts them with.
Field UnitMemberField(const UnitMemberInfo& m) {
  Field f;
  f.id = UnitField(m.member);
  f.kind = m.kind;
  f.memberName = m.name;
  f.greenControl = m.green;
  f.yellowControl = m.yellow;
  f.width = WidthOf(m.kind);
  // Any negative number takes the Green width, while 0 passes through as no limit.
  f.yellowWidth = m.yellowWidth < 0 ? f.width : m.yellowWidth;
  f.tooltip = m.tooltip;
  f.spokenName = m.spoken;
  f.label = m.label;
  f.greenDefault = m.greenDefault;
  f.record = m.record;
  // Has to follow the line above, which overwrites the whole record place, this flag included.
  f.record.cutAtBlank = CutsAtBlank(m.kind);
  f.palette = m.palette;
  f.compare = m.compare;
  f.verifyName = m.verifyName;
  f.check = m.check;
  f.checkName = m.checkName;
  // The row can name one field at most, but Field keeps a list because the call button's delay has
  // two.
  if (m.delayFor) f.delayFor.push_back(UnitField(*m.delayFor));
  f.form = m.form;
  return f;
}

// The order of the two loops is the numbering of the ids: FieldOf uses an id as an index into this
// list. Sources come first, each with its eight members, then the unit members, which makes 56 +
// 20 = 76 fields.
std::vector<Field> BuildFields() {
  std::vector<Field> fields;
  fields.reserve(kFieldCount);
  for (int s = 0; s < kFullSourceCount; ++s)
    for (const auto& m : kSourceMembers)
      fields.push_back(SourceMemberField(static_cast<CallSource>(s), m));
  for (const auto& m : kUnitMembers) fields.push_back(UnitMemberField(m));
  // Derived from the kind for both sorts of field, so no row can give a filter that disagrees with
  // it.
  for (Field& f : fields) f.filter = FilterOf(f.kind);
  return fields;
}

// Ids 0 to 55 belong to the full sources and 56 to 75 to the unit. A negative id would pass as a
// source field, so callers check the range first.
bool IsSourceField(FieldId id) {
  return static_cast<int>(id) < kFullSourceCount * kSourceMemberCount;
}
// Valid for source fields alone. Id 19 gives 19 / 8 = 2, the third source.
int SourceIndexOf(FieldId id) {
  return static_cast<int>(id) / kSourceMemberCount;
}
// The remainder picks the member: 19 % 8 = 3, which is Redial1.
SourceMember SourceMemberOf(FieldId id) {
  return static_cast<SourceMember>(static_cast<int>(id) % kSourceMemberCount);
}
// Valid for unit fields alone: id 64 gives 64 - 56 = 8, CancelDelay. A source's id would come out
// negative.
UnitMember UnitMemberOf(FieldId id) {
  return static_cast<UnitMember>(static_cast<int>(id) - kFullSourceCount * kSourceMemberCount);
}

// An id can be any number cast to the enum, so this stands before the lookups that use it as an
// index.
void CheckId(FieldId id) {
  if (static_cast<int>(id) < 0 || static_cast<int>(id) >= kFieldCount)
    throw std::out_of_range("field id");
}

}  // namespace

const std::vector<Field>& Fields() {
  // Built at the first call and kept until the program ends, so references and pointers into it
  // stay valid. BuildFields and what it calls must not ask for Fields() or FieldOf: entering this
  // initialization again while it runs is undefined.
  static const std::vector<Field> fields = BuildFields();
  return fields;
}

const Field& FieldOf(FieldId id) {
  CheckId(id);
  // Right only because BuildFields lays the fields down in id order.
  return Fields()[static_cast<int>(id)];
}

const std::vector<FieldId>& VerifyOrder() {
  static const std::vector<FieldId> order = BuildVerifyOrder();
  return order;
}

const std::vector<FieldId>& StoreCheckOrder() {
  // The first call may also build the field list, because BuildStoreCheckOrder goes through
  // FieldOf.
  static const std::vector<FieldId> order = BuildStoreCheckOrder();
  return order;
}

std::string SourceRowLabel(CallSource source) {
  // SourceMemberField starts both the spoken name and the label with this text, so a change to a
  // source's greenLabel shows in both.
  return Simplified(InfoOf(source).greenLabel);
}

std::string SourceColumnLabel(SourceMember member) {
  // Indexes the table directly, without a range check; the member must be a real one.
  return kSourceMembers[static_cast<int>(member)].column;
}

const std::vector<FieldId>& ReaderOrder(ReaderList list) {
  // All four orders are built together at the first call. They must stand in ReaderList's own
  // order, because the return below picks one by its number.
  static const std::vector<FieldId> orders[] = {
      BuildReaderOrder(ReaderList::ReportPresence), BuildReaderOrder(ReaderList::ReportDelays),
      BuildReaderOrder(ReaderList::ReportDate), BuildReaderOrder(ReaderList::HistorySettings)};
  return orders[static_cast<int>(list)];
}

// Looks through both areas' names and returns the first field that has the name, or null when none
// has it, which the caller must test. The result does not tell which area the control belongs to.
const Field* FindFieldByControl(std::string_view objectName) {
  for (const auto& f : Fields())
    if (f.greenControl == objectName || f.yellowControl == objectName) return &f;
  return nullptr;
}

std::string& TextOf(UnitConfiguration& config, FieldId id) {
  // Comes first because the split below would take a negative id for a source field and index
  // outside the arrays.
  CheckId(id);
  if (IsSourceField(id))
    return config.Sources[SourceIndexOf(id)].*
           kSourceMembers[static_cast<int>(SourceMemberOf(id))].text;
  // For the three date fields this is the Yellow Area's text; their Green value is reached through
  // DateIndexOf.
  return config.*kUnitMembers[static_cast<int>(UnitMemberOf(id))].text;
}

const std::string& TextOf(const UnitConfiguration& config, FieldId id) {
  // The cast lets both versions share one lookup. Nothing is written on the way, and the caller
  // gets the text back as const.
  return TextOf(const_cast<UnitConfiguration&>(config), id);
}

int& LightColourOf(UnitConfiguration& config, FieldId id) {
  // FieldOf throws out_of_range for a bad id before the kind is looked at; a valid id of another
  // kind ends in logic_error.
  if (FieldOf(id).kind != FieldKind::Light) throw std::logic_error("not a light field");
  if (IsSourceField(id)) return config.Sources[SourceIndexOf(id)].LightColour;
  // The presence light is the one light outside the full sources, so it needs no further test. A
  // second such light would need its own branch, or it would share this colour.
  return config.StaffINLightColour;
}

int LightColourOf(const UnitConfiguration& config, FieldId id) {
  return LightColourOf(const_cast<UnitConfiguration&>(config), id);
}

// Gives the list index that the Green Area keeps for a date, which Compare sets against the Yellow
// text. An id that is none of the three, even one out of range, throws logic_error.
int& DateIndexOf(UnitConfiguration& config, FieldId id) {
  if (id == UnitField(UnitMember::YearIndex)) return config.YearIndex;
  if (id == UnitField(UnitMember::MonthIndex)) return config.MonthIndex;
  if (id == UnitField(UnitMember::DateIndex)) return config.DateIndex;
  throw std::logic_error("not a date field");
}

int DateIndexOf(const UnitConfiguration& config, FieldId id) {
  return DateIndexOf(const_cast<UnitConfiguration&>(config), id);
}

// Both sorts of delay share one filter, and so do the facility name and the serial number. Kinds
// not named, such as the toggles and the dates, get none.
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
  // A width of 0 or less means no limit. Otherwise the count is in bytes: "12.5" at width 2
  // becomes "12", and a text of just that length stays whole.
  if (width <= 0 || static_cast<int>(text.size()) <= width) return std::string(text);
  return std::string(text.substr(0, width));
}

// Trims the texts of one area in place. The caller must name the area the configuration stands
// for, since the widths can differ: the staff assist delay is cut to 2 in the Green Area and left
// whole in the Yellow.
void CutToWidths(UnitConfiguration& config, Area area) {
  for (const auto& f : Fields()) {
    const int width = area == Area::Green ? f.width : f.yellowWidth;
    // Here the text behind the field is the Yellow Area's, so it is not touched.
    if (f.kind == FieldKind::DateIndex && area == Area::Green) continue;  // a list index
    // Toggle captions are set as they come (a palette or the device may give
    // any text); only typed fields and the Yellow date boxes have a width.
    if (f.IsToggle()) continue;
    std::string& text = TextOf(config, f.id);
    // CutToWidth returns a new string, so reading and replacing the same text do not disturb each
    // other. Running this twice changes nothing more.
    text = CutToWidth(text, width);
  }
}

}  // namespace dialset
