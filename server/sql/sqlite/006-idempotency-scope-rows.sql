-- How many replies each idempotency scope holds, so that a write keeps the scope within its share
-- without counting the rows; filled from the rows already stored.

CREATE TABLE idempotency_scope_rows (
    scope TEXT PRIMARY KEY,            -- as idempotent_replies.scope
    row_count INTEGER NOT NULL
);
INSERT INTO idempotency_scope_rows (scope, row_count)
    SELECT scope, COUNT(*) FROM idempotent_replies GROUP BY scope;
