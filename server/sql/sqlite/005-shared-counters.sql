-- What every server on the database must see alike: counters ('places' moves with each change
-- to the place catalogue, so that a server may keep the encoded catalogue while it stays); the
-- attempts the rate limits count, kept for the length of their window; and the writes with an
-- Idempotency-Key being applied right now, so that a repeat waits for the first whichever
-- server it reaches.

CREATE TABLE counters (
    name TEXT PRIMARY KEY,
    value INTEGER NOT NULL
);
INSERT INTO counters (name, value) VALUES ('places', 0);

CREATE TABLE rate_limit_hits (
    limiter TEXT NOT NULL,
    key_hash TEXT NOT NULL,            -- SHA-256 of the limited key, hex
    at_ms INTEGER NOT NULL             -- milliseconds since the epoch
);
CREATE INDEX rate_limit_hits_by_key ON rate_limit_hits(limiter, key_hash, at_ms);
CREATE INDEX rate_limit_hits_by_age ON rate_limit_hits(limiter, at_ms);

CREATE TABLE idempotency_claims (
    id TEXT PRIMARY KEY,               -- as idempotent_replies.id
    claimed_at_epoch INTEGER NOT NULL
);
