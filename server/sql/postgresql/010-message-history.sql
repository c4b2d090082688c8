-- Replies, edits and deletions of squad messages, and how far each member has read.

ALTER TABLE squad_messages ADD COLUMN reply_to TEXT;        -- a message of the same squad
ALTER TABLE squad_messages ADD COLUMN edited_at TEXT;
ALTER TABLE squad_messages ADD COLUMN deleted_at TEXT;

CREATE TABLE squad_read_markers (
    squad_id TEXT NOT NULL REFERENCES squads(id) ON DELETE CASCADE,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    message_id TEXT NOT NULL REFERENCES squad_messages(id) ON DELETE CASCADE,
    PRIMARY KEY (squad_id, user_id)
);
-- The squads snapshot reads the caller's own markers.
CREATE INDEX squad_read_markers_by_user ON squad_read_markers(user_id);
-- What was written before markers existed counts as read, so that nobody meets a conversation
-- they have been following as a pile of unread messages.
INSERT INTO squad_read_markers (squad_id, user_id, message_id)
    SELECT members.squad_id, members.user_id, newest.id
    FROM squad_members members
    JOIN squad_messages newest ON newest.squad_id = members.squad_id
    WHERE newest.sequence = (SELECT MAX(sequence) FROM squad_messages
                             WHERE squad_id = members.squad_id);
