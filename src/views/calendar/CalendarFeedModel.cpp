#include "CalendarFeedModel.h"

#include "logging/Logging.h"
#include "store/DetachedTask.h"

#include <QClipboard>
#include <QGuiApplication>

namespace rondevo {

CalendarFeedModel::CalendarFeedModel(QObject* parent)
    : ScreenModel(parent) {}

void CalendarFeedModel::load() {
    startWrite([this] { return runQuietLoad(); });
}

void CalendarFeedModel::copy() {
    startWrite([this] { return runCopy(); });
}

void CalendarFeedModel::revoke() {
    startWrite([this] { return runRevoke(); });
}

QCoro::Task<> CalendarFeedModel::runLoad(bool create) {
    const QPointer<CalendarFeedModel> alive(this);
    const QPointer<AppState> store = this->store();
    if (!store)
        co_return;
    const QString url = co_await store->calendarFeed(create);
    if (alive)
        setUrl(url);
}

QCoro::Task<> CalendarFeedModel::runQuietLoad() {
    try {
        co_await runLoad(false);
    } catch (const std::exception& failure) {
        // Opening the profile should not raise an alert: the row then offers to make the link,
        // and that action reports its failure.
        if (!isCancellation(failure))
            qCInfo(lcStore).noquote() << "the calendar feed did not load:" << causeOf(failure);
    }
}

// A member, not a lambda: a coroutine lambda's captures die with the lambda, before it resumes.
QCoro::Task<> CalendarFeedModel::runCopy() {
    const QPointer<CalendarFeedModel> alive(this);
    co_await runLoad(true);
    if (alive && !url_.isEmpty()) {
        QGuiApplication::clipboard()->setText(url_);
        emit copied();
    }
}

QCoro::Task<> CalendarFeedModel::runRevoke() {
    const QPointer<CalendarFeedModel> alive(this);
    const QPointer<AppState> store = this->store();
    if (!store)
        co_return;
    co_await store->revokeCalendarFeed();
    if (alive)
        setUrl({});
}

void CalendarFeedModel::setUrl(const QString& url) {
    if (url == url_)
        return;
    url_ = url;
    emit urlChanged();
}

} // namespace rondevo
