#include "reminders/DesktopNotificationCenter.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

namespace rondevo {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

DesktopNotificationCenter::DesktopNotificationCenter(Clock& clock)
    : clock_(clock) {}

DesktopNotificationCenter::~DesktopNotificationCenter() {
    removeAllPending();
}

bool DesktopNotificationCenter::serviceAvailable() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(service).value();
}

QCoro::Task<bool> DesktopNotificationCenter::requestAuthorization() {
    co_return serviceAvailable();
}

QCoro::Task<NotificationAuthorization> DesktopNotificationCenter::authorizationStatus() {
    co_return serviceAvailable() ? NotificationAuthorization::Authorized
                                 : NotificationAuthorization::Denied;
}

void DesktopNotificationCenter::removeAllPending() {
    const auto pending = std::exchange(pending_, {});
    for (const auto& cancellation : pending)
        cancellation->cancel();
}

void DesktopNotificationCenter::removeAllDelivered() {
    QDBusInterface notifications(service, path, service, QDBusConnection::sessionBus());
    for (const uint id : std::exchange(delivered_, {}))
        notifications.call(QStringLiteral("CloseNotification"), id);
}

QCoro::Task<> DesktopNotificationCenter::add(NotificationRequest request) {
    if (const auto previous = pending_.take(request.identifier))
        previous->cancel(); // a request with the same identifier replaces the old one
    auto cancellation = std::make_shared<Cancellation>();
    pending_.insert(request.identifier, cancellation);
    fireWhenDue(std::move(request), cancellation.get()); // runs on its own until due or removed
    co_return;
}

QCoro::Task<> DesktopNotificationCenter::fireWhenDue(NotificationRequest request,
                                                     QPointer<Cancellation> cancellation) {
    try {
        co_await clock_.sleep(
            std::max(std::chrono::nanoseconds::zero(), request.trigger.instant - clock_.now()),
            cancellation);
    } catch (const CancelledError&) {
        co_return;
    }
    pending_.remove(request.identifier);
    show(request);
}

void DesktopNotificationCenter::show(const NotificationRequest& request) {
    QDBusInterface notifications(service, path, service, QDBusConnection::sessionBus());
    const QDBusReply<uint> id = notifications.call(
        QStringLiteral("Notify"), QStringLiteral("Rondevo"), uint(0), QString(), request.title,
        request.body, QStringList(), QVariantMap{{"category", "im.received"}}, int(-1));
    if (id.isValid())
        delivered_.append(id.value());
}

} // namespace rondevo
