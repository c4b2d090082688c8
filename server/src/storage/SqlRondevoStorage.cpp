/*
 * Stores places, user profiles, friendships and notifications. A method takes the database lock or
 * opens a transaction, binds its arguments, maps the rows, and announces the profile or
 * notification changes it made. The encoded list of places is kept in memory with the catalogue
 * version it was built from; addPlaces raises that version in the database, and placesJson
 * compares the two before reusing its copy. Code that needs several calls to succeed or fail
 * together passes them to atomically.
 */
#include "storage/SqlRondevoStorage.h"

#include "storage/Database.h"
#include "storage/EmailKey.h"
#include "storage/JsonColumns.h"
#include "storage/SqlRondevoRows.h"

namespace rondevo::server {

// The work gets no lock of its own to use; the storage methods it calls reach the database through
// database_ as usual.
void SqlRondevoStorage::atomically(const std::function<void()>& work) {
    database_.transaction([&](Database::Lock&) {
        // A catalogue encoded inside a transaction that is rolled back holds places that were
        // never stored, under a catalogue version that will be used again.
        try {
            // Say the version is 4 and the work adds places and encodes them as version 5. After a
            // rollback the counter is 4 again, and the next addPlaces makes it 5, which would
            // match the stale copy.
            work();
        } catch (...) {
            // placesMutex_ is taken while the database is held, the same order as in placesJson;
            // the opposite order somewhere could deadlock.
            std::lock_guard guard(placesMutex_);
            placesJson_.reset();
            throw;
        }
    });
}

std::uint64_t SqlRondevoStorage::dataVersion() {
    return database_.changeCount();
}

std::size_t SqlRondevoStorage::placeCount() {
    auto lock = database_.lock();
    auto count = lock.prepare("SELECT COUNT(*) FROM places");
    // COUNT gives one row even for an empty table, so the result of step needs no check.
    count.step();
    return static_cast<std::size_t>(count.integer(0));
}

void SqlRondevoStorage::addPlaces(const std::vector<Place>& places) {
    database_.transaction([&](Database::Lock& lock) {
        auto insert = lock.prepare(
            "INSERT INTO places (id, name, address, category, lat, lng, image, rating, "
            "avg_distance, tags, rating_label) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
            "?11)");
        // One prepared statement serves the whole list, hence the reset before each new set of
        // values. Tags are stored as encoded text, and a place without tags gets NULL.
        for (const Place& place : places) {
            std::optional<std::string> tags;
            if (place.tags)
                tags = encodeTexts(*place.tags);
            insert.reset()
                .bindAll(place.id, place.name, place.address, place.category, place.lat, place.lng,
                         place.image, place.rating, place.avgDistance, tags, place.ratingLabel)
                .run();
        }
        // Raised in the same transaction as the inserts, so the new version and the new places
        // appear together. The row named 'places' must exist already, since an UPDATE does not
        // create it.
        lock.exec("UPDATE counters SET value = value + 1 WHERE name = 'places'");
    });
}

// Ids come back in the order given, repeats included: for a, x, x with only a stored, the result
// is x, x. An empty result means that all are known.
std::vector<std::string> SqlRondevoStorage::unknownPlaces(const std::vector<std::string>& ids) {
    auto lock = database_.lock();
    std::vector<std::string> unknown;
    for (const std::string& id : ids) {
        auto find = lock.prepare("SELECT 1 FROM places WHERE id = ?1");
        if (!find.bindAll(id).step())
            unknown.push_back(id);
    }
    return unknown;
}

// Returns the catalogue as a JSON array, encoded anew only when the version has changed. The
// string is shared, and a new version replaces the pointer and not the text, so a caller still
// holding an older copy can go on reading it.
std::shared_ptr<const std::string> SqlRondevoStorage::placesJson() {
    auto lock = database_.lock();
    // The version first: places read after it hold at least what it stands for, so a copy is
    // never kept under a version newer than its places.
    auto version = lock.prepare("SELECT value FROM counters WHERE name = 'places'");
    version.step();
    const std::int64_t catalogueVersion = version.integer(0);
    // Held until the return, so that the text and its version are compared and replaced as a pair,
    // and a second caller waits for the encoding instead of repeating it.
    std::lock_guard guard(placesMutex_);
    if (placesJson_ && placesJsonVersion_ == catalogueVersion)
        return placesJson_;
    auto json = std::make_shared<std::string>("[");
    auto rows = lock.prepare("SELECT id, name, address, category, lat, lng, image, rating, "
                             "avg_distance, tags, rating_label FROM places ORDER BY rowid");
    while (rows.step()) {
        Place place{rows.text(0), rows.text(1), rows.text(2), rows.text(3),
                    rows.real(4), rows.real(5), rows.text(6), rows.real(7),
                    rows.text(8), std::nullopt, std::nullopt};
        if (const auto tags = rows.optionalText(9))
            place.tags = decodeTexts(*tags);
        place.ratingLabel = rows.optionalText(10);
        // A size above 1 means that something follows the opening bracket, so a comma comes before
        // each place but the first. With no places the text is "[]".
        if (json->size() > 1)
            *json += ',';
        *json += place.toJson();
    }
    *json += ']';
    placesJson_ = std::move(json);
    placesJsonVersion_ = catalogueVersion;
    return placesJson_;
}

std::optional<Profile> SqlRondevoStorage::profile(std::string_view userId) {
    auto lock = database_.lock();
    auto row = lock.prepare("SELECT " + std::string(profileColumns) + " FROM users WHERE id = ?1");
    if (!row.bindAll(userId).step())
        return std::nullopt;
    return readProfile(row, true);
}

// The address is folded before the comparison, so it matches only rows whose email was stored in
// the same folded form.
std::optional<std::string> SqlRondevoStorage::userIdByEmail(std::string_view email) {
    auto lock = database_.lock();
    auto row = lock.prepare("SELECT id FROM users WHERE email = ?1");
    if (!row.bindAll(foldedEmail(email)).step())
        return std::nullopt;
    return row.text(0);
}

// Works like unknownPlaces: the order and the repeats of the input are kept.
std::vector<std::string> SqlRondevoStorage::unknownUsers(const std::vector<std::string>& ids) {
    auto lock = database_.lock();
    std::vector<std::string> unknown;
    for (const std::string& id : ids) {
        auto find = lock.prepare("SELECT 1 FROM users WHERE id = ?1");
        if (!find.bindAll(id).step())
            unknown.push_back(id);
    }
    return unknown;
}

// A friendships row means that user_id opened up to friend_id, so the rows with the viewer as
// friend_id name the people the viewer may see. UNION drops repeats, so someone met in several
// ways is listed once. The query text is built on the first call and reused, as nothing in it
// depends on the user.
std::vector<Profile> SqlRondevoStorage::visibleProfiles(std::string_view userId) {
    // Mirrors the visibility rule of server/README.md: yourself, whoever opened up to you, the
    // people of the meetings you belong to, the organisers of the public events the snapshot
    // lists, and your squads' members.
    static const std::string query =
        "WITH my_meetings(id) AS ("
        "  SELECT id FROM meetings WHERE created_by = ?1"
        "  UNION SELECT meeting_id FROM meeting_members WHERE user_id = ?1),"
        " people(id) AS ("
        "  SELECT CAST(?1 AS TEXT)"
        "  UNION SELECT user_id FROM friendships WHERE friend_id = ?1"
        "  UNION SELECT user_id FROM meeting_members"
        "    WHERE meeting_id IN (SELECT id FROM my_meetings)"
        "  UNION SELECT created_by FROM meetings"
        "    WHERE id IN (SELECT id FROM my_meetings)"
        "  UNION SELECT created_by FROM (" +
        listedPublicMeetings("?2") +
        ") listed"
        "  UNION SELECT other.user_id FROM squad_members mine"
        "    JOIN squad_members other ON other.squad_id = mine.squad_id"
        "    WHERE mine.user_id = ?1)"
        " SELECT " +
        std::string(profileColumns) +
        " FROM users WHERE id IN (SELECT id FROM people)"
        " ORDER BY lower(name), id";
    auto lock = database_.lock();
    auto rows = lock.prepare(query);
    // The second value fills the "?2" that listedPublicMeetings was given as its limit.
    rows.bindAll(userId, static_cast<std::int64_t>(publicEventsInSnapshot));
    std::vector<Profile> profiles;
    while (rows.step())
        profiles.push_back(readProfile(rows, true));
    return profiles;
}

// Friends are those who opened up to each other, found by joining each row with its reverse. With
// rows (a, b), (b, a) and (a, c), the friends of a are b alone.
std::vector<Profile> SqlRondevoStorage::friendsOf(std::string_view userId) {
    auto lock = database_.lock();
    auto rows = lock.prepare("SELECT " + std::string(profileColumns) +
                             " FROM users WHERE id IN (SELECT mine.friend_id FROM friendships mine"
                             " JOIN friendships theirs ON theirs.user_id = mine.friend_id"
                             " AND theirs.friend_id = mine.user_id WHERE mine.user_id = ?1)"
                             " ORDER BY lower(name), id");
    rows.bindAll(userId);
    std::vector<Profile> profiles;
    while (rows.step())
        profiles.push_back(readProfile(rows, true));
    return profiles;
}

// Writes both directions, which is what friendsOf looks for. A direction already there is kept, so
// this also completes a one-sided opening made by openUpTo. Both users are told even if nothing
// was new.
void SqlRondevoStorage::addFriendship(std::string_view userId, std::string_view friendId) {
    if (userId == friendId)
        return;
    database_.transaction([&](Database::Lock& lock) {
        const std::string insert =
            "INSERT INTO friendships (user_id, friend_id) VALUES (?1, ?2) ON CONFLICT DO NOTHING";
        lock.prepare(insert).bindAll(userId, friendId).run();
        lock.prepare(insert).bindAll(friendId, userId).run();
        lock.announce(Change::profile(userId));
        lock.announce(Change::profile(friendId));
    });
}

// Writes one direction only: the viewer may see the owner, not the reverse. Just the viewer is
// told, since only their view grows, and only if the row is new.
void SqlRondevoStorage::openUpTo(std::string_view ownerId, std::string_view viewerId) {
    if (ownerId == viewerId)
        return;
    auto lock = database_.lock();
    lock.prepare(
            "INSERT INTO friendships (user_id, friend_id) VALUES (?1, ?2) ON CONFLICT DO NOTHING")
        .bindAll(ownerId, viewerId)
        .run();
    if (lock.changes() > 0)
        lock.announce(Change::profile(viewerId));
}

// Reads the same direction as visibleProfiles, so it holds friends as well as those who opened up
// one-sidedly.
std::set<std::string> SqlRondevoStorage::openTo(std::string_view viewerId) {
    auto lock = database_.lock();
    auto rows = lock.prepare("SELECT user_id FROM friendships WHERE friend_id = ?1");
    rows.bindAll(viewerId);
    std::set<std::string> ids;
    while (rows.step())
        ids.insert(rows.text(0));
    return ids;
}

// The initials are stored as given and not worked out from the name, so the caller must pass a
// pair that fits.
void SqlRondevoStorage::setName(std::string_view userId, std::string_view name,
                                std::string_view initials) {
    auto lock = database_.lock();
    lock.prepare("UPDATE users SET name = ?2, initials = ?3 WHERE id = ?1")
        .bindAll(userId, name, initials)
        .run();
    lock.announce(Change::profile(userId));
}

void SqlRondevoStorage::setHomeLocation(std::string_view userId, const UserLocation& location) {
    auto lock = database_.lock();
    lock.prepare("UPDATE users SET lat = ?2, lng = ?3, area = ?4 WHERE id = ?1")
        .bindAll(userId, location.lat, location.lng, location.area)
        .run();
    lock.announce(Change::profile(userId));
}

// Overwrites all four settings, so a caller that changes one must pass the current values of the
// others.
void SqlRondevoStorage::setSettings(std::string_view userId, const ProfileSettings& settings) {
    auto lock = database_.lock();
    lock.prepare("UPDATE users SET share_my_location = ?2, meeting_invites = ?3, "
                 "poll_reminders = ?4, private_account = ?5 WHERE id = ?1")
        .bindAll(userId, settings.shareMyLocation, settings.meetingInvites, settings.pollReminders,
                 settings.privateAccount)
        .run();
    lock.announce(Change::profile(userId));
}

// Returns the file name that was replaced, or nullopt if there was none or the user is unknown. It
// has to be read before the update overwrites it, and the transaction keeps another change from
// slipping in between.
std::optional<std::string> SqlRondevoStorage::setAvatarFile(std::string_view userId,
                                                            std::string_view file) {
    return database_.transaction([&](Database::Lock& lock) {
        auto previous = lock.prepare("SELECT avatar_file FROM users WHERE id = ?1");
        std::optional<std::string> replaced;
        if (previous.bindAll(userId).step())
            replaced = previous.optionalText(0);
        lock.prepare("UPDATE users SET avatar_file = ?2 WHERE id = ?1").bindAll(userId, file).run();
        lock.announce(Change::profile(userId));
        return replaced;
    });
}

// Newest first; of those created at the same time, the one stored last leads.
std::vector<AppNotification> SqlRondevoStorage::notificationsOf(std::string_view userId) {
    auto lock = database_.lock();
    auto rows = lock.prepare("SELECT id, user_id, actor_user_id, meeting_id, type, read_at, "
                             "created_at, payload FROM notifications WHERE user_id = ?1 "
                             "ORDER BY created_at DESC, rowid DESC");
    rows.bindAll(userId);
    std::vector<AppNotification> notifications;
    while (rows.step())
        notifications.push_back({rows.text(0), rows.text(1), rows.optionalText(2),
                                 rows.optionalText(3), rows.text(4), rows.optionalText(5),
                                 rows.text(6), decodePayload(rows.text(7))});
    return notifications;
}

bool SqlRondevoStorage::markNotificationRead(std::string_view userId,
                                             std::string_view notificationId,
                                             std::string_view readAt) {
    auto lock = database_.lock();
    // Looked up separately because the update below changes no row in two cases: a notification
    // that is not this user's, which returns false, and one already read, which returns true.
    auto find = lock.prepare("SELECT 1 FROM notifications WHERE id = ?1 AND user_id = ?2");
    if (!find.bindAll(notificationId, userId).step())
        return false;
    // A notification read once keeps the time it was first read.
    lock.prepare("UPDATE notifications SET read_at = ?3 WHERE id = ?1 AND user_id = ?2 "
                 "AND read_at IS NULL")
        .bindAll(notificationId, userId, readAt)
        .run();
    if (lock.changes() > 0)
        lock.announce(Change::notification(userId));
    return true;
}

void SqlRondevoStorage::markAllNotificationsRead(std::string_view userId, std::string_view readAt) {
    auto lock = database_.lock();
    lock.prepare("UPDATE notifications SET read_at = ?2 WHERE user_id = ?1 AND read_at IS NULL")
        .bindAll(userId, readAt)
        .run();
    // One announcement covers however many were marked, and none is made when all had been read
    // before.
    if (lock.changes() > 0)
        lock.announce(Change::notification(userId));
}

} // namespace rondevo::server
