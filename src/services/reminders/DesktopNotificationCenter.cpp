/*
 * Keeps reminders in memory until they fall due, then hands them to the notifier. add() files a
 * cancellation under the request's identifier and starts fireWhenDue(), which sleeps on the clock,
 * drops that entry, shows the notice and records its key for removeAllDelivered(). The
 * authorization calls stand apart from this path and ask the bus afresh each time. Waiting
 * requests end with the object.
 */
#include "reminders/DesktopNotificationCenter.h"

#include "time/WaitUntil.h"

#include <QCoreApplication>
#include <QCoroDBusPendingCall>
#include <QCoroDBusPendingReply>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingReply>

namespace rondevo {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");

} // namespace

// Every call to the bus is asynchronous: the notification service is another process, and a
// slow or hung one must never hold up the interface.
DesktopNotificationCenter::DesktopNotificationCenter(Clock& clock, DesktopNotifier& notifier)
    : clock_(clock)
    , notifier_(notifier) {}

DesktopNotificationCenter::~DesktopNotificationCenter() {
    // The waiting coroutines use this object's members once due, so their waits are cancelled
    // first. Notices already shown are not closed here.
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
    // An error reply is not valid and so counts as no service.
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
    // Emptied before cancelling, so code resumed by cancel() finds no old entries, while the local
    // copy keeps each cancellation alive through the loop.
    const auto pending = std::exchange(pending_, {});
    for (const auto& cancellation : pending)
        cancellation->cancel();
}

void DesktopNotificationCenter::removeAllDelivered() {
    for (const QString& key : std::exchange(delivered_, {}))
        notifier_.close(key);
}

QCoro::Task<> DesktopNotificationCenter::add(NotificationRequest request) {
    if (const auto previous = pending_.take(request.identifier))
        previous->cancel(); // a request with the same identifier replaces the old one
    auto cancellation = std::make_shared<Cancellation>();
    // Filed before the wait starts: a request already due could finish at once, and its entry
    // would then be added after fireWhenDue() had tried to remove it.
    pending_.insert(request.identifier, cancellation);
    fireWhenDue(std::move(request), cancellation.get()); // runs on its own until due or removed
    co_return;
}

QCoro::Task<> DesktopNotificationCenter::fireWhenDue(NotificationRequest request,
                                                     QPointer<Cancellation> cancellation) {
    try {
        co_await clock_.sleep(waitUntil(request.trigger.instant, clock_.now()), cancellation);
    } catch (const CancelledError&) {
        // Leaves pending_ alone: whoever cancelled has taken the entry out, and the identifier may
        // already belong to a replacement.
        co_return;
    }
    pending_.remove(request.identifier);

    DesktopNotice notice;
    // Identifier "42" gives the key "reminder:42", which delivered_ holds once even if it is shown
    // again.
    notice.key = QStringLiteral("reminder:") + request.identifier;
    notice.category = QStringLiteral("x-rondevo.reminder");
    notice.summary = request.title;
    notice.body = request.body;
    notice.actionLabel = QCoreApplication::translate("rondevo::DesktopNews", "Open");
    notice.target = {{QStringLiteral("screen"), QStringLiteral("meeting")},
                     {QStringLiteral("id"), request.userInfo.value(QStringLiteral("meetingId"))}};
    notifier_.show(notice);
    if (!delivered_.contains(notice.key))
        delivered_.append(notice.key);
}

} // namespace rondevo
