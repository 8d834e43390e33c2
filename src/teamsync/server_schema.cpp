/*
 * Holds the SQL that makes the team's schema on PostgreSQL and tells whether a server already has
 * it. The steps and the role statements are plain lists with one statement in each string; the
 * script joins them into one transaction and records each step's version in schema_version as it
 * goes. The finding reads that version back and compares the server's columns with the list kept
 * here for it. So the steps, the expected columns and kServerSchemaVersion have to change
 * together, or a server made by this code is reported as foreign or newer.
 */
#include "teamsync/server_schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace dialset {

// Each string is one whole statement without its closing semicolon, because the function bodies
// contain semicolons of their own and the list could not be split at them. The order inside a step
// matters: tables come before their indexes and triggers, and the check functions before the
// constraints that call them. Once step 1 has run, its triggers reject UPDATE and DELETE on
// events, so a later step cannot simply fill a new column by updating the rows.
const std::vector<ServerSchemaStep>& ServerSchemaSteps() {
  // Built at the first call and kept until the program ends, so callers may hold the reference. In
  // step 2, records_fit accepts an empty array or exactly 24 elements: for '{}' array_ndims gives
  // NULL, which coalesce turns into 1, and the cardinality is 0. An array of 23 is refused, as is
  // a NULL element or one of 25 bytes. The time check reads time_utc as UTC whatever the session's
  // time zone: an event arriving at 12:00 UTC may claim 12:00 the next day, but not a second
  // later.
  static const std::vector<ServerSchemaStep> steps{
      {1,
       {
           "CREATE SCHEMA dialset",
           "CREATE TABLE dialset.schema_version (\n"
           "  version integer PRIMARY KEY)",
           // One row an event. The unit's bytes (its records and the texts
           // taken from them) are bytea, so that every byte travels as it
           // came; `tx` is the transaction that brought the row and `seq`
           // its number, both set by the server alone.
           "CREATE TABLE dialset.events (\n"
           "  seq bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,\n"
           "  tx xid8 NOT NULL DEFAULT pg_current_xact_id(),\n"
           "  arrived timestamptz NOT NULL DEFAULT now(),\n"
           "  sent_by text NOT NULL DEFAULT session_user,\n"
           "  uuid uuid NOT NULL UNIQUE,\n"
           "  pc text NOT NULL,\n"
           "  technician text NOT NULL,\n"
           "  time_utc text NOT NULL,\n"
           "  time_local text NOT NULL,\n"
           "  command text NOT NULL CHECK (command IN ('READ', 'STORE')),\n"
           "  port integer NOT NULL,\n"
           "  port_target text NOT NULL,\n"
           "  unit_version bytea NOT NULL,\n"
           "  facility bytea NOT NULL,\n"
           "  room bytea NOT NULL,\n"
           "  serial bytea NOT NULL,\n"
           "  sent_count integer NOT NULL,\n"
           "  outcome text NOT NULL,\n"
           "  outcome_text bytea NOT NULL,\n"
           "  messages bytea NOT NULL,\n"
           "  plan_uuid text NOT NULL,\n"
           "  plan_row integer NOT NULL,\n"
           "  received bytea[] NOT NULL,\n"
           "  sent bytea[] NOT NULL)",
           "CREATE INDEX events_cursor ON dialset.events (tx, seq)",
           "CREATE INDEX events_serial ON dialset.events (serial)",
           // An audit trail: not even the table's owner changes an event.
           "CREATE FUNCTION dialset.events_are_kept() RETURNS trigger LANGUAGE plpgsql AS $$\n"
           "BEGIN\n"
           "  RAISE EXCEPTION 'the team''s events are never changed or removed';\n"
           "END\n"
           "$$",
           "CREATE TRIGGER events_kept BEFORE UPDATE OR DELETE ON dialset.events\n"
           "  FOR EACH ROW EXECUTE FUNCTION dialset.events_are_kept()",
           "CREATE TRIGGER events_kept_whole BEFORE TRUNCATE ON dialset.events\n"
           "  FOR EACH STATEMENT EXECUTE FUNCTION dialset.events_are_kept()",
       }},
      // What the server itself checks of every event inserted from now on:
      // names as plain one-line text of a sane length, a time no more than
      // a day ahead of the event's arrival, every value of a bounded size
      // (a record is 24 bytes on the unit). NOT VALID: the events already
      // kept stay as they are (they are never changed), and each PC checks
      // what it takes anyway.
      {2,
       {
           // The checks' functions find nothing but the system's own by name.
           "CREATE FUNCTION dialset.records_fit(records bytea[]) RETURNS boolean\n"
           "  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$\n"
           "  SELECT coalesce(array_ndims(records), 1) = 1\n"
           "    AND coalesce(cardinality(records), 0) IN (0, 24)\n"
           "    AND NOT EXISTS (SELECT FROM unnest(records) AS r\n"
           "                    WHERE r IS NULL OR octet_length(r) > 24)\n"
           "$$",
           "CREATE FUNCTION dialset.is_line(t text, longest integer) RETURNS boolean\n"
           "  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$\n"
           "  SELECT octet_length(t) <= longest AND t !~ '[\\x01-\\x1f\\x7f-\\x9f\\u2028\\u2029]'\n"
           "$$",
           "ALTER TABLE dialset.events ADD CONSTRAINT events_names_are_lines CHECK (\n"
           "  octet_length(pc) >= 1 AND dialset.is_line(pc, 200)\n"
           "  AND dialset.is_line(technician, 200)) NOT VALID",
           "ALTER TABLE dialset.events ADD CONSTRAINT events_time_is_sane CHECK (\n"
           "  time_utc ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$'\n"
           "  AND (rtrim(time_utc, 'Z')::timestamp AT TIME ZONE 'UTC')\n"
           "      <= arrived + interval '1 day') NOT VALID",
           "ALTER TABLE dialset.events ADD CONSTRAINT events_sizes_are_bounded CHECK (\n"
           "  dialset.is_line(time_local, 200) AND octet_length(port_target) <= 1024\n"
           "  AND octet_length(unit_version) <= 200 AND octet_length(facility) <= 200\n"
           "  AND octet_length(room) <= 200 AND octet_length(serial) <= 200\n"
           "  AND octet_length(outcome) <= 200 AND octet_length(outcome_text) <= 1024\n"
           "  AND octet_length(messages) <= 65536 AND octet_length(plan_uuid) <= 200\n"
           "  AND port BETWEEN 0 AND 24 AND sent_count BETWEEN 0 AND 24\n"
           "  AND dialset.records_fit(received) AND dialset.records_fit(sent)) NOT VALID",
       }},
  };
  return steps;
}

// These run after all the steps, since the grants name both tables and the functions that step 2
// makes. Roles belong to the whole cluster and CREATE ROLE has no IF NOT EXISTS, so the DO block
// looks first: another database may have made them already. The role names are spelled out here
// and must stay equal to kTechnicianRole and kReaderRole.
const std::vector<std::string>& ServerRoleStatements() {
  static const std::vector<std::string> statements{
      "DO $$\n"
      "BEGIN\n"
      "  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'dialset_technician') THEN\n"
      "    CREATE ROLE dialset_technician NOLOGIN;\n"
      "  END IF;\n"
      "  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'dialset_reader') THEN\n"
      "    CREATE ROLE dialset_reader NOLOGIN;\n"
      "  END IF;\n"
      "END\n"
      "$$",
      "REVOKE ALL ON ALL TABLES IN SCHEMA dialset FROM PUBLIC",
      "GRANT USAGE ON SCHEMA dialset TO dialset_technician, dialset_reader",
      "GRANT SELECT ON dialset.schema_version, dialset.events TO dialset_technician, "
      "dialset_reader",
      // Only the event's own columns: the server sets seq, tx, arrived and sent_by.
      "GRANT INSERT (uuid, pc, technician, time_utc, time_local, command, port, port_target,\n"
      "  unit_version, facility, room, serial, sent_count, outcome, outcome_text, messages,\n"
      "  plan_uuid, plan_row, received, sent) ON dialset.events TO dialset_technician",
      // The checks run as the login that inserts (a database may have taken
      // the functions' default right from everyone).
      "GRANT EXECUTE ON FUNCTION dialset.records_fit(bytea[]), dialset.is_line(text, integer)\n"
      "  TO dialset_technician",
  };
  return statements;
}

std::string ServerSchemaScript() {
  // One transaction makes it all or nothing: after a failed statement PostgreSQL rejects the rest,
  // and the final COMMIT rolls back. On a database that already has the schema, CREATE SCHEMA
  // fails first and nothing changes.
  std::string script =
      "-- The team's history of DialSet on PostgreSQL: what `dialset-cli history\n"
      "-- init-server` makes. An administrator may run it instead, on an empty\n"
      "-- database:  psql -d history -f dialset-history.sql\n"
      "-- and then gives each technician's login the role dialset_technician (insert\n"
      "-- and read, never update or delete) and each reader dialset_reader (read):\n"
      "--   CREATE ROLE anna LOGIN IN ROLE dialset_technician;\n"
      "--   CREATE ROLE office LOGIN IN ROLE dialset_reader;\n"
      "-- Passwords belong in each PC's ~/.pgpass, never in DialSet's files.\n"
      "-- A server made by an older DialSet (version 1) is brought up to date by\n"
      "-- `dialset-cli history init-server`, which runs only the steps after the\n"
      "-- server's version; this script is for an empty database. Version 2 adds\n"
      "-- the server's own checks of every event inserted from then on.\n"
      "\n"
      "BEGIN;\n";
  for (const ServerSchemaStep& step : ServerSchemaSteps()) {
    script += "\n-- Version " + std::to_string(step.version) + "\n";
    for (const std::string& statement : step.statements) script += statement + ";\n";
    script += "INSERT INTO dialset.schema_version (version) VALUES (" +
              std::to_string(step.version) + ");\n";
    // FindServerSchema accepts exactly one version row, so the older one has to go. In a full run
    // the table holds 1 after the first step, 1 and 2 after the second INSERT, then 2 alone.
    if (step.version > 1)
      script += "DELETE FROM dialset.schema_version WHERE version < " +
                std::to_string(step.version) + ";\n";
  }
  script += "\n-- Roles\n";
  for (const std::string& statement : ServerRoleStatements()) script += statement + ";\n";
  script += "\nCOMMIT;\n";
  return script;
}

// An unknown version gives an empty text, which matches no schema that has a version table. A new
// version therefore needs its entry here, even when its columns stay the same.
std::string ExpectedServerColumns(int version) {
  // Version 2 adds checks, not columns.
  if (version != 1 && version != 2) return {};
  // The text must equal what the query in FindServerSchema builds: tables by name, columns by
  // position, types as information_schema spells them. An array appears as ARRAY whatever its
  // elements are, and timestamptz by its long name. A column dropped and added again moves to the
  // end and no longer matches.
  return "events.seq:bigint,events.tx:xid8,events.arrived:timestamp with time zone,"
         "events.sent_by:text,events.uuid:uuid,events.pc:text,events.technician:text,"
         "events.time_utc:text,events.time_local:text,events.command:text,"
         "events.port:integer,events.port_target:text,events.unit_version:bytea,"
         "events.facility:bytea,events.room:bytea,events.serial:bytea,"
         "events.sent_count:integer,events.outcome:text,events.outcome_text:bytea,"
         "events.messages:bytea,events.plan_uuid:text,events.plan_row:integer,"
         "events.received:ARRAY,events.sent:ARRAY,schema_version.version:integer";
}

// Reads only, and narrows the answer step by step: is the schema there, has it one version row, is
// that version known, do the columns match.
ServerSchemaFinding FindServerSchema(const QSqlDatabase& db) {
  ServerSchemaFinding finding;
  QSqlQuery query(db);
  query.setForwardOnly(true);
  // Takes the error from `query`, so it has to be called before that query runs anything else. The
  // sqlState lets Sync::Run tell a lost link (empty or class 08) from a refusal.
  const auto failed = [&] {
    finding.kind = ServerSchemaKind::Unreadable;
    finding.detail = query.lastError().text().toStdString();
    finding.sqlState = query.lastError().nativeErrorCode().toStdString();
    return finding;
  };
  if (!query.exec(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = 'dialset'")) ||
      !query.next())
    return failed();
  if (query.value(0).toInt() == 0) {
    finding.kind = ServerSchemaKind::Empty;
    return finding;
  }
  if (!query.exec(QStringLiteral(
          "SELECT coalesce(string_agg(table_name || '.' || column_name || ':' || data_type, ','"
          " ORDER BY table_name, ordinal_position), '') FROM information_schema.columns"
          " WHERE table_schema = 'dialset'")) ||
      !query.next())
    return failed();
  // Copied out before the next query runs on the same connection, as a forward-only result may not
  // survive it. information_schema lists only columns the login has some right to, so a login
  // without rights on the tables gets an empty text here and ends as Foreign.
  const std::string columns = query.value(0).toString().toStdString();
  // The version first: a newer schema may have any columns.
  QSqlQuery version(db);
  version.setForwardOnly(true);
  // The column test comes first so that the SELECT is not tried on a table that is not there. The
  // count must be 1: an empty table or two version rows make the schema Foreign.
  const bool hasVersion = columns.find("schema_version.version:integer") != std::string::npos &&
                          version.exec(QStringLiteral("SELECT min(version), max(version), count(*)"
                                                      " FROM dialset.schema_version")) &&
                          version.next() && version.value(2).toInt() == 1;
  if (!hasVersion) {
    finding.kind = ServerSchemaKind::Foreign;
    finding.detail = "the schema \"dialset\" has no version of DialSet's";
    return finding;
  }
  finding.version = version.value(0).toInt();
  // Has to precede the column comparison: version 3 has no expected columns here and would
  // otherwise be called Foreign.
  if (finding.version > kServerSchemaVersion) {
    finding.kind = ServerSchemaKind::Newer;
    finding.detail = "the server's schema is version " + std::to_string(finding.version) +
                     ", made by a newer DialSet; this one knows up to version " +
                     std::to_string(kServerSchemaVersion);
    return finding;
  }
  if (finding.version < 1 || columns != ExpectedServerColumns(finding.version)) {
    finding.kind = ServerSchemaKind::Foreign;
    finding.detail = "the schema \"dialset\" is not as DialSet makes it";
    return finding;
  }
  // Versions 1 and 2 have the same columns, so the version row alone separates Older from Ours.
  // Sync::Run works with both.
  finding.kind =
      finding.version == kServerSchemaVersion ? ServerSchemaKind::Ours : ServerSchemaKind::Older;
  return finding;
}

}  // namespace dialset
