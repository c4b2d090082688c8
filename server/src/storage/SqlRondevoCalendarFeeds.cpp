/*
 * Keeps a calendar feed key for a user, and reads single places. A key is replaced as a whole by a
 * delete and an insert, and can be looked up from either side: by its user or by its token hash.
 * Lookups that find no row return nullopt.
 */
#include "storage/Database.h"
#include "storage/SqlRondevoStorage.h"

namespace rondevo::server {

namespace {

// Shared by the insert and both lookups. The order matters: it must match the values bound in
// setCalendarFeed and the column numbers 0 to 3 from which a CalendarFeedKey is built.
constexpr std::string_view feedColumns = "user_id, seed, token_hash, created_at";

} // namespace

void SqlRondevoStorage::setCalendarFeed(std::string_view userId,
                                        const std::optional<CalendarFeedKey>& key) {
    // The delete and the insert share one transaction, so a replacement never leaves the user
    // without a key halfway. When no key is given only the delete runs, which removes the feed.
    database_.transaction([&](Database::Lock& lock) {
        lock.prepare("DELETE FROM calendar_feeds WHERE user_id = ?1").bindAll(userId).run();
        if (key)
            lock.prepare("INSERT INTO calendar_feeds (" + std::string(feedColumns) +
                         ") VALUES (?1, ?2, ?3, ?4)")
                .bindAll(userId, key->seed, key->tokenHash, key->createdAt)
                .run();
    });
}

std::optional<CalendarFeedKey> SqlRondevoStorage::calendarFeedOf(std::string_view userId) {
    auto lock = database_.lock();
    auto row = lock.prepare("SELECT " + std::string(feedColumns) +
                            " FROM calendar_feeds WHERE user_id = ?1");
    if (!row.bindAll(userId).step())
        return std::nullopt;
    return CalendarFeedKey{row.text(0), row.text(1), row.text(2), row.text(3)};
}

std::optional<CalendarFeedKey> SqlRondevoStorage::calendarFeedByHash(std::string_view tokenHash) {
    auto lock = database_.lock();
    auto row = lock.prepare("SELECT " + std::string(feedColumns) +
                            " FROM calendar_feeds WHERE token_hash = ?1");
    if (!row.bindAll(tokenHash).step())
        return std::nullopt;
    return CalendarFeedKey{row.text(0), row.text(1), row.text(2), row.text(3)};
}

std::optional<Place> SqlRondevoStorage::place(std::string_view placeId) {
    auto lock = database_.lock();
    auto row = lock.prepare("SELECT id, name, address, category, lat, lng, image, rating, "
                            "avg_distance, rating_label FROM places WHERE id = ?1");
    if (!row.bindAll(placeId).step())
        return std::nullopt;
    // The tags are left out: nothing that asks for one place shows them.
    return Place{row.text(0), row.text(1),  row.text(2),        row.text(3),
                 row.real(4), row.real(5),  row.text(6),        row.real(7),
                 row.text(8), std::nullopt, row.optionalText(9)};
}

} // namespace rondevo::server
