#include "event_words.h"

#include "model/parameter_list.h"

namespace dialset {

namespace {

struct OutcomeName {
  EventOutcome outcome;
  const char* word;
};
constexpr OutcomeName kOutcomeWords[] = {
    {EventOutcome::Read, "read"},
    {EventOutcome::Verified, "verified"},
    {EventOutcome::VerifyFailed, "verify failed"},
    {EventOutcome::AnsweredNo, "answered No"},
    {EventOutcome::Failed, "failed"},
};

// The window's labels, with the blanks that lay them out dropped.
std::string Spaced(std::string_view label) {
  std::string spaced;
  for (char c : label)
    if (c != ' ' || (!spaced.empty() && spaced.back() != ' ')) spaced += c;
  return spaced;
}

const char* UnitLabel(UnitMember member) {
  switch (member) {
    case UnitMember::StaffINPhNr:
      return "Presence IN: Phone #";
    case UnitMember::StaffOUTPhNr:
      return "Presence OUT: Phone #";
    case UnitMember::StaffInOutDelay:
      return "Presence IN/OUT: Delay";
    case UnitMember::StaffInOutSilent:
      return "Presence IN/OUT: Silent";
    case UnitMember::StaffINLight:
      return "Presence IN: Light";
    case UnitMember::MaintenancePhNr:
      return "Maintenance: Phone #";
    case UnitMember::MaintenanceDelay:
      return "Maintenance: Delay";
    case UnitMember::CancelPhNr:
      return "Cancel Button: Phone #";
    case UnitMember::CancelDelay:
      return "Cancel Button: Delay";
    case UnitMember::CancelByPhone:
      return "Cancel by Phone";
    case UnitMember::CancelAtSource:
      return "Cancel at Source";
    case UnitMember::FlashDelay:
      return "Flash, ON hook";
    case UnitMember::PreFlashDelay:
      return "preFlash, OFF hook";
    case UnitMember::PauseDelay:
      return "Pause";
    case UnitMember::FacilityName:
      return "Name";
    case UnitMember::RoomNr:
      return "Room #";
    case UnitMember::SerialNr:
      return "Serial #";
    case UnitMember::YearIndex:
      return "Inst. Date: Year";
    case UnitMember::MonthIndex:
      return "Inst. Date: Month";
    case UnitMember::DateIndex:
      return "Inst. Date: Day";
  }
  return "";
}

}  // namespace

std::string SourceLabel(CallSource source) {
  return Spaced(InfoOf(source).greenLabel);
}

std::string MemberLabel(SourceMember member) {
  switch (member) {
    case SourceMember::PhNr1:
      return "Phone # 1";
    case SourceMember::PhNr2:
      return "Phone # 2";
    case SourceMember::Delay:
      return "Delay";
    case SourceMember::Redial1:
      return "Redial 1";
    case SourceMember::Redial2:
      return "Redial 2";
    case SourceMember::Silent:
      return "Silent";
    case SourceMember::Light:
      return "Light";
    case SourceMember::Prio:
      return "Priority";
  }
  return "";
}

std::string FieldLabel(const Field& field) {
  const int id = static_cast<int>(field.id);
  if (field.source)
    return SourceLabel(*field.source) + ": " +
           MemberLabel(static_cast<SourceMember>(id % kSourceMemberCount));
  return UnitLabel(static_cast<UnitMember>(id - kFullSourceCount * kSourceMemberCount));
}

std::string CommandWord(DeviceCommandKind kind) {
  return kind == DeviceCommandKind::Store ? "STORE" : "READ";
}

std::string OutcomeWord(EventOutcome outcome) {
  for (const auto& o : kOutcomeWords)
    if (o.outcome == outcome) return o.word;
  return "failed";
}

EventOutcome OutcomeFromWord(const std::string& word) {
  for (const auto& o : kOutcomeWords)
    if (word == o.word) return o.outcome;
  return EventOutcome::Failed;
}

std::string PortText(const DeviceEvent& event) {
  if (!event.portTarget.empty() || event.port <= 0) return event.portTarget;
  return "COM" + std::to_string(event.port);
}

std::string VerdictLine(const DeviceEvent& event) {
  switch (event.outcome) {
    case EventOutcome::Read:
      return "Read: the unit's settings were received";
    case EventOutcome::Verified:
      return "Verified: the unit holds what was stored";
    case EventOutcome::VerifyFailed:
      return "Verify failed at " + event.outcomeText;
    case EventOutcome::AnsweredNo:
      return "Answered No: nothing was stored";
    case EventOutcome::Failed:
      return event.outcomeText.empty() ? "Failed" : "Failed: " + event.outcomeText;
  }
  return "Failed";
}

std::string ValueInWords(FieldKind kind, const std::string& raw) {
  const std::string text = WithoutPadding(raw);
  if (text.empty()) return kind == FieldKind::Light ? "none" : "-";
  switch (kind) {
    case FieldKind::YesNo:
    case FieldKind::AtSource:
      if (text == "Y") return "yes";
      if (text == "N") return "no";
      return text;
    case FieldKind::Light:
      if (text == "W") return "white";
      if (text == "R") return "red";
      if (text == "G") return "green";
      if (text == "B") return "blue";
      return text;
    case FieldKind::Priority:
      if (text == "1") return "1 (highest)";
      if (text == "6") return "6 (lowest)";
      return text;
    case FieldKind::MinuteDelay:
      return (text.front() == '.' ? "0" + text : text) + " min";
    case FieldKind::MsDelay:
      return text + " ms";
    default:
      return text;
  }
}

}  // namespace dialset
