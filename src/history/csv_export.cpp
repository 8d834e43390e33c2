#include "csv_export.h"

#include <QString>
#include <string_view>

#include "history/event_configuration.h"
#include "history/event_words.h"
#include "history/unit_text.h"
#include "model/field_table.h"

namespace dialset {

namespace {

bool IsSiteField(FieldId id) {
  return id == UnitField(UnitMember::FacilityName) || id == UnitField(UnitMember::RoomNr) ||
         id == UnitField(UnitMember::SerialNr);
}

std::string ColumnName(const Field& field) {
  if (!field.source) return field.memberName;
  return std::string(InfoOf(*field.source).messageName) + " " + field.memberName;
}

// The cells are made safe by the caller.
void AddRow(std::string& csv, const std::vector<std::string>& cells) {
  for (size_t i = 0; i < cells.size(); ++i) csv += (i ? "," : "") + CsvField(cells[i]);
  csv += "\r\n";
}

// A phone number that a spreadsheet would take for a number, and so lose its
// leading zero (or turn into 1.23E+11), is marked as text like a formula; one
// with a plus is marked already.
std::string PhoneCell(const std::string& utf8) {
  if (!utf8.empty() && utf8[0] >= '0' && utf8[0] <= '9') return "'" + utf8;
  return SpreadsheetText(utf8);
}

}  // namespace

std::string SpreadsheetText(const std::string& utf8) {
  // The apostrophe marks text; one of the value's own is doubled so that a
  // reader can always take exactly one away.
  if (!utf8.empty() && std::string_view("=+-@\t\r'").find(utf8[0]) != std::string_view::npos)
    return "'" + utf8;
  return utf8;
}

std::string CsvField(const std::string& utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
  std::string quoted = "\"";
  for (char c : utf8) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string EventsCsv(const std::vector<StoredEvent>& events) {
  std::vector<std::string> header{"FacilityName", "RoomNr",       "SerialNr", "Event",
                                  "Time (UTC)",   "Time (local)", "Command",  "Port",
                                  "Port target",  "Unit version", "Outcome",  "Outcome detail",
                                  "Records sent"};
  for (const Field& field : Fields())
    if (!IsSiteField(field.id)) header.push_back(ColumnName(field));
  std::string csv;
  AddRow(csv, header);

  for (const StoredEvent& e : events) {
    const UnitConfiguration unit = ConfigurationOf(e.event);
    std::vector<std::string> cells{UnitUtf8(e.facility),
                                   UnitUtf8(e.room),
                                   UnitUtf8(e.serial),
                                   std::to_string(e.id),
                                   e.timeUtc,
                                   e.timeLocal,
                                   CommandWord(e.event.command),
                                   e.event.port > 0 ? "COM" + std::to_string(e.event.port) : "",
                                   e.event.portTarget,  // already UTF-8
                                   UnitUtf8(e.event.unitVersion),
                                   OutcomeWord(e.event.outcome),
                                   UnitUtf8(e.event.outcomeText),
                                   std::to_string(e.event.sentCount)};
    std::vector<std::string> row;
    for (const std::string& cell : cells) row.push_back(SpreadsheetText(cell));
    for (const Field& field : Fields()) {
      if (IsSiteField(field.id)) continue;
      const std::string text = UnitUtf8(TextOf(unit, field.id));
      row.push_back(field.kind == FieldKind::PhoneNumber ? PhoneCell(text) : SpreadsheetText(text));
    }
    AddRow(csv, row);
  }
  return csv;
}

}  // namespace dialset
