#include "history_schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <map>
#include <optional>

namespace dialset {

namespace {

struct SchemaObject {
  QString type;
  QString table;
  QString sql;  // null for the index SQLite makes for a primary key
  bool sqlNull = false;
  bool operator==(const SchemaObject&) const = default;
};
using Schema = std::map<QString, SchemaObject>;  // by name

std::optional<Schema> SchemaOf(const QSqlDatabase& db, QString& error) {
  QSqlQuery query(db);
  query.setForwardOnly(true);
  if (!query.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"))) {
    error = query.lastError().text();
    return std::nullopt;
  }
  Schema schema;
  while (query.next())
    schema[query.value(1).toString()] = {query.value(0).toString(), query.value(2).toString(),
                                         query.value(3).toString(), query.value(3).isNull()};
  if (query.lastError().isValid()) {
    error = query.lastError().text();
    return std::nullopt;
  }
  return schema;
}

// What the statements make, read back from a database in memory: SQLite
// keeps each statement's text as it was given, so the file's must match it
// to the letter.
const Schema& Expected() {
  static const Schema expected = [] {
    const QString name = QStringLiteral("schema-") + QUuid::createUuid().toString();
    Schema made;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      db.setDatabaseName(QStringLiteral(":memory:"));
      if (db.open()) {
        QSqlQuery make(db);
        for (const QString& statement : HistorySchemaStatements()) make.exec(statement);
        QString error;
        made = SchemaOf(db, error).value_or(Schema{});
      }
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return made;
  }();
  return expected;
}

// A name from the file, fit for a message, stderr and a tooltip: printable
// ASCII without markup, and short.
std::string Shown(const QString& text) {
  constexpr qsizetype kLongest = 40;
  std::string shown;
  for (const QChar c : text.left(kLongest)) {
    const char16_t u = c.unicode();
    shown += (u >= 0x20 && u < 0x7f && u != '<' && u != '>' && u != '&' && u != '"')
                 ? static_cast<char>(u)
                 : '?';
  }
  return text.size() > kLongest ? shown + "..." : shown;
}

std::string Named(const QString& type, const QString& name) {
  return Shown(type) + " \"" + Shown(name) + "\"";
}

}  // namespace

const std::vector<QString>& HistorySchemaStatements() {
  static const std::vector<QString> statements{
      QStringLiteral("CREATE TABLE events ("
                     " id INTEGER PRIMARY KEY,"
                     " time_utc TEXT NOT NULL,"
                     " time_local TEXT NOT NULL,"
                     " command TEXT NOT NULL,"
                     " port INTEGER NOT NULL,"
                     " port_target TEXT NOT NULL,"
                     " unit_version TEXT NOT NULL,"
                     " facility TEXT NOT NULL,"
                     " room TEXT NOT NULL,"
                     " serial TEXT NOT NULL,"
                     " sent_count INTEGER NOT NULL,"
                     " outcome TEXT NOT NULL,"
                     " outcome_text TEXT NOT NULL,"
                     " messages TEXT NOT NULL)"),
      QStringLiteral("CREATE TABLE records ("
                     " event_id INTEGER NOT NULL REFERENCES events(id),"
                     " direction TEXT NOT NULL CHECK (direction IN ('received', 'sent')),"
                     " number INTEGER NOT NULL CHECK (number BETWEEN 1 AND 24),"
                     " text TEXT NOT NULL,"
                     " PRIMARY KEY (event_id, direction, number))"),
      QStringLiteral("CREATE INDEX events_facility ON events(facility)"),
      QStringLiteral("CREATE INDEX events_room ON events(room)"),
      QStringLiteral("CREATE INDEX events_serial ON events(serial)"),
  };
  return statements;
}

SchemaFinding FindSchema(const QSqlDatabase& db) {
  QString error;
  const std::optional<Schema> found = SchemaOf(db, error);
  if (!found) return {SchemaKind::Unreadable, error.toStdString()};
  if (found->empty()) return {SchemaKind::Empty, {}};
  const Schema& expected = Expected();
  if (expected.empty()) return {SchemaKind::Unreadable, "cannot make the schema to compare with"};
  for (const auto& [name, object] : *found) {
    const auto ours = expected.find(name);
    if (ours == expected.end()) return {SchemaKind::Foreign, Named(object.type, name)};
    if (!(ours->second == object))
      return {SchemaKind::Foreign, Named(object.type, name) + " not as DialSet makes it"};
  }
  for (const auto& [name, object] : expected)
    if (!found->count(name)) return {SchemaKind::Foreign, Named(object.type, name) + " missing"};
  return {SchemaKind::Ours, {}};
}

}  // namespace dialset
