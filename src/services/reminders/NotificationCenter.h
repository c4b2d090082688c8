#pragma once

#include "time/Instant.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

namespace rondevo {

enum class NotificationAuthorization { NotDetermined, Denied, Authorized, Provisional, Ephemeral };

// A local notification to show once, at a wall-clock minute in a named time zone.
struct NotificationRequest {
    QString identifier;
    QString title;
    QString body;
    QVariantMap userInfo;
    struct Trigger {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0;
        QString timeZone;
        Instant instant; // the same minute on the UTC timeline
        friend bool operator==(const Trigger&, const Trigger&) = default;
    } trigger;
};

// The app's local notification centre. Each platform has its own; tests use a scripted one.
class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;

    // Asks the user; true when allowed. Throws when the request itself fails.
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    virtual QCoro::Task<NotificationAuthorization> authorizationStatus() = 0;
    virtual void removeAllPending() = 0;
    virtual void removeAllDelivered() = 0;
    virtual QCoro::Task<> add(NotificationRequest request) = 0;
};

} // namespace rondevo
