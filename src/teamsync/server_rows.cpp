// The sync's statements on the server's table of events, and what it reads
// back. Literals the server reads as constants (quick to parse): the
// session has standard_conforming_strings on (server_connection.cpp), so a
// backslash is itself and a quote is doubled; the unit's bytes go as hex
// digits only.
#include "teamsync/server_rows.h"

#include <QByteArray>
#include <QSqlError>
#include <QSqlRecord>
#include <cstdlib>

namespace dialset {

namespace {

// The most this PC takes of one event's values; anything larger is refused
// before its values are asked for (TeamRowProblem's limits, or below them).
constexpr long long kLongestText = 4096;
// Counted in the bytes stored, not in the hex digits they travel as, which are twice as many.
constexpr long long kLongestMessages = 64 * 1024;
constexpr long long kLongestRecord = 512;

// Two digits a byte, so that a NUL, a quote or a control byte of the unit goes through: an A and a
// line feed give 410a.
std::string Hex(const std::string& bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex().toStdString();
}

std::string FromHex(const QVariant& value) {
  return QByteArray::fromHex(value.toString().toLatin1()).toStdString();
}

std::string BytesLiteral(const std::string& bytes) {
  return "'\\x" + Hex(bytes) + "'::bytea";
}

// The text it's becomes 'it''s'. Going byte by byte is enough, as no byte of a multi-byte UTF-8
// character equals a quote.
std::string TextLiteral(const std::string& utf8) {
  std::string literal = "'";
  for (const char c : utf8) literal += c == '\'' ? std::string("''") : std::string(1, c);
  return literal + "'";
}

std::string ArrayLiteral(const std::vector<std::string>& records) {
  // PostgreSQL cannot tell the element type of a bare ARRAY[], so an empty list is written as a
  // typed literal.
  if (records.empty()) return "'{}'::bytea[]";
  std::string array = "ARRAY[";
  for (size_t i = 0; i < records.size(); ++i) array += (i ? ", " : "") + BytesLiteral(records[i]);
  return array + "]";
}

// Valid UTF-8 without a NUL: what a text column of the server takes.
bool IsServerText(const std::string& text) {
  if (text.find('\0') != std::string::npos) return false;
  // Qt puts a replacement character for bytes that are not UTF-8, so such a text comes back
  // changed.
  return QString::fromStdString(text).toStdString() == text;
}

// `joined` is empty both for no records and for one empty record; `count` tells them apart. A
// count of 2 with "41,4243" gives "A" and "BC", and a list that does not match its count is
// dropped whole.
std::vector<std::string> SplitRecords(int count, const QVariant& joined) {
  std::vector<std::string> records;
  if (count <= 0) return records;
  const QList<QByteArray> parts = joined.toString().toLatin1().split(',');
  for (const QByteArray& part : parts) records.push_back(QByteArray::fromHex(part).toStdString());
  if (static_cast<int>(records.size()) != count) records.clear();
  return records;
}

}  // namespace

// To be asked before InsertStatement, which writes the uuid unescaped and does not check the
// texts' encoding. The unit's bytes need no test, as they go as hex.
std::string SendProblem(const EventRow& row) {
  if (row.uuid.size() != 36 || row.uuid.find_first_not_of("0123456789abcdef-") != std::string::npos)
    return "an event without a proper id";
  // The same texts InsertStatement writes with TextLiteral; one added there belongs here too.
  for (const std::string* text : {&row.pc, &row.technician, &row.timeUtc, &row.timeLocal,
                                  &row.command, &row.outcome, &row.portTarget, &row.planUuid})
    if (!IsServerText(*text)) return "an event with a text that is not UTF-8";
  return {};
}

// `rows` must not be empty, or nothing follows VALUES and the server rejects the statement. The
// values stand in the order of the column list. sent_by and arrived are not in it, so this PC does
// not state them.
std::string InsertStatement(const std::vector<const EventRow*>& rows) {
  std::string sql =
      "INSERT INTO dialset.events (uuid, pc, technician, time_utc, time_local, command, port,"
      " port_target, unit_version, facility, room, serial, sent_count, outcome, outcome_text,"
      " messages, plan_uuid, plan_row, received, sent) VALUES ";
  for (size_t i = 0; i < rows.size(); ++i) {
    const EventRow& r = *rows[i];
    sql += (i ? ",\n(" : "(") + ("'" + r.uuid + "'::uuid, ") + TextLiteral(r.pc) + ", " +
           TextLiteral(r.technician) + ", " + TextLiteral(r.timeUtc) + ", " +
           TextLiteral(r.timeLocal) + ", " + TextLiteral(r.command) + ", " +
           std::to_string(r.port) + ", " + TextLiteral(r.portTarget) + ", " +
           BytesLiteral(r.unitVersion) + ", " + BytesLiteral(r.facility) + ", " +
           BytesLiteral(r.room) + ", " + BytesLiteral(r.serial) + ", " +
           std::to_string(r.sentCount) + ", " + TextLiteral(r.outcome) + ", " +
           BytesLiteral(r.outcomeText) + ", " + BytesLiteral(r.messages) + ", " +
           TextLiteral(r.planUuid) + ", " + std::to_string(r.planRow) + ", " +
           ArrayLiteral(r.received) + ", " + ArrayLiteral(r.sent) + ")";
  }
  // An event sent again, such as after a COMMIT whose answer was lost, is passed over: the stored
  // row stays as it is and the others still go in.
  return sql + "\nON CONFLICT (uuid) DO NOTHING";
}

bool IsUuidText(const std::string& text) {
  return text.size() == 36 && text.find_first_not_of("0123456789abcdef-") == std::string::npos;
}

// Reads "tx:seq": "815:42" gives tx 815 and seq 42. A text such as "", ":42", "815:" or "8:1:5"
// gives a default-made Cursor. As only digits and the colon pass, no sign or blank reaches the
// conversions.
Cursor ParseCursor(const std::string& text) {
  Cursor cursor;
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() ||
      text.find_first_not_of("0123456789:") != std::string::npos ||
      text.find(':', colon + 1) != std::string::npos || text.size() > 42)
    return cursor;
  cursor.tx = std::strtoull(text.substr(0, colon).c_str(), nullptr, 10);
  cursor.seq = std::strtoll(text.substr(colon + 1).c_str(), nullptr, 10);
  return cursor;
}

// Asks for sizes only, so that a value that is too large is found without being fetched. `where`
// is joined to the SQL as it stands.
bool MeasureEvents(QSqlQuery& query, const QString& where, std::vector<MeasuredEvent>& found) {
  found.clear();
  // sent_by is cut to 64 characters, one more than IsServerLogin takes, so a login that is too
  // long still fails there instead of being cut to one that fits.
  const QString measure = QStringLiteral(
      "SELECT tx::text AS tx, seq, uuid::text AS uuid, left(sent_by, 64) AS sent_by,"
      " greatest(octet_length(pc), octet_length(technician), octet_length(time_utc),"
      "  octet_length(time_local), octet_length(command), octet_length(port_target),"
      "  octet_length(unit_version), octet_length(facility), octet_length(room),"
      "  octet_length(serial), octet_length(outcome), octet_length(outcome_text),"
      "  octet_length(plan_uuid)) AS longest_text,"
      " octet_length(messages) AS messages_bytes,"
      " coalesce(cardinality(received), 0) + coalesce(cardinality(sent), 0) AS records,"
      " greatest(coalesce(cardinality(received), 0), coalesce(cardinality(sent), 0))"
      "  AS records_of_one,"
      " coalesce((SELECT max(octet_length(r)) FROM unnest(received || sent) AS u(r)), 0)"
      "  AS longest_record,"
      " coalesce((SELECT sum(octet_length(r)) FROM unnest(received || sent) AS u(r)), 0)"
      "  AS record_bytes"
      " FROM dialset.events WHERE ");
  if (!query.exec(measure + where)) return false;
  // The places of the columns, by their names, once for the statement.
  const QSqlRecord columns = query.record();
  const auto at = [&columns](const char* name) { return columns.indexOf(QLatin1String(name)); };
  const int tx = at("tx"), seq = at("seq"), uuid = at("uuid"), sentBy = at("sent_by"),
            longestText = at("longest_text"), messagesBytes = at("messages_bytes"),
            recordsAt = at("records"), recordsOfOneAt = at("records_of_one"),
            longestRecord = at("longest_record"), recordBytesAt = at("record_bytes");
  while (query.next()) {
    MeasuredEvent m;
    m.at.tx = query.value(tx).toString().toULongLong();
    m.at.seq = query.value(seq).toLongLong();
    m.uuid = query.value(uuid).toString().toStdString();
    m.sentBy = query.value(sentBy).toString().toStdString();
    const long long text = query.value(longestText).toLongLong();
    const long long messages = query.value(messagesBytes).toLongLong();
    const long long records = query.value(recordsAt).toLongLong();
    const long long recordsOfOne = query.value(recordsOfOneAt).toLongLong();
    const long long record = query.value(longestRecord).toLongLong();
    const long long recordBytes = query.value(recordBytesAt).toLongLong();
    // An event over a limit is still listed, with the first limit it breaks as the reason, so that
    // the caller has its place and UUID.
    if (text > kLongestText)
      m.tooLarge = "a text of it holds " + std::to_string(text) + " bytes (at most " +
                   std::to_string(kLongestText) + " are taken)";
    else if (messages > kLongestMessages)
      m.tooLarge = "its messages hold " + std::to_string(messages) + " bytes (at most " +
                   std::to_string(kLongestMessages) + " are taken)";
    else if (recordsOfOne > 24)
      m.tooLarge = "it holds " + std::to_string(recordsOfOne) + " records (a unit has 24)";
    else if (record > kLongestRecord)
      m.tooLarge = "a record of it holds " + std::to_string(record) + " bytes (at most " +
                   std::to_string(kLongestRecord) + " are taken)";
    // An upper estimate: each of the 13 texts is counted as long as the longest. A longest text of
    // 40 bytes, messages of 100 and 2 records of 30 bytes together give 520 + 100 + 30 + 16 + 256
    // = 922.
    m.bytes = 13 * text + messages + recordBytes + 8 * records + 256;
    found.push_back(std::move(m));
  }
  return !query.lastError().isValid();
}

// `%1` takes the UUIDs, separated by commas. WITH ORDINALITY and ORDER BY o keep each array's
// order, which string_agg alone does not promise, and a comma cannot occur in hex. The count of
// `sent` is named sent_records because sent_count is a column of its own.
const QString& ValuesSelect() {
  static const QString select = QStringLiteral(
      "SELECT tx::text AS tx, seq, uuid::text AS uuid, pc, technician, time_utc, time_local,"
      " command, port, port_target, encode(unit_version, 'hex') AS unit_version, sent_count,"
      " outcome, encode(outcome_text, 'hex') AS outcome_text,"
      " encode(messages, 'hex') AS messages, plan_uuid, plan_row,"
      " cardinality(received) AS received_count, (SELECT string_agg(encode(r, 'hex'), ','"
      "   ORDER BY o) FROM unnest(received) WITH ORDINALITY AS u(r, o)) AS received,"
      " cardinality(sent) AS sent_records, (SELECT string_agg(encode(r, 'hex'), ','"
      "   ORDER BY o) FROM unnest(sent) WITH ORDINALITY AS u(r, o)) AS sent,"
      " left(sent_by, 64) AS sent_by,"
      " to_char(arrived AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') AS arrived_utc"
      " FROM dialset.events WHERE uuid = ANY('{%1}'::uuid[]) ORDER BY tx, seq");
  return select;
}

// Needs a query that has run, since it finds the columns by name in the result's record. Names
// that FindEventColumn does not know are skipped.
ServerRowReader::ServerRowReader(const QSqlQuery& query) {
  const QSqlRecord record = query.record();
  for (int at = 0; at < record.count(); ++at) {
    const EventColumn* column = FindEventColumn(record.fieldName(at));
    if (!column) continue;
    // The server keeps the unit's texts as bytea, sent here as hex digits;
    // its other columns are text (the times and ids too) or numbers.
    const QString name = record.fieldName(at);
    // The columns ValuesSelect wraps whole in encode(); one more there needs its name here, or its
    // digits would be kept as the value.
    const bool hex = name == QLatin1String("unit_version") ||
                     name == QLatin1String("outcome_text") || name == QLatin1String("messages");
    EventColumn onServer = *column;
    if (onServer.kind == EventColumn::Kind::UnitBytes) onServer.kind = EventColumn::Kind::Utf8;
    columns_.push_back({onServer, at, hex});
  }
  receivedCount_ = record.indexOf(QStringLiteral("received_count"));
  received_ = record.indexOf(QStringLiteral("received"));
  sentCount_ = record.indexOf(QStringLiteral("sent_records"));
  sent_ = record.indexOf(QStringLiteral("sent"));
}

// `query` must stand on a row of the select the reader was built from, as the places are fixed.
EventRow ServerRowReader::Read(const QSqlQuery& query) const {
  EventRow row;
  for (const Place& place : columns_) {
    const QVariant value = query.value(place.at);
    // std::get throws if the column's member is not a std::string, so the hex columns must be
    // strings in EventRow.
    if (place.hex)
      row.*std::get<std::string EventRow::*>(place.column.member) = FromHex(value);
    else
      SetEventColumn(row, place.column, value);
  }
  // A NULL array has a NULL count, which reads as 0 and gives no records.
  row.received = SplitRecords(query.value(receivedCount_).toInt(), query.value(received_));
  row.sent = SplitRecords(query.value(sentCount_).toInt(), query.value(sent_));
  return row;
}

}  // namespace dialset
