/*
 * Shows, creates and revokes the calendar feed through authorized(), with no refresh afterwards,
 * since the feed's address goes straight to the caller.
 */
#include "records/CalendarFeed.h"
#include "store/AppState.h"

namespace rondevo {

QCoro::Task<QString> AppState::calendarFeed(bool create) {
    const api::Endpoint& route =
        api::endpoint(create ? api::Route::createCalendarFeed : api::Route::showCalendarFeed);
    const QByteArray method(route.method.data(), qsizetype(route.method.size()));
    std::optional<QByteArray> body;
    if (create)
        body = QByteArray("{}");
    const CalendarFeedResponse reply = co_await authorized<CalendarFeedResponse>(
        APIClient::path(route.route), method, std::move(body));
    // A reply without an address becomes an empty string, so callers must check for that.
    co_return QString::fromStdString(reply.url.value_or(std::string()));
}

QCoro::Task<> AppState::revokeCalendarFeed() {
    co_await authorized<OKResponse>(APIClient::path(api::Route::revokeCalendarFeed), "DELETE");
}

} // namespace rondevo
