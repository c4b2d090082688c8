#include "reminders/DesktopNotificationCenter.h"

#include "time/WaitUntil.h"

#include <QCoroDBusPendingCall>
#include <QCoroDBusPendingReply>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingReply>

namespace rondevo {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage notificationsCall(const QString& method) {
    return QDBusMessage::createMethodCall(service, path, service, method);
}

} // namespace

// Every call to the bus is asynchronous: the notification service is another process, and a
// slow or hung one must never hold up the interface.
DesktopNotificationCenter::DesktopNotificationCenter(Clock& clock)
    : clock_(clock) {}

DesktopNotificationCenter::~DesktopNotificationCenter() {
    removeAllPending();
}

QCoro::Task<bool> DesktopNotificationCenter::serviceAvailable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    question << service;
    const QDBusPendingReply<bool> answer = co_await bus.asyncCall(question);
    co_return answer.isValid() && answer.value();
}

QCoro::Task<bool> DesktopNotificationCenter::requestAuthorization() {
    co_return co_await serviceAvailable();
}

QCoro::Task<NotificationAuthorization> DesktopNotificationCenter::authorizationStatus() {
    const bool available = co_await serviceAvailable();
    co_return available ? NotificationAuthorization::Authorized : NotificationAuthorization::Denied;
}

void DesktopNotificationCenter::removeAllPending() {
    const auto pending = std::exchange(pending_, {});
    for (const auto& cancellation : pending)
        cancellation->cancel();
}

void DesktopNotificationCenter::removeAllDelivered() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const uint id : std::exchange(delivered_, {})) {
        QDBusMessage close = notificationsCall(QStringLiteral("CloseNotification"));
        close << id;
        bus.send(close); // no answer is needed
    }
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
        co_await clock_.sleep(waitUntil(request.trigger.instant, clock_.now()), cancellation);
    } catch (const CancelledError&) {
        co_return;
    }
    pending_.remove(request.identifier);

    QDBusMessage notify = notificationsCall(QStringLiteral("Notify"));
    notify << QStringLiteral("Rondevo") << uint(0) << QString() << request.title << request.body
           << QStringList() << QVariantMap{{"category", "im.received"}} << int(-1);
    const QPointer<DesktopNotificationCenter> alive(this);
    const QDBusPendingReply<uint> id = co_await QDBusConnection::sessionBus().asyncCall(notify);
    if (alive && id.isValid())
        delivered_.append(id.value());
}

} // namespace rondevo
