-- A shared position may be marked as arrived (0 or 1): the sharer came within reach of the
-- meeting's place with it, so the others see the arrival rather than the last step outside.
ALTER TABLE meeting_members ADD COLUMN share_arrived BIGINT NOT NULL DEFAULT 0;

-- Invitations to a squad by link. The link carries the id and the expiry under the server's
-- secret; the row says who made it for which squad and whether it has been taken.
CREATE TABLE squad_invitations (
    id TEXT PRIMARY KEY,
    squad_id TEXT NOT NULL REFERENCES squads(id) ON DELETE CASCADE,
    created_by TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at TEXT NOT NULL,
    expires_at TEXT NOT NULL,
    used_by TEXT REFERENCES users(id) ON DELETE SET NULL,
    used_at TEXT
);
CREATE INDEX squad_invitations_by_squad ON squad_invitations(squad_id);
