#include "live/LiveSharingStripModel.h"

#include "store/DetachedTask.h"

namespace rondevo {

namespace {

// Failures that the store and the location service word in English and the app shows as they
// come: the alert and the meeting map's status line look them up in the "Messages" context.
[[maybe_unused]] const char* const messages[] = {
    QT_TRANSLATE_NOOP("Messages", "A location request is already running."),
    QT_TRANSLATE_NOOP("Messages", "Allow location access in your system settings."),
    QT_TRANSLATE_NOOP("Messages", "Location permission was denied."),
    QT_TRANSLATE_NOOP("Messages", "Location timed out. Try again."),
    QT_TRANSLATE_NOOP("Messages", "Location is not available on this computer."),
    QT_TRANSLATE_NOOP("Messages", "A confirmed meeting place is required for live sharing."),
    QT_TRANSLATE_NOOP("Messages",
                      "Only members who accepted this meeting can share their location."),
};

} // namespace

LiveSharingStripModel::LiveSharingStripModel(QObject* parent)
    : ScreenModel(parent) {}

void LiveSharingStripModel::stop() {
    if (!store() || busy() || !isVisible())
        return;
    const QPointer<AppState> store = this->store();
    const QString id = meetingID();
    startWrite([store, id] { return store->stopLiveSharing(id); });
}

void LiveSharingStripModel::watch(AppState& store) {
    connect(&store, &AppState::sharingChanged, this, &LiveSharingStripModel::sharingChanged);
}

} // namespace rondevo
