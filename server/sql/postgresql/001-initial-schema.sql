-- Times are RFC 3339 text in UTC ("2025-03-01T12:30:00.000Z") unless a column says otherwise;
-- *_at_epoch columns hold whole seconds since the epoch.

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
