#pragma once
#include <QSqlDatabase>
#include <QString>
#include <string>
#include <vector>

namespace dialset {

// The statements that make the tables of a new history file.
const std::vector<QString>& HistorySchemaStatements();

// What a history file holds besides its rows.
enum class SchemaKind {
  Empty,    // nothing yet: a new file
  Ours,     // exactly the tables and indexes the statements above make
  Foreign,  // anything else: a view, a trigger, a table or index of its own, a changed table
  Unreadable,
};

struct SchemaFinding {
  SchemaKind kind = SchemaKind::Unreadable;
  // For Foreign, the first object that is not ours, e.g. `view "events"`,
  // `table "events" not as DialSet makes it`; for Unreadable, the error.
  std::string detail;
};

// Compares the file's sqlite_master, object by object and statement by
// statement, with what the statements above make in an empty database.
SchemaFinding FindSchema(const QSqlDatabase& db);

}  // namespace dialset
