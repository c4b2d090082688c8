#include "rules/MeetingRules.h"
#include "store/AppState.h"
#include "time/DateTools.h"

#include <QCoreApplication>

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

QCoro::Task<> AppState::scheduleReminders(bool requestPermission) {
    const QUuid generation = generation_;
    if (requestPermission) {
        const bool granted = co_await notifications_.requestAuthorization();
        if (!granted)
            throw APIError(0, QStringLiteral("Allow notifications in your system settings to "
                                             "receive reminders."));
        preferences_.setNativeReminders(true);
    } else {
        const NotificationAuthorization status = co_await notifications_.authorizationStatus();
        if (!mayNotify(status))
            co_return; // without permission the old reminders stay, untouched
    }
    if (generation_ != generation || !session_)
        co_return;

    notifications_.removeAllPending(); // delivered ones stay
    const std::string userId = session_->user.id;
    const std::vector<Meeting> meetings = data_.meetings; // the snapshot may change while we wait
    for (const Meeting& meeting : meetings) {
        if (hasTakenPlace(meeting) || !hasAccepted(meeting, userId))
            continue;
        const std::optional<Instant> start = meeting.start();
        if (!start)
            continue;
        const Instant fireAt = *start - reminderLead;
        if (!(fireAt > clock_.now()))
            continue;
        NotificationRequest request = reminderFor(meeting, fireAt);
        if (generation_ != generation || !session_)
            co_return;
        co_await notifications_.add(std::move(request));
    }
}

void AppState::disableReminders() {
    // The preference first: a refresh that ends meanwhile then plans nothing again.
    preferences_.setNativeReminders(false);
    notifications_.removeAllPending();
}

} // namespace rondevo
