#pragma once
#include <string>

#include "model/field_table.h"
#include "seams/history_sink.h"

namespace dialset {

// "READ" or "STORE".
std::string CommandWord(DeviceCommandKind kind);

// "read", "verified", "verify failed", "answered No", "failed": the history
// file keeps these words, so they never change.
std::string OutcomeWord(EventOutcome outcome);
EventOutcome OutcomeFromWord(const std::string& word);  // Failed for an unknown word
// How the history keeps a STORE's outcome (a READ that received the unit's
// records is "read"): a failure other than Verify's or a No is "failed", with
// the command's message beside it.
EventOutcome EventOutcomeOf(DeviceOutcome outcome);

// The port of an event and where it led, as the port list says it, e.g.
// "COM3 → /dev/ttyUSB0 (present)"; a command given a device path rather
// than a COMn has only the path. UTF-8.
std::string PortText(const DeviceEvent& event);

// How the event ended in one line, e.g. "Verify failed at BedButt -- Delay".
std::string VerdictLine(const DeviceEvent& event);

// A field's name for a reader, e.g. "CALL Button: Delay", "Room #"; for a
// full source the source's label and the member's, which also stand alone.
std::string FieldLabel(const Field& field);
std::string SourceLabel(CallSource source);
std::string MemberLabel(SourceMember member);

// A field's value in words for a reader who does not know the window:
// "yes", "green", "1 (highest)", "0.1 min", "600 ms"; "-" when not set.
std::string ValueInWords(FieldKind kind, const std::string& text);

}  // namespace dialset
