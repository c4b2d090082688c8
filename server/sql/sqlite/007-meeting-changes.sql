-- Meetings the organiser changes or calls off. A called-off meeting keeps its planning status
-- underneath and reads as cancelled; revision counts the changes, for calendars to replace
-- their copy.

ALTER TABLE meetings ADD COLUMN cancelled_at TEXT;
ALTER TABLE meetings ADD COLUMN revision INTEGER NOT NULL DEFAULT 0;
