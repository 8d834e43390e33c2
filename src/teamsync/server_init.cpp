/*
 * Makes or upgrades the team's schema in a single transaction on one connection. InitServer opens
 * the connection, takes a lock, asks FindServerSchema what is there, then runs the steps newer
 * than that and the role statements, and commits. A statement that fails on the way rolls the work
 * back, so no half-made schema stays. A schema that is already up to date ends the call before the
 * statements that change something, the roles' included.
 */
#include "teamsync/server_init.h"

#include <QSqlError>
#include <QSqlQuery>

#include "teamsync/server_connection.h"
#include "teamsync/server_schema.h"

namespace dialset {

InitReport InitServer(const HistoryServerPlace& server, std::chrono::milliseconds budget) {
  InitReport report;
  ServerConnection connection(server, budget);
  std::string why;
  switch (connection.Open(why)) {
    case ServerConnection::Opened::Yes:
      break;
    case ServerConnection::Opened::Unreachable:
      return {InitResult::Unreachable, 0, "cannot reach the server: " + why};
    case ServerConnection::Opened::Refused:
      return {InitResult::Refused, 0, "the server refused the connection: " + why};
  }
  // Declared after `connection`, so `db` and `query` are destroyed before its destructor removes
  // the Qt connection, which must not be in use then.
  QSqlDatabase db = connection.Db();
  QSqlQuery query(db);
  // One maker at a time: a second init-server waits here, then finds the
  // schema made.
  if (!query.exec(QStringLiteral("BEGIN")) ||
      !query.exec(QStringLiteral("SELECT pg_advisory_xact_lock(8317046)"))) {
    const QSqlError error = query.lastError();
    return {IsOutOfReach(error) ? InitResult::Unreachable : InitResult::Refused, 0,
            "cannot begin on the server: " + ErrorText(error)};
  }
  const ServerSchemaFinding found = FindServerSchema(db);
  int from = 0;
  switch (found.kind) {
    case ServerSchemaKind::Ours:
      // Ending the transaction also releases the advisory lock.
      query.exec(QStringLiteral("ROLLBACK"));
      return {InitResult::UpToDate, found.version, {}};
    case ServerSchemaKind::Empty:
      break;
    case ServerSchemaKind::Older:
      from = found.version;
      break;
    case ServerSchemaKind::Newer:
    case ServerSchemaKind::Foreign:
      query.exec(QStringLiteral("ROLLBACK"));
      return {InitResult::Refused, found.version, found.detail + "; nothing was changed"};
    case ServerSchemaKind::Unreadable:
      query.exec(QStringLiteral("ROLLBACK"));
      return {InitResult::Refused, 0, "cannot read the server's schema: " + found.detail};
  }
  QSqlError failure;
  // Keeps the error of the statement that failed. As `done && run(...)` runs nothing after a
  // failure, no later error replaces it, and the ROLLBACK below does not go through here.
  const auto run = [&](const std::string& statement) {
    if (query.exec(QString::fromStdString(statement))) return true;
    failure = query.lastError();
    return false;
  };
  bool done = true;
  for (const ServerSchemaStep& step : ServerSchemaSteps()) {
    // With version 2 on the server and steps 1 to 3, only step 3 runs, and its DELETE then removes
    // the row of version 2.
    if (step.version <= from) continue;
    for (const std::string& statement : step.statements) done = done && run(statement);
    done = done && run("INSERT INTO dialset.schema_version (version) VALUES (" +
                       std::to_string(step.version) + ")");
    if (step.version > 1)
      done = done && run("DELETE FROM dialset.schema_version WHERE version < " +
                         std::to_string(step.version));
  }
  for (const std::string& statement : ServerRoleStatements()) done = done && run(statement);
  // A COMMIT that gets no answer may or may not have made the schema: the
  // next init-server finds out and does nothing twice.
  if (!done || !run("COMMIT")) {
    query.exec(QStringLiteral("ROLLBACK"));
    return {IsOutOfReach(failure) ? InitResult::Unreachable : InitResult::Refused, 0,
            "cannot make the team's history on the server: " + ErrorText(failure)};
  }
  return {from == 0 ? InitResult::Made : InitResult::Upgraded, kServerSchemaVersion, {}};
}

}  // namespace dialset
