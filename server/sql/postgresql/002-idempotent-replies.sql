-- The first reply to each write that carried an Idempotency-Key (see IdempotencyStore).

CREATE TABLE idempotent_replies (
    rowid BIGINT GENERATED ALWAYS AS IDENTITY,
    id TEXT PRIMARY KEY,               -- hash of scope and key, hex
    scope TEXT NOT NULL,               -- user id; '' for requests without a session
    fingerprint TEXT NOT NULL,         -- SHA-256 of method, path, query and body
    reply TEXT NOT NULL,               -- sealed with a key derived from the Idempotency-Key
    created_at_epoch BIGINT NOT NULL
);
CREATE INDEX idempotent_replies_by_age ON idempotent_replies(created_at_epoch);
CREATE INDEX idempotent_replies_by_scope ON idempotent_replies(scope, created_at_epoch);
