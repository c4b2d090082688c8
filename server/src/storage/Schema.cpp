#include "storage/Schema.h"

namespace rondevo::server {

namespace {

// Times are RFC 3339 text in UTC ("2025-03-01T12:30:00.000Z") unless a column says otherwise;
// *_at_epoch columns hold whole seconds since the epoch.
constexpr std::string_view initialSchema = R"sql(
CREATE TABLE users (
    id TEXT PRIMARY KEY,
    email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT,                -- Argon2id string; NULL for social-only accounts
    email_verified INTEGER NOT NULL DEFAULT 0,
    name TEXT NOT NULL,
    initials TEXT NOT NULL,
    color TEXT NOT NULL,
    lat REAL NOT NULL DEFAULT 0,
    lng REAL NOT NULL DEFAULT 0,
    area TEXT NOT NULL DEFAULT '',
    avatar_file TEXT,                  -- file name under the data directory's avatars/
    share_my_location INTEGER NOT NULL DEFAULT 0,
    meeting_invites INTEGER NOT NULL DEFAULT 1,
    poll_reminders INTEGER NOT NULL DEFAULT 0,
    private_account INTEGER NOT NULL DEFAULT 1,
    user_metadata TEXT NOT NULL DEFAULT '{}', -- JSON object of texts
    created_at TEXT NOT NULL
);

CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY,       -- SHA-256 of the bearer token, hex
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    expires_at_epoch INTEGER NOT NULL,
    created_at TEXT NOT NULL,
    revoked INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX sessions_by_user ON sessions(user_id);

CREATE TABLE email_codes (
    email TEXT NOT NULL COLLATE NOCASE,
    purpose TEXT NOT NULL CHECK (purpose IN ('verify', 'reset')),
    code_hash TEXT NOT NULL,
    expires_at_epoch INTEGER NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (email, purpose)
);

-- One-time state of the social sign-in flows (PKCE exchanges, Apple challenges).
CREATE TABLE auth_flows (
    id TEXT PRIMARY KEY,
    kind TEXT NOT NULL,
    data TEXT NOT NULL,                -- JSON owned by the flow
    expires_at_epoch INTEGER NOT NULL
);

CREATE TABLE friendships (
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    friend_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    PRIMARY KEY (user_id, friend_id)
);

CREATE TABLE places (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    address TEXT NOT NULL,
    category TEXT NOT NULL,
    lat REAL NOT NULL,
    lng REAL NOT NULL,
    image TEXT NOT NULL,
    rating REAL NOT NULL,
    avg_distance TEXT NOT NULL,
    tags TEXT,                         -- JSON array of texts
    rating_label TEXT
);

CREATE TABLE meetings (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    description TEXT NOT NULL,
    date TEXT NOT NULL,                -- yyyy-MM-dd, Vietnam time
    time TEXT NOT NULL,                -- HH:mm, Vietnam time
    type TEXT NOT NULL CHECK (type IN ('private', 'public')),
    status TEXT NOT NULL CHECK (status IN ('planning', 'confirmed', 'completed')),
    emoji TEXT NOT NULL,
    created_by TEXT NOT NULL REFERENCES users(id),
    venue_name TEXT,
    venue_address TEXT,
    capacity INTEGER,
    confirmed_location_id TEXT REFERENCES places(id),
    created_at TEXT NOT NULL
);

CREATE TABLE meeting_members (
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    status TEXT NOT NULL CHECK (status IN ('pending', 'accepted', 'declined')),
    position INTEGER NOT NULL,
    share_lat REAL,
    share_lng REAL,
    share_label TEXT,
    shared_at TEXT,
    PRIMARY KEY (meeting_id, user_id)
);
CREATE INDEX meeting_members_by_user ON meeting_members(user_id);

CREATE TABLE polls (
    id TEXT PRIMARY KEY,
    meeting_id TEXT NOT NULL UNIQUE REFERENCES meetings(id) ON DELETE CASCADE,
    ends_at TEXT NOT NULL,
    created_by TEXT NOT NULL REFERENCES users(id),
    closed INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE poll_options (
    poll_id TEXT NOT NULL REFERENCES polls(id) ON DELETE CASCADE,
    location_id TEXT NOT NULL REFERENCES places(id),
    position INTEGER NOT NULL,
    PRIMARY KEY (poll_id, location_id)
);

CREATE TABLE poll_votes (
    poll_id TEXT NOT NULL REFERENCES polls(id) ON DELETE CASCADE,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    location_id TEXT NOT NULL,
    voted_at TEXT NOT NULL,
    PRIMARY KEY (poll_id, user_id),
    FOREIGN KEY (poll_id, location_id) REFERENCES poll_options(poll_id, location_id)
);

CREATE TABLE notifications (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    actor_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
    meeting_id TEXT REFERENCES meetings(id) ON DELETE CASCADE,
    type TEXT NOT NULL,
    read_at TEXT,
    created_at TEXT NOT NULL,
    payload TEXT NOT NULL DEFAULT '{}'  -- JSON object of scalars
);
CREATE INDEX notifications_by_user ON notifications(user_id, created_at);

CREATE TABLE squads (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    emoji TEXT NOT NULL,
    description TEXT NOT NULL,
    color TEXT NOT NULL,
    created_by TEXT NOT NULL REFERENCES users(id),
    created_at TEXT NOT NULL
);

CREATE TABLE squad_members (
    squad_id TEXT NOT NULL REFERENCES squads(id) ON DELETE CASCADE,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    PRIMARY KEY (squad_id, user_id)
);
CREATE INDEX squad_members_by_user ON squad_members(user_id);

CREATE TABLE squad_messages (
    id TEXT PRIMARY KEY,
    squad_id TEXT NOT NULL REFERENCES squads(id) ON DELETE CASCADE,
    user_id TEXT NOT NULL REFERENCES users(id),
    type TEXT NOT NULL CHECK (type IN ('text', 'image', 'bill')),
    content TEXT NOT NULL,
    timestamp TEXT NOT NULL,
    sequence INTEGER NOT NULL          -- order of arrival within the server
);
CREATE INDEX squad_messages_by_squad ON squad_messages(squad_id, sequence);

CREATE TABLE bills (
    message_id TEXT PRIMARY KEY REFERENCES squad_messages(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    total REAL NOT NULL,
    currency TEXT NOT NULL,
    paid_by TEXT NOT NULL REFERENCES users(id),
    meeting_title TEXT
);

CREATE TABLE bill_splits (
    message_id TEXT NOT NULL REFERENCES bills(message_id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    user_id TEXT NOT NULL REFERENCES users(id),
    amount REAL NOT NULL,
    paid INTEGER NOT NULL,
    PRIMARY KEY (message_id, position)
);

CREATE TABLE reactions (
    message_id TEXT NOT NULL REFERENCES squad_messages(id) ON DELETE CASCADE,
    emoji TEXT NOT NULL,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at TEXT NOT NULL,
    PRIMARY KEY (message_id, emoji, user_id)
);
)sql";
constexpr std::string_view postgresInitialSchema = R"sql(
CREATE TABLE users (
    id TEXT PRIMARY KEY,
    email TEXT NOT NULL UNIQUE,
    password_hash TEXT,                -- Argon2id string; NULL for social-only accounts
    email_verified BIGINT NOT NULL DEFAULT 0,
    name TEXT NOT NULL,
    initials TEXT NOT NULL,
    color TEXT NOT NULL,
    lat DOUBLE PRECISION NOT NULL DEFAULT 0,
    lng DOUBLE PRECISION NOT NULL DEFAULT 0,
    area TEXT NOT NULL DEFAULT '',
    avatar_file TEXT,                  -- file name under the data directory's avatars/
    share_my_location BIGINT NOT NULL DEFAULT 0,
    meeting_invites BIGINT NOT NULL DEFAULT 1,
    poll_reminders BIGINT NOT NULL DEFAULT 0,
    private_account BIGINT NOT NULL DEFAULT 1,
    user_metadata TEXT NOT NULL DEFAULT '{}', -- JSON object of texts
    created_at TEXT NOT NULL
);

CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY,       -- SHA-256 of the bearer token, hex
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    expires_at_epoch BIGINT NOT NULL,
    created_at TEXT NOT NULL,
    revoked BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX sessions_by_user ON sessions(user_id);

CREATE TABLE email_codes (
    email TEXT NOT NULL,
    purpose TEXT NOT NULL CHECK (purpose IN ('verify', 'reset')),
    code_hash TEXT NOT NULL,
    expires_at_epoch BIGINT NOT NULL,
    attempts BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (email, purpose)
);

-- One-time state of the social sign-in flows (PKCE exchanges, Apple challenges).
CREATE TABLE auth_flows (
    id TEXT PRIMARY KEY,
    kind TEXT NOT NULL,
    data TEXT NOT NULL,                -- JSON owned by the flow
    expires_at_epoch BIGINT NOT NULL
);

CREATE TABLE friendships (
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    friend_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    PRIMARY KEY (user_id, friend_id)
);

CREATE TABLE places (
    rowid BIGINT GENERATED ALWAYS AS IDENTITY,
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    address TEXT NOT NULL,
    category TEXT NOT NULL,
    lat DOUBLE PRECISION NOT NULL,
    lng DOUBLE PRECISION NOT NULL,
    image TEXT NOT NULL,
    rating DOUBLE PRECISION NOT NULL,
    avg_distance TEXT NOT NULL,
    tags TEXT,                         -- JSON array of texts
    rating_label TEXT
);

CREATE TABLE meetings (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    description TEXT NOT NULL,
    date TEXT NOT NULL,                -- yyyy-MM-dd, Vietnam time
    time TEXT NOT NULL,                -- HH:mm, Vietnam time
    type TEXT NOT NULL CHECK (type IN ('private', 'public')),
    status TEXT NOT NULL CHECK (status IN ('planning', 'confirmed', 'completed')),
    emoji TEXT NOT NULL,
    created_by TEXT NOT NULL REFERENCES users(id),
    venue_name TEXT,
    venue_address TEXT,
    capacity BIGINT,
    confirmed_location_id TEXT REFERENCES places(id),
    created_at TEXT NOT NULL
);

CREATE TABLE meeting_members (
    meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    status TEXT NOT NULL CHECK (status IN ('pending', 'accepted', 'declined')),
    position BIGINT NOT NULL,
    share_lat DOUBLE PRECISION,
    share_lng DOUBLE PRECISION,
    share_label TEXT,
    shared_at TEXT,
    PRIMARY KEY (meeting_id, user_id)
);
CREATE INDEX meeting_members_by_user ON meeting_members(user_id);

CREATE TABLE polls (
    id TEXT PRIMARY KEY,
    meeting_id TEXT NOT NULL UNIQUE REFERENCES meetings(id) ON DELETE CASCADE,
    ends_at TEXT NOT NULL,
    created_by TEXT NOT NULL REFERENCES users(id),
    closed BIGINT NOT NULL DEFAULT 0
);

CREATE TABLE poll_options (
    poll_id TEXT NOT NULL REFERENCES polls(id) ON DELETE CASCADE,
    location_id TEXT NOT NULL REFERENCES places(id),
    position BIGINT NOT NULL,
    PRIMARY KEY (poll_id, location_id)
);

CREATE TABLE poll_votes (
    rowid BIGINT GENERATED ALWAYS AS IDENTITY,
    poll_id TEXT NOT NULL REFERENCES polls(id) ON DELETE CASCADE,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    location_id TEXT NOT NULL,
    voted_at TEXT NOT NULL,
    PRIMARY KEY (poll_id, user_id),
    FOREIGN KEY (poll_id, location_id) REFERENCES poll_options(poll_id, location_id)
);

CREATE TABLE notifications (
    rowid BIGINT GENERATED ALWAYS AS IDENTITY,
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    actor_user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
    meeting_id TEXT REFERENCES meetings(id) ON DELETE CASCADE,
    type TEXT NOT NULL,
    read_at TEXT,
    created_at TEXT NOT NULL,
    payload TEXT NOT NULL DEFAULT '{}'  -- JSON object of scalars
);
CREATE INDEX notifications_by_user ON notifications(user_id, created_at);

CREATE TABLE squads (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    emoji TEXT NOT NULL,
    description TEXT NOT NULL,
    color TEXT NOT NULL,
    created_by TEXT NOT NULL REFERENCES users(id),
    created_at TEXT NOT NULL
);

CREATE TABLE squad_members (
    squad_id TEXT NOT NULL REFERENCES squads(id) ON DELETE CASCADE,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    position BIGINT NOT NULL,
    PRIMARY KEY (squad_id, user_id)
);
CREATE INDEX squad_members_by_user ON squad_members(user_id);

CREATE TABLE squad_messages (
    id TEXT PRIMARY KEY,
    squad_id TEXT NOT NULL REFERENCES squads(id) ON DELETE CASCADE,
    user_id TEXT NOT NULL REFERENCES users(id),
    type TEXT NOT NULL CHECK (type IN ('text', 'image', 'bill')),
    content TEXT NOT NULL,
    timestamp TEXT NOT NULL,
    sequence BIGINT NOT NULL          -- order of arrival within the server
);
CREATE INDEX squad_messages_by_squad ON squad_messages(squad_id, sequence);

CREATE TABLE bills (
    message_id TEXT PRIMARY KEY REFERENCES squad_messages(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    total DOUBLE PRECISION NOT NULL,
    currency TEXT NOT NULL,
    paid_by TEXT NOT NULL REFERENCES users(id),
    meeting_title TEXT
);

CREATE TABLE bill_splits (
    message_id TEXT NOT NULL REFERENCES bills(message_id) ON DELETE CASCADE,
    position BIGINT NOT NULL,
    user_id TEXT NOT NULL REFERENCES users(id),
    amount DOUBLE PRECISION NOT NULL,
    paid BIGINT NOT NULL,
    PRIMARY KEY (message_id, position)
);

CREATE TABLE reactions (
    rowid BIGINT GENERATED ALWAYS AS IDENTITY,
    message_id TEXT NOT NULL REFERENCES squad_messages(id) ON DELETE CASCADE,
    emoji TEXT NOT NULL,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at TEXT NOT NULL,
    PRIMARY KEY (message_id, emoji, user_id)
);
)sql";

// The first reply to each write that carried an Idempotency-Key (see IdempotencyStore).
constexpr std::string_view idempotentReplies = R"sql(
CREATE TABLE idempotent_replies (
    id TEXT PRIMARY KEY,               -- hash of scope and key, hex
    scope TEXT NOT NULL,               -- user id; '' for requests without a session
    fingerprint TEXT NOT NULL,         -- SHA-256 of method, path, query and body
    reply TEXT NOT NULL,               -- sealed with a key derived from the Idempotency-Key
    created_at_epoch INTEGER NOT NULL
);
CREATE INDEX idempotent_replies_by_age ON idempotent_replies(created_at_epoch);
CREATE INDEX idempotent_replies_by_scope ON idempotent_replies(scope, created_at_epoch);
)sql";
constexpr std::string_view postgresIdempotentReplies = R"sql(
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
)sql";

// Where a user takes transfers (see BankAccount): NULL until they save one.
constexpr std::string_view bankAccounts = R"sql(
ALTER TABLE users ADD COLUMN bank_bin TEXT;
ALTER TABLE users ADD COLUMN bank_account_number TEXT;
ALTER TABLE users ADD COLUMN bank_account_name TEXT;
)sql";
constexpr std::string_view postgresBankAccounts = R"sql(
ALTER TABLE users ADD COLUMN bank_bin TEXT;
ALTER TABLE users ADD COLUMN bank_account_number TEXT;
ALTER TABLE users ADD COLUMN bank_account_name TEXT;
)sql";

// Subscribable calendar feeds (see CalendarFeedKey): the token itself is never stored.
constexpr std::string_view calendarFeeds = R"sql(
CREATE TABLE calendar_feeds (
    user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    seed TEXT NOT NULL,                -- makes the token under the server's secret
    token_hash TEXT NOT NULL UNIQUE,   -- SHA-256 of the token, hex
    created_at TEXT NOT NULL
);
)sql";
constexpr std::string_view postgresCalendarFeeds = R"sql(
CREATE TABLE calendar_feeds (
    user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    seed TEXT NOT NULL,                -- makes the token under the server's secret
    token_hash TEXT NOT NULL UNIQUE,   -- SHA-256 of the token, hex
    created_at TEXT NOT NULL
);
)sql";

// What every server on the database must see alike: counters ('places' moves with each change
// to the place catalogue, so that a server may keep the encoded catalogue while it stays); the
// attempts the rate limits count, kept for the length of their window; and the writes with an
// Idempotency-Key being applied right now, so that a repeat waits for the first whichever
// server it reaches.
constexpr std::string_view sharedCounters = R"sql(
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
)sql";
// On PostgreSQL, 'data' also counts every statement that changes the stored data (what the
// snapshots are made of), moved by triggers inside the writing transaction: a server sees it
// change only together with the data, whichever server wrote. Tables made later need the
// trigger too: call count_data_changes_of_new_tables() after creating them.
constexpr std::string_view postgresSharedCounters = R"sql(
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
)sql";

// How many replies each idempotency scope holds, so that a write keeps the scope within its share
// without counting the rows; filled from the rows already stored.
constexpr std::string_view idempotencyScopeRows = R"sql(
CREATE TABLE idempotency_scope_rows (
    scope TEXT PRIMARY KEY,            -- as idempotent_replies.scope
    row_count INTEGER NOT NULL
);
INSERT INTO idempotency_scope_rows (scope, row_count)
    SELECT scope, COUNT(*) FROM idempotent_replies GROUP BY scope;
)sql";
// The oldest rows of a scope are taken in (age, rowid) order, which the index serves without
// sorting the rows of one second. Neither table is data the snapshots show: the function that
// adds the change-counting trigger to new tables leaves this one out too.
constexpr std::string_view postgresIdempotencyScopeRows = R"sql(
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
)sql";

} // namespace

const std::vector<Migration>& schemaMigrations() {
    static const std::vector<Migration> migrations{
        {initialSchema, postgresInitialSchema},
        {idempotentReplies, postgresIdempotentReplies},
        {bankAccounts, postgresBankAccounts},
        {calendarFeeds, postgresCalendarFeeds},
        {sharedCounters, postgresSharedCounters},
        {idempotencyScopeRows, postgresIdempotencyScopeRows},
    };
    return migrations;
}

} // namespace rondevo::server
