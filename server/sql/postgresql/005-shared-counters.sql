-- What every server on the database must see alike: counters ('places' moves with each change
-- to the place catalogue, so that a server may keep the encoded catalogue while it stays); the
-- attempts the rate limits count, kept for the length of their window; and the writes with an
-- Idempotency-Key being applied right now, so that a repeat waits for the first whichever
-- server it reaches.
--
-- On PostgreSQL, 'data' also counts every statement that changes the stored data (what the
-- snapshots are made of), moved by triggers inside the writing transaction: a server sees it
-- change only together with the data, whichever server wrote. Tables made later need the
-- trigger too: call count_data_changes_of_new_tables() after creating them.

CREATE TABLE counters (
    name TEXT PRIMARY KEY,
    value BIGINT NOT NULL
);
INSERT INTO counters (name, value) VALUES ('places', 0), ('data', 0);

CREATE TABLE rate_limit_hits (
    limiter TEXT NOT NULL,
    key_hash TEXT NOT NULL,
    at_ms BIGINT NOT NULL
);
CREATE INDEX rate_limit_hits_by_key ON rate_limit_hits(limiter, key_hash, at_ms);
CREATE INDEX rate_limit_hits_by_age ON rate_limit_hits(limiter, at_ms);

CREATE TABLE idempotency_claims (
    id TEXT PRIMARY KEY,
    claimed_at_epoch BIGINT NOT NULL
);

CREATE FUNCTION count_data_change() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE counters SET value = value + 1 WHERE name = 'data';
    RETURN NULL;
END $$;

CREATE FUNCTION count_data_changes_of_new_tables() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    name TEXT;
BEGIN
    FOR name IN
        SELECT tablename FROM pg_tables WHERE schemaname = current_schema()
            AND tablename NOT IN ('schema_version', 'counters', 'rate_limit_hits',
                                  'idempotent_replies', 'idempotency_claims', 'sessions',
                                  'email_codes', 'auth_flows')
            AND NOT EXISTS (SELECT 1 FROM pg_trigger
                            WHERE tgrelid = format('%I', tablename)::regclass
                              AND tgname = 'count_data_change')
    LOOP
        EXECUTE format('CREATE TRIGGER count_data_change AFTER INSERT OR UPDATE OR DELETE'
                       ' OR TRUNCATE ON %I FOR EACH STATEMENT EXECUTE FUNCTION'
                       ' count_data_change()', name);
    END LOOP;
END $$;
SELECT count_data_changes_of_new_tables();
