/*
 * Puts commands, outcomes, ports and field values into words, some for the history file and some
 * for a reader. One table serves both directions between an outcome and its stored word, so what
 * is written reads back as the same outcome. Input that the code does not know falls back to a
 * plain answer, not an error.
 */
#include "event_words.h"

#include "model/parameter_list.h"

namespace dialset {

namespace {

struct OutcomeName {
  EventOutcome outcome;
  const char* word;
};
// An outcome without a row here would be written as "failed" and read back as Failed.
// EventRowProblem has its own list of outcomes, which must grow with this one.
constexpr OutcomeName kOutcomeWords[] = {
    {EventOutcome::Read, "read"},
    {EventOutcome::Verified, "verified"},
    {EventOutcome::VerifyFailed, "verify failed"},
    {EventOutcome::AnsweredNo, "answered No"},
    {EventOutcome::Failed, "failed"},
};

}  // namespace

std::string SourceLabel(CallSource source) {
  return SourceRowLabel(source);
}

std::string MemberLabel(SourceMember member) {
  return SourceColumnLabel(member);
}

std::string FieldLabel(const Field& field) {
  return field.label;
}

std::string CommandWord(DeviceCommandKind kind) {
  return kind == DeviceCommandKind::Store ? "STORE" : "READ";
}

std::string OutcomeWord(EventOutcome outcome) {
  for (const auto& o : kOutcomeWords)
    if (o.outcome == outcome) return o.word;
  return "failed";
}

// Read is never a result here, since Done is taken as a verified STORE. An outcome without a case
// of its own becomes Failed.
EventOutcome EventOutcomeOf(DeviceOutcome outcome) {
  switch (outcome) {
    case DeviceOutcome::Done:
      return EventOutcome::Verified;
    case DeviceOutcome::Declined:
      return EventOutcome::AnsweredNo;
    case DeviceOutcome::VerifyFailed:
      return EventOutcome::VerifyFailed;
    default:
      return EventOutcome::Failed;
  }
}

// The match is exact, including case, so "Verified" would give Failed.
EventOutcome OutcomeFromWord(const std::string& word) {
  for (const auto& o : kOutcomeWords)
    if (word == o.word) return o.outcome;
  return EventOutcome::Failed;
}

// The target wins whenever there is one. Port 3 without a target gives "COM3"; with neither, the
// text is empty.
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
  // Reached only by a value outside the enumerators, as each case above returns.
  return "Failed";
}

// Padding is removed before anything is compared. A letter or number without a word of its own is
// returned as it stands, so an unexpected value stays visible.
std::string ValueInWords(FieldKind kind, const std::string& raw) {
  const std::string text = WithoutPadding(raw);
  // This return also makes sure that front() below is never called on an empty text.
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
      // A value starting with a point gets a leading zero: ".1" becomes "0.1 min", while "1.5"
      // becomes "1.5 min".
      return (text.front() == '.' ? "0" + text : text) + " min";
    case FieldKind::MsDelay:
      return text + " ms";
    default:
      return text;
  }
}

}  // namespace dialset
