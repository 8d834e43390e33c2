-- The team's history of DialSet on PostgreSQL: what `dialset-cli history
-- init-server` makes. An administrator may run it instead, on an empty
-- database:  psql -d history -f dialset-history.sql
-- and then gives each technician's login the role dialset_technician (insert
-- and read, never update or delete) and each reader dialset_reader (read):
--   CREATE ROLE anna LOGIN IN ROLE dialset_technician;
--   CREATE ROLE office LOGIN IN ROLE dialset_reader;
-- Passwords belong in each PC's ~/.pgpass, never in DialSet's files.

BEGIN;

-- Version 1
CREATE SCHEMA dialset;
CREATE TABLE dialset.schema_version (
  version integer PRIMARY KEY);
CREATE TABLE dialset.events (
  seq bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  tx xid8 NOT NULL DEFAULT pg_current_xact_id(),
  arrived timestamptz NOT NULL DEFAULT now(),
  sent_by text NOT NULL DEFAULT session_user,
  uuid uuid NOT NULL UNIQUE,
  pc text NOT NULL,
  technician text NOT NULL,
  time_utc text NOT NULL,
  time_local text NOT NULL,
  command text NOT NULL CHECK (command IN ('READ', 'STORE')),
  port integer NOT NULL,
  port_target text NOT NULL,
  unit_version bytea NOT NULL,
  facility bytea NOT NULL,
  room bytea NOT NULL,
  serial bytea NOT NULL,
  sent_count integer NOT NULL,
  outcome text NOT NULL,
  outcome_text bytea NOT NULL,
  messages bytea NOT NULL,
  plan_uuid text NOT NULL,
  plan_row integer NOT NULL,
  received bytea[] NOT NULL,
  sent bytea[] NOT NULL);
CREATE INDEX events_cursor ON dialset.events (tx, seq);
CREATE INDEX events_serial ON dialset.events (serial);
CREATE FUNCTION dialset.events_are_kept() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'the team''s events are never changed or removed';
END
$$;
CREATE TRIGGER events_kept BEFORE UPDATE OR DELETE ON dialset.events
  FOR EACH ROW EXECUTE FUNCTION dialset.events_are_kept();
CREATE TRIGGER events_kept_whole BEFORE TRUNCATE ON dialset.events
  FOR EACH STATEMENT EXECUTE FUNCTION dialset.events_are_kept();
INSERT INTO dialset.schema_version (version) VALUES (1);

-- Roles
DO $$
BEGIN
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'dialset_technician') THEN
    CREATE ROLE dialset_technician NOLOGIN;
  END IF;
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'dialset_reader') THEN
    CREATE ROLE dialset_reader NOLOGIN;
  END IF;
END
$$;
REVOKE ALL ON ALL TABLES IN SCHEMA dialset FROM PUBLIC;
GRANT USAGE ON SCHEMA dialset TO dialset_technician, dialset_reader;
GRANT SELECT ON dialset.schema_version, dialset.events TO dialset_technician, dialset_reader;
GRANT INSERT (uuid, pc, technician, time_utc, time_local, command, port, port_target,
  unit_version, facility, room, serial, sent_count, outcome, outcome_text, messages,
  plan_uuid, plan_row, received, sent) ON dialset.events TO dialset_technician;

COMMIT;
