#pragma once

#include "reminders/NotificationCenter.h"

#include <QList>

#include <optional>

namespace rondevo {

// The scripted double of the notification centre: answers as told and records the requests.
class ScriptedNotificationCenter final : public NotificationCenter {
public:
    NotificationAuthorization status = NotificationAuthorization::Authorized;
    bool grantOnRequest = true;
    std::optional<QString> failAddOf; // identifier whose add fails

    QList<NotificationRequest> pending;
    int deliveredRemovals = 0;
    int permissionRequests = 0;

    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<NotificationAuthorization> authorizationStatus() override;
    void removeAllPending() override { pending.clear(); }
    void removeAllDelivered() override { ++deliveredRemovals; }
    QCoro::Task<> add(NotificationRequest request) override;
};

} // namespace rondevo
