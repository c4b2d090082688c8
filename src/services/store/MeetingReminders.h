#pragma once

#include <QCoroTask>

namespace rondevo {

class AppState;
class NotificationCenter;
class Preferences;

// The local reminders of the store: one 30 minutes before each meeting the user accepted,
// planned from scratch from the store's current snapshot whenever asked.
class MeetingReminders final {
public:
    MeetingReminders(AppState& store, NotificationCenter& notifications, Preferences& preferences);

    // Asks for permission first when `requestPermission`, and turns reminders on once given;
    // without it, and without permission, the reminders planned before stay as they are.
    QCoro::Task<> schedule(bool requestPermission);
    // Whether the user turned reminders on.
    bool enabled() const;
    // Turning them off removes every pending one at once.
    void disable();
    // The session ended: none of its reminders may fire, and none already shown stays.
    void clear();

private:
    AppState& store_;
    NotificationCenter& notifications_;
    Preferences& preferences_;
};

} // namespace rondevo
