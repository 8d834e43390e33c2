#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "history/event_row.h"

namespace dialset {

// Events the history file could not take (a disk that was full, a file held
// by another program past the write's budget, a file that could not be
// opened) wait in a small journal beside it, one line each, and are added
// to the file at its next opening: an event the unit answered is never lost
// to a failed write.
inline constexpr const char* kPendingEventsFileName = "dialset-history.pending";

// Appends one event to the journal in `folder` (made private, 0600; a link
// or anything but a plain file at its name is refused, and nothing blocks)
// and flushes it to the disk. Returns why it could not.
std::optional<std::string> AppendPendingEvent(const std::filesystem::path& folder,
                                              const EventRow& row);

// The journal's events, taken away from its name (another program's new
// events start a new journal). Each passes the checks of an event from
// outside; one that does not is told in `refused` and left out.
struct PendingEvents {
  std::vector<EventRow> rows;
  std::vector<std::string> refused;
  std::vector<std::filesystem::path> taken;  // the files to remove once the rows are kept
};
PendingEvents TakePendingEvents(const std::filesystem::path& folder);

// Once the rows are kept: removes the taken files. When they could not be
// kept, call GiveBackPendingEvents instead, which appends them again.
void ForgetPendingEvents(const PendingEvents& pending);
void GiveBackPendingEvents(const std::filesystem::path& folder, const PendingEvents& pending);

}  // namespace dialset
