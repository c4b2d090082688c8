/*
 * Reads, creates and revokes the calendar feed at a single path, where the HTTP method selects the
 * operation and authorized() requires a session.
 */
#include "records/CalendarFeed.h"
#include "store/AppState.h"

namespace rondevo {

namespace {

const QString feedPath = QStringLiteral("/api/rondevo/calendar-feed");

} // namespace

QCoro::Task<QString> AppState::calendarFeed(bool create) {
    const QByteArray method = create ? "POST" : "GET";
    std::optional<QByteArray> body;
    if (create)
        body = QByteArray("{}");
    const CalendarFeedResponse reply =
        co_await authorized<CalendarFeedResponse>(feedPath, method, std::move(body));
    // A reply without an address becomes an empty string, not an error.
    co_return QString::fromStdString(reply.url.value_or(std::string()));
}

QCoro::Task<> AppState::revokeCalendarFeed() {
    co_await authorized<OKResponse>(feedPath, "DELETE");
}

} // namespace rondevo
