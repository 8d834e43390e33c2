#pragma once
#include <cstddef>
#include <string>

#include "history/event_row.h"

namespace dialset {

// The checks of an event itself, wherever it comes from (the team's server,
// the journal of events a write could not keep): the same checks as typing,
// before it is kept. facility, room and serial are not checked: the writer
// takes them from the records. Why it cannot be kept; empty when it can.
std::string EventRowProblem(const EventRow& row);

// UTF-8 of at most `longest` bytes with no control character (the path a
// port led to, as shown; a login).
bool IsShownEventText(const std::string& text, size_t longest);
// ISO 8601 UTC to the second, e.g. "2026-12-13T15:30:05Z".
bool IsEventUtcTime(const std::string& text);

}  // namespace dialset
