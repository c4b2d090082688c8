-- How many replies each idempotency scope holds, so that a write keeps the scope within its share
-- without counting the rows; filled from the rows already stored.
--
-- The oldest rows of a scope are taken in (age, rowid) order, which the index serves without
-- sorting the rows of one second. Neither table is data the snapshots show: the function that
-- adds the change-counting trigger to new tables leaves this one out too.

CREATE TABLE idempotency_scope_rows (
    scope TEXT PRIMARY KEY,
    row_count BIGINT NOT NULL
);
INSERT INTO idempotency_scope_rows (scope, row_count)
    SELECT scope, COUNT(*) FROM idempotent_replies GROUP BY scope;
CREATE INDEX idempotent_replies_by_scope_rowid
    ON idempotent_replies(scope, created_at_epoch, rowid);

CREATE OR REPLACE FUNCTION count_data_changes_of_new_tables() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    name TEXT;
BEGIN
    FOR name IN
        SELECT tablename FROM pg_tables WHERE schemaname = current_schema()
            AND tablename NOT IN ('schema_version', 'counters', 'rate_limit_hits',
                                  'idempotent_replies', 'idempotency_claims', 'sessions',
                                  'email_codes', 'auth_flows', 'idempotency_scope_rows')
            AND NOT EXISTS (SELECT 1 FROM pg_trigger
                            WHERE tgrelid = format('%I', tablename)::regclass
                              AND tgname = 'count_data_change')
    LOOP
        EXECUTE format('CREATE TRIGGER count_data_change AFTER INSERT OR UPDATE OR DELETE'
                       ' OR TRUNCATE ON %I FOR EACH STATEMENT EXECUTE FUNCTION'
                       ' count_data_change()', name);
    END LOOP;
END $$;
