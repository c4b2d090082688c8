#pragma once

#include "api/Cancellation.h"
#include "desktop/DesktopNotifier.h"
#include "reminders/NotificationCenter.h"
#include "time/Clock.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <memory>

namespace rondevo {

// Local notifications on a Linux desktop: pending requests wait on the clock in this process
// and are shown through the desktop's notification service (org.freedesktop.Notifications on
// the session bus), through the app's notifier, so that choosing one opens its meeting. Without
// that service there is nobody to show them, which counts as denied.
// A QObject so that the answers from the bus, which may arrive after it is gone, can ask a
// QPointer whether it still lives.
class DesktopNotificationCenter final : public QObject, public NotificationCenter {
public:
    DesktopNotificationCenter(Clock& clock, DesktopNotifier& notifier);
    ~DesktopNotificationCenter() override;

    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<NotificationAuthorization> authorizationStatus() override;
    void removeAllPending() override;
    void removeAllDelivered() override;
    QCoro::Task<> add(NotificationRequest request) override;

private:
    QCoro::Task<> fireWhenDue(NotificationRequest request, QPointer<Cancellation> cancellation);
    static QCoro::Task<bool> serviceAvailable();

    Clock& clock_;
    DesktopNotifier& notifier_;
    QHash<QString, std::shared_ptr<Cancellation>> pending_;
    QStringList delivered_; // the notifier's keys of those shown
};

} // namespace rondevo
