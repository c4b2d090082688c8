-- Subscribable calendar feeds (see CalendarFeedKey): the token itself is never stored.

CREATE TABLE calendar_feeds (
    user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    seed TEXT NOT NULL,                -- makes the token under the server's secret
    token_hash TEXT NOT NULL UNIQUE,   -- SHA-256 of the token, hex
    created_at TEXT NOT NULL
);
