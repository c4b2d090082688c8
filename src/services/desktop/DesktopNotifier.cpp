/*
 * Puts keyed notices on the desktop through D-Bus calls whose answers arrive later, and turns the
 * service's signals back into activated() and dismissed(). A notice passes from show() to send(),
 * at once or after a wait in waiting_ until the capability answer settles markup_. The reply to
 * Notify brings the id, which is stored both ways: ids_ finds it by key for replacing and closing,
 * shown_ finds key and target by id for the signals. Between call and reply there may be no id
 * yet, so inFlight_ and closing_ let close() take effect once the reply is in.
 */
#include "desktop/DesktopNotifier.h"

#include "logging/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace rondevo {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString defaultAction = QStringLiteral("default");

} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , bus_(std::move(bus)) {
    if (!bus_.isConnected())
        return;
    // The service's signals go to every client; only ids this notifier was given count.
    bus_.connect(service, path, service, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(service, path, service, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::unavailable(const QString& why) {
    // std::exchange returns the old flag, so the first reason is logged and later ones are not,
    // even when they differ.
    if (std::exchange(reported_, true))
        return;
    qCInfo(lcReminders).noquote() << "desktop notifications unavailable:" << why;
}

// Asynchronous like every call to the bus: a slow or hung notification service must never hold
// up the interface.
void DesktopNotifier::show(const DesktopNotice& notice) {
    if (!bus_.isConnected()) {
        unavailable(QStringLiteral("no session bus"));
        return;
    }
    // Once the answer is known, notices skip the queue. While it is Unknown or Asking they wait,
    // because the body's escaping depends on it.
    if (markup_ == Markup::Plain || markup_ == Markup::Read) {
        send(notice);
        return;
    }
    waiting_.append(notice);
    // Only the notice that finds the state Unknown asks; those that come during Asking just join
    // the queue, so one question is pending at a time.
    if (markup_ == Markup::Unknown)
        askCapabilities();
}

void DesktopNotifier::askCapabilities() {
    markup_ = Markup::Asking;
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetCapabilities"));
    // The watcher is a child of the notifier and the lambda is bound to it, so an answer cannot
    // reach a destroyed notifier.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QStringList> reply = *call;
                // The queue is emptied whatever the answer. After an error other than
                // UnknownMethod the notices taken here are dropped, not kept for the next attempt.
                const QList<DesktopNotice> waiting = std::exchange(waiting_, {});
                if (reply.isValid()) {
                    markup_ = reply.value().contains(QStringLiteral("body-markup")) ? Markup::Read
                                                                                    : Markup::Plain;
                } else if (reply.error().type() == QDBusError::UnknownMethod) {
                    markup_ = Markup::Plain; // a service that cannot say reads none
                } else {
                    markup_ = Markup::Unknown; // asked again with the next notice
                    unavailable(reply.error().name());
                    return;
                }
                for (const DesktopNotice& notice : waiting)
                    send(notice);
            });
}

void DesktopNotifier::send(const DesktopNotice& notice) {
    const QString body = markup_ == Markup::Read ? notice.body.toHtmlEscaped() : notice.body;
    QDBusMessage notify =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopEntry()},
                            {QStringLiteral("category"), notice.category}};
    // Notify takes its arguments by position and type. An id of 0, the default for an unknown key,
    // asks for a new notice, a known id replaces that one, and the final -1 leaves the expiry time
    // to the service.
    notify << appName() << ids_.value(notice.key, 0) << desktopEntry() << notice.summary << body
           << QStringList{defaultAction, notice.actionLabel} << hints << int(-1);
    // Showing a key again overrides an earlier close() of it; with the mark left in place, the
    // reply would take the new notice straight off the screen.
    closing_.remove(notice.key);
    // A count, not a flag, since calls for one key can overlap. With two pending and then close(),
    // the first reply brings the count to 1, closes its id and keeps the mark; the second brings
    // it to 0, clears the mark and closes its id too.
    ++inFlight_[notice.key];
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, key = notice.key, target = notice.target](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const bool last = --inFlight_[key] == 0;
                // Dropped at zero because close() takes the mere presence of the key as a call
                // still pending.
                if (last)
                    inFlight_.remove(key);
                const QDBusPendingReply<uint> reply = *call;
                if (!reply.isValid()) {
                    unavailable(reply.error().name());
                    return;
                }
                const uint id = reply.value();
                if (closing_.contains(key)) {
                    if (last)
                        closing_.remove(key);
                    sendClose(id);
                    return;
                }
                // A service that could not replace the old notice shows a new one instead.
                if (const uint before = ids_.value(key, 0); before != 0 && before != id)
                    shown_.remove(before);
                ids_.insert(key, id);
                shown_.insert(id, {key, target});
            });
}

void DesktopNotifier::close(const QString& key) {
    // A notice still waiting for the capability answer has not been sent, so removing it here is
    // enough.
    waiting_.removeIf([&](const DesktopNotice& notice) { return notice.key == key; });
    if (inFlight_.contains(key))
        closing_.insert(key);
    const uint id = ids_.value(key, 0);
    if (id == 0)
        return;
    // Forgotten before the service reports the closing, so onNotificationClosed() finds no entry
    // and dismissed() is not emitted for a notice the app closed itself.
    forget(id);
    sendClose(id);
}

void DesktopNotifier::sendClose(uint id) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("CloseNotification"));
    message << id;
    bus_.send(message); // no answer is needed
}

void DesktopNotifier::forget(uint id) {
    const auto shown = shown_.constFind(id);
    if (shown == shown_.constEnd())
        return;
    // The key is released only while it still maps to this id; an entry that has moved on to a
    // newer id stays.
    if (ids_.value(shown->key) == id)
        ids_.remove(shown->key);
    shown_.erase(shown);
}

void DesktopNotifier::onActionInvoked(uint id, const QString& action) {
    const auto shown = shown_.constFind(id);
    if (shown == shown_.constEnd() || action != defaultAction)
        return;
    // Copied before emitting: a slot that calls close() would erase the entry the iterator points
    // to. The entry itself stays until the notice is closed.
    const QVariantMap target = shown->target;
    emit activated(target);
}

void DesktopNotifier::onNotificationClosed(uint id, uint reason) {
    Q_UNUSED(reason) // expired, dismissed or closed: gone either way
    const auto shown = shown_.constFind(id);
    if (shown == shown_.constEnd())
        return;
    // Copied because forget() erases the entry that holds it.
    const QString key = shown->key;
    forget(id);
    emit dismissed(key);
}

} // namespace rondevo
