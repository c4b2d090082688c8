-- Indexes for what every snapshot asks: who has the user as a friend, which meetings the user
-- organises, and the public events listed per organiser. Without them each snapshot read the
-- whole of friendships and meetings.

CREATE INDEX friendships_by_friend ON friendships(friend_id);
CREATE INDEX meetings_by_organiser ON meetings(created_by, date, time, created_at, id);
CREATE INDEX public_meetings_by_organiser ON meetings(created_by, date, time, created_at, id)
    WHERE type = 'public';
