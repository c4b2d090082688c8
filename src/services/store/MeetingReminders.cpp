#include "store/MeetingReminders.h"

#include "reminders/NotificationCenter.h"
#include "rules/MeetingRules.h"
#include "settings/Preferences.h"
#include "store/AppState.h"
#include "time/DateTools.h"

#include <QCoreApplication>
#include <QPointer>

namespace rondevo {

namespace {

bool mayNotify(NotificationAuthorization status) {
    return status == NotificationAuthorization::Authorized ||
           status == NotificationAuthorization::Provisional ||
           status == NotificationAuthorization::Ephemeral;
}

NotificationRequest reminderFor(const Meeting& meeting, Instant fireAt) {
    NotificationRequest request;
    const QString id = QString::fromStdString(meeting.id);
    request.identifier = QStringLiteral("meeting:") + id;
    request.title = QString::fromStdString(meeting.emoji + " " + meeting.title);
    // The desktop shows the body as it is given: it is worded here, in the interface language.
    request.body = QCoreApplication::translate("Messages", "Your meeting starts in 30 minutes.");
    request.userInfo = {{QStringLiteral("meetingId"), id}};
    // The wall-clock minute in Vietnam, whatever zone the device is in.
    const std::string minute = DateTools::formatter(DateTools::dayTimePattern).format(fireAt);
    const auto field = [&](std::size_t at, std::size_t length) {
        return std::stoi(minute.substr(at, length));
    };
    request.trigger = {field(0, 4),  field(5, 2),  field(8, 2),
                       field(11, 2), field(14, 2), QStringLiteral("Asia/Ho_Chi_Minh"),
                       fireAt};
    return request;
}

} // namespace

MeetingReminders::MeetingReminders(AppState& store, NotificationCenter& notifications,
                                   Preferences& preferences)
    : store_(store)
    , notifications_(notifications)
    , preferences_(preferences) {}

QCoro::Task<> MeetingReminders::schedule(bool requestPermission) {
    // The reminders belong to the store: it may be gone, or its session changed, after a wait.
    const QPointer<AppState> store(&store_);
    NotificationCenter& notifications = notifications_;
    Preferences& preferences = preferences_;
    const QUuid generation = store->generation();
    const auto current = [&] {
        return store && store->generation() == generation && store->session();
    };
    if (requestPermission) {
        const bool granted = co_await notifications.requestAuthorization();
        if (!granted)
            throw APIError(0, QStringLiteral("Allow notifications in your system settings to "
                                             "receive reminders."));
        // The user's answer holds even when the store went meanwhile.
        preferences.setNativeReminders(true);
    } else {
        const NotificationAuthorization status = co_await notifications.authorizationStatus();
        if (!mayNotify(status))
            co_return; // without permission the old reminders stay, untouched
    }
    if (!current())
        co_return;

    notifications.removeAllPending(); // delivered ones stay
    const std::string userId = store->session()->user.id;
    const std::vector<Meeting> meetings = store->data().meetings; // it may change while we wait
    for (const Meeting& meeting : meetings) {
        if (!isActive(meeting) || !hasAccepted(meeting, userId))
            continue;
        const std::optional<Instant> start = meeting.start();
        if (!start)
            continue;
        const Instant fireAt = *start - AppState::reminderLead;
        if (!(fireAt > store->clock().now()))
            continue;
        NotificationRequest request = reminderFor(meeting, fireAt);
        if (!current())
            co_return;
        co_await notifications.add(std::move(request));
    }
}

bool MeetingReminders::enabled() const {
    return preferences_.nativeReminders();
}

void MeetingReminders::disable() {
    // The preference first: a refresh that ends meanwhile then plans nothing again.
    preferences_.setNativeReminders(false);
    notifications_.removeAllPending();
}

void MeetingReminders::clear() {
    notifications_.removeAllPending();
    notifications_.removeAllDelivered();
}

} // namespace rondevo
