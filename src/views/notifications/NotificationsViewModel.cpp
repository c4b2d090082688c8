#include "notifications/NotificationsViewModel.h"

#include "store/DetachedTask.h"

#include <algorithm>

namespace rondevo {

NotificationsViewModel::NotificationsViewModel(QObject* parent)
    : ScreenModel(parent)
    , notifications_(new NotificationListModel(this)) {
    // A tick runs the whole rebuild, since ages are stored in the rows and would otherwise stand
    // still while the snapshot does not change.
    ageTimer_.setInterval(std::chrono::seconds(30));
    connect(&ageTimer_, &QTimer::timeout, this, &NotificationsViewModel::rebuild);
    ageTimer_.start();
}

void NotificationsViewModel::setClock(std::function<Instant()> now) {
    now_ = std::move(now);
    rebuild();
}

void NotificationsViewModel::rebuild() {
    const AppData& data = store() ? store()->data() : AppData::empty;
    notifications_->setNotifications(data.notifications, now_());
    emit contentChanged();
}

void NotificationsViewModel::read(const QString& id) {
    runDetached(store(), runRead(id));
}

void NotificationsViewModel::readAll() {
    runDetached(store(), runReadAll());
}

void NotificationsViewModel::opened(const QString& id) {
    runDetached(store(), runOpened(id));
}

QCoro::Task<> NotificationsViewModel::runRead(QString id) {
    const QString path =
        APIClient::path(api::Route::markNotificationRead, {id}); // not inside co_await: g++ 12
    co_await runMutation(path);
}

QCoro::Task<> NotificationsViewModel::runReadAll() {
    co_await runMutation(APIClient::path(api::Route::markAllNotificationsRead));
}

QCoro::Task<> NotificationsViewModel::runOpened(QString id) {
    const QPointer<AppState> store = this->store();
    if (!store)
        co_return;
    // Asked of the store, not of the rows, so that a read that landed since the list was
    // drawn sends nothing.
    const std::string wanted = id.toStdString();
    const auto& notifications = store->data().notifications;
    const auto found = std::find_if(notifications.begin(), notifications.end(),
                                    [&](const AppNotification& n) { return n.id == wanted; });
    // An id that the snapshot does not hold sends nothing either.
    if (found != notifications.end() && found->isUnread())
        co_await runRead(id);
}

QCoro::Task<> NotificationsViewModel::runMutation(QString path) {
    const QPointer<AppState> store = this->store();
    // Reads overlap freely; on a failure the list stays as it was and the alert says why.
    Operation operation = [store, path] { return store->mutate(path, "PATCH", QJsonObject()); };
    co_await write(std::move(operation), Failure::Alert, Overlap::Allowed);
}

} // namespace rondevo
