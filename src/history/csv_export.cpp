#include "csv_export.h"

#include <QString>

#include "history/event_configuration.h"
#include "history/event_words.h"
#include "history/unit_text.h"
#include "model/field_table.h"

namespace dialset {

namespace {

// The configuration's texts are single bytes, one a character.
std::string Utf8(const std::string& latin1) {
  return UnitText(latin1).toUtf8().toStdString();
}

bool IsSiteField(FieldId id) {
  return id == UnitField(UnitMember::FacilityName) || id == UnitField(UnitMember::RoomNr) ||
         id == UnitField(UnitMember::SerialNr);
}

std::string ColumnName(const Field& field) {
  if (!field.source) return field.memberName;
  return std::string(InfoOf(*field.source).messageName) + " " + field.memberName;
}

void AddRow(std::string& csv, const std::vector<std::string>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) csv += (i ? "," : "") + CsvField(fields[i]);
  csv += "\r\n";
}

}  // namespace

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
    std::vector<std::string> row{Utf8(e.facility),
                                 Utf8(e.room),
                                 Utf8(e.serial),
                                 std::to_string(e.id),
                                 e.timeUtc,
                                 e.timeLocal,
                                 CommandWord(e.event.command),
                                 e.event.port > 0 ? "COM" + std::to_string(e.event.port) : "",
                                 e.event.portTarget,  // already UTF-8
                                 Utf8(e.event.unitVersion),
                                 OutcomeWord(e.event.outcome),
                                 Utf8(e.event.outcomeText),
                                 std::to_string(e.event.sentCount)};
    for (const Field& field : Fields())
      if (!IsSiteField(field.id)) row.push_back(Utf8(TextOf(unit, field.id)));
    AddRow(csv, row);
  }
  return csv;
}

}  // namespace dialset
