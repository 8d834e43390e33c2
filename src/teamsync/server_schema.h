#pragma once
#include <QSqlDatabase>
#include <string>
#include <vector>

namespace dialset {

// The team's history on the server: PostgreSQL schema "dialset", versioned
// like the local file (a table "schema_version" with one row). Events are
// immutable and keyed by their UUID; the server numbers them as they arrive
// and keeps the transaction that brought each, which is what the PCs'
// cursors follow (see team_sync.cpp).
inline constexpr int kServerSchemaVersion = 2;
inline constexpr const char* kTechnicianRole = "dialset_technician";
inline constexpr const char* kReaderRole = "dialset_reader";

// The statements that make the schema of each version, in order.
struct ServerSchemaStep {
  int version;
  std::vector<std::string> statements;
};
const std::vector<ServerSchemaStep>& ServerSchemaSteps();

// The roles and their rights: technicians insert and read, never update or
// delete; readers read. Idempotent.
const std::vector<std::string>& ServerRoleStatements();

// The whole script an administrator runs with psql: every step and the
// roles in one transaction. packaging/postgresql/dialset-history.sql holds
// exactly this text.
std::string ServerSchemaScript();

enum class ServerSchemaKind {
  Empty,       // no schema "dialset": init-server may make it
  Ours,        // the latest version, as DialSet makes it
  Older,       // an older version of ours: init-server brings it up to date
  Newer,       // made by a newer DialSet: used by nobody here, changed by nobody
  Foreign,     // a schema "dialset" DialSet did not make
  Unreadable,  // the server would not tell
};
struct ServerSchemaFinding {
  ServerSchemaKind kind = ServerSchemaKind::Unreadable;
  int version = 0;
  std::string detail;  // what differs, or the server's error
  std::string sqlState;
};
ServerSchemaFinding FindServerSchema(const QSqlDatabase& db);

// The columns of each version's tables as the server lists them, to tell
// ours from a foreign schema of the same name.
std::string ExpectedServerColumns(int version);

}  // namespace dialset
