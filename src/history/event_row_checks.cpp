/*
 * Decides whether an event may be kept and gives the first problem found as a phrase, or an empty
 * string when there is none. Small helpers check the form of single texts, and EventRowProblem
 * applies them member by member together with fixed ranges and lengths. The records come last, as
 * whole lists.
 */
#include "history/event_row_checks.h"

#include <QString>

#include "history/event_words.h"
#include "model/technician.h"

namespace dialset {

namespace {

// Takes only the lower-case form with dashes at 8, 13, 18 and 23; upper-case hex digits are
// refused.
bool IsUuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Bytes from 0x80 up are refused whether char is signed (they are below 0x20) or not (they are
// above 0x7e). An empty text passes, so a member that must be filled needs its own check.
bool IsPrintableAscii(const std::string& text, size_t longest) {
  if (text.size() > longest) return false;
  for (const char c : text)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

// UnpackRecords has the same limit of 512 bytes. Raising it only here would let in events whose
// packed records could not be read back.
constexpr size_t kLongestRecord = 512;
constexpr size_t kLongestMessages = 64 * 1024;

}  // namespace

bool IsShownEventText(const std::string& text, size_t longest) {
  if (text.size() > longest) return false;
  // Decoding replaces invalid bytes, so a text that is not UTF-8 comes back different when it is
  // encoded again.
  const QString decoded = QString::fromStdString(text);
  if (decoded.toStdString() != text) return false;  // not UTF-8
  // Refuses the controls below 0x20, tab and line break among them, and also DEL and 0x80 to 0x9f.
  for (const QChar c : decoded)
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0)) return false;
  return true;
}

// Each d stands for one digit, and the other characters must match as they are. The fixed width
// makes the order of such texts the order of their times.
bool IsEventUtcTime(const std::string& text) {
  // 2026-12-13T15:30:05Z
  static const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? !(text[i] >= '0' && text[i] <= '9') : text[i] != shape[i]) return false;
  return true;
}

std::string EventRowProblem(const EventRow& row) {
  if (!IsUuid(row.uuid)) return "its id is not a UUID";
  if (row.pc.empty() || !IsPrintableAscii(row.pc, 64)) return "its PC's name is not one";
  if (!row.technician.empty() && !TechnicianNameProblem(row.technician).empty())
    return "its technician's name is not one";
  if (!IsEventUtcTime(row.timeUtc)) return "its time is not a UTC time";
  if (!IsPrintableAscii(row.timeLocal, 40)) return "its local time is not one";
  if (row.command != "READ" && row.command != "STORE") return "its command is unknown";
  // 0 is allowed: it is what EventRow starts with when no port number is set.
  if (row.port < 0 || row.port > 24) return "its port is not one";
  if (!IsShownEventText(row.portTarget, 4096)) return "where its port led is not text";
  // The version is the unit's own bytes, so only its length is limited, not its characters.
  if (row.unitVersion.size() > 64) return "its unit's version is too long";
  if (row.sentCount < 0 || row.sentCount > 24) return "its count of sent records is wrong";
  // Compared with the words OutcomeWord writes. OutcomeFromWord would not do here, as it turns an
  // unknown word into Failed.
  bool knownOutcome = false;
  for (const EventOutcome outcome :
       {EventOutcome::Read, EventOutcome::Verified, EventOutcome::VerifyFailed,
        EventOutcome::AnsweredNo, EventOutcome::Failed})
    knownOutcome = knownOutcome || OutcomeWord(outcome) == row.outcome;
  if (!knownOutcome) return "its outcome is unknown";
  if (row.outcomeText.size() > 4096) return "its outcome's text is too long";
  if (row.messages.size() > kLongestMessages) return "its messages are too long";
  if (!row.planUuid.empty() && !IsUuid(row.planUuid)) return "its plan's id is not a UUID";
  if (row.planRow < 0 || row.planRow > 1000000) return "its plan's row is not one";
  for (const auto* records : {&row.received, &row.sent}) {
    // A list is either absent or complete: 0 or 24 records pass, 23 do not.
    if (!records->empty() && records->size() != 24) return "it does not hold 24 records";
    for (const std::string& record : *records)
      if (record.size() > kLongestRecord) return "a record is too long";
  }
  return {};
}

}  // namespace dialset
