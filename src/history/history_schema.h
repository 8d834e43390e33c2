#pragma once
#include <QSqlDatabase>
#include <QString>
#include <string>
#include <vector>

namespace dialset {

// The statements that take a history file from the schema version before
// `version` to `version`. A new file runs them all from version 0.
struct SchemaStep {
  int version = 0;
  std::vector<QString> statements;
};
const std::vector<SchemaStep>& HistorySchemaSteps();
int LatestSchemaVersion();

// Runs the steps after `from` and sets the file's version to the latest, in
// the caller's transaction. Returns the error; empty when every step ran.
std::string UpgradeSchema(QSqlDatabase& db, int from);

// What a history file holds besides its rows.
enum class SchemaKind {
  Empty,    // nothing yet: a new file
  Ours,     // exactly the tables and indexes the steps up to the version make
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
// statement, with what the steps up to `version` make in an empty database.
SchemaFinding FindSchema(const QSqlDatabase& db, int version);

}  // namespace dialset
