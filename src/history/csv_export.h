#pragma once
#include <string>
#include <vector>

#include "history/history_store.h"

namespace dialset {

// The events as CSV (RFC 4180: fields with a comma, a double quote or a line
// break quoted, quotes doubled, lines ended by CR LF), UTF-8, one header row
// and one row an event. Facility, room and serial come first, then what the
// event was and how it ended, then every other field of the configuration
// the event stands for, one column a field of the field table.
std::string EventsCsv(const std::vector<StoredEvent>& events);

// One field as RFC 4180 writes it.
std::string CsvField(const std::string& utf8);

}  // namespace dialset
