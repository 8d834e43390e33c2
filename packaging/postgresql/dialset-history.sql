-- The team's history of DialSet on PostgreSQL: what `dialset-cli history
-- init-server` makes. An administrator may run it instead, on an empty
-- database:  psql -d history -f dialset-history.sql
-- and then gives each technician's login the role dialset_technician (insert
-- and read, never update or delete) and each reader dialset_reader (read):
--   CREATE ROLE anna LOGIN IN ROLE dialset_technician;
--   CREATE ROLE office LOGIN IN ROLE dialset_reader;
-- Passwords belong in each PC's ~/.pgpass, never in DialSet's files.
-- A server made by an older DialSet (version 1) is brought up to date by
-- `dialset-cli history init-server`, which runs only the steps after the
-- server's version; this script is for an empty database. Version 2 adds
-- the server's own checks of every event inserted from then on.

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

-- Version 2
CREATE FUNCTION dialset.records_fit(records bytea[]) RETURNS boolean
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT coalesce(array_ndims(records), 1) = 1
    AND coalesce(cardinality(records), 0) IN (0, 24)
    AND NOT EXISTS (SELECT FROM unnest(records) AS r
                    WHERE r IS NULL OR octet_length(r) > 24)
$$;
CREATE FUNCTION dialset.is_line(t text, longest integer) RETURNS boolean
  LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog AS $$
  SELECT octet_length(t) <= longest AND t !~ '[\x01-\x1f\x7f-\x9f\u2028\u2029]'
$$;
ALTER TABLE dialset.events ADD CONSTRAINT events_names_are_lines CHECK (
  octet_length(pc) >= 1 AND dialset.is_line(pc, 200)
  AND dialset.is_line(technician, 200)) NOT VALID;
ALTER TABLE dialset.events ADD CONSTRAINT events_time_is_sane CHECK (
  time_utc ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$'
  AND (rtrim(time_utc, 'Z')::timestamp AT TIME ZONE 'UTC')
      <= arrived + interval '1 day') NOT VALID;
ALTER TABLE dialset.events ADD CONSTRAINT events_sizes_are_bounded CHECK (
  dialset.is_line(time_local, 200) AND octet_length(port_target) <= 1024
  AND octet_length(unit_version) <= 200 AND octet_length(facility) <= 200
  AND octet_length(room) <= 200 AND octet_length(serial) <= 200
  AND octet_length(outcome) <= 200 AND octet_length(outcome_text) <= 1024
  AND octet_length(messages) <= 65536 AND octet_length(plan_uuid) <= 200
  AND port BETWEEN 0 AND 24 AND sent_count BETWEEN 0 AND 24
  AND dialset.records_fit(received) AND dialset.records_fit(sent)) NOT VALID;
INSERT INTO dialset.schema_version (version) VALUES (2);
DELETE FROM dialset.schema_version WHERE version < 2;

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
GRANT EXECUTE ON FUNCTION dialset.records_fit(bytea[]), dialset.is_line(text, integer)
  TO dialset_technician;

COMMIT;
