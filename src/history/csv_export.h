#pragma once
#include <string>
#include <vector>

#include "history/history_store.h"

namespace dialset {

// The events as CSV (RFC 4180: fields with a comma, a double quote or a line
// break quoted, quotes doubled, lines ended by CR LF), UTF-8, one header row
// and one row an event. Facility, room and serial come first, then what the
// event was and how it ended, then every other field of the configuration
// the event stands for, one column a field of the field table. No cell can
// run in a spreadsheet (SpreadsheetText), and a phone number that starts with
// a digit is marked as text too, so that it keeps its leading zero and every
// digit when the file is opened.
std::string EventsCsv(const std::vector<StoredEvent>& events);

// A cell that a spreadsheet would run as a formula or take apart (it starts
// with "=", "+", "-", "@", TAB or CR) gets a leading apostrophe, which marks
// it as text; so does one that starts with an apostrophe of its own, so that
// a reader always takes away exactly one. Anything else is unchanged.
std::string SpreadsheetText(const std::string& utf8);

// One field as RFC 4180 writes it.
std::string CsvField(const std::string& utf8);

}  // namespace dialset
