#pragma once
#include <QSqlDatabase>
#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace dialset {

// The statements that take a history file from the schema version before
// `version` to `version`. A new file runs them all from version 0.
struct SchemaStep {
  int version = 0;
  std::vector<QString> statements;
};
// Every step of the file: the events' own and those the subsystems
// contributed, by version.
std::vector<SchemaStep> HistorySchemaSteps();
int LatestSchemaVersion();

// A subsystem's own tables in the history file (the plan's, the team sync's):
// the statements it adds at each version, and its small tables, which each
// pass of the file's check reads whole. Every program that keeps a history
// links every contribution (the top CMakeLists.txt sees to it), so that all
// make and accept the same file; each version's statements are those the
// file always had at that version, so an old file upgrades as it always did.
struct SchemaContribution {
  std::string owner;  // also orders the contributions
  std::vector<SchemaStep> steps;
  std::vector<QString> smallTables;
};
// Called before main by the owner's SchemaContributor; once per owner.
void ContributeSchema(SchemaContribution contribution);
struct SchemaContributor {
  explicit SchemaContributor(SchemaContribution contribution) {
    ContributeSchema(std::move(contribution));
  }
};
// The contributed small tables, then the history's own (file_check).
std::vector<QString> SmallTablesChecked();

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
