/*
 * Answers permission questions from its public fields and records added requests in pending,
 * without scheduling or showing them.
 */
#include "reminders/ScriptedNotificationCenter.h"

#include <stdexcept>

namespace rondevo {

QCoro::Task<bool> ScriptedNotificationCenter::requestAuthorization() {
    ++permissionRequests;
    if (grantOnRequest)
        status = NotificationAuthorization::Authorized;
    co_return grantOnRequest;
}

QCoro::Task<NotificationAuthorization> ScriptedNotificationCenter::authorizationStatus() {
    co_return status;
}

QCoro::Task<> ScriptedNotificationCenter::add(NotificationRequest request) {
    // The exception reaches whoever awaits the task, and the request is not recorded. An unset
    // failAddOf matches nothing.
    if (failAddOf == request.identifier)
        throw std::runtime_error("The notification could not be scheduled.");
    pending.append(std::move(request));
    co_return;
}

} // namespace rondevo
