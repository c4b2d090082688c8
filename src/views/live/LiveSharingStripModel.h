#pragma once

#include "screen/ScreenModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace rondevo {

// The strip above the tabs while live location is shared: it shows while the store shares a
// meeting, and "Stop" stops that share, reporting a failure (offline, say) in the app's alert
// while the strip stays.
class LiveSharingStripModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool visible READ isVisible NOTIFY sharingChanged)
    Q_PROPERTY(QString meetingID READ meetingID NOTIFY sharingChanged)

public:
    explicit LiveSharingStripModel(QObject* parent = nullptr);

    bool isVisible() const { return !meetingID().isEmpty(); }
    QString meetingID() const { return store() ? store()->sharingMeetingID() : QString(); }

    // Stops the share shown.
    Q_INVOKABLE void stop();

signals:
    void sharingChanged();

protected:
    void watch(AppState& store) override;
    void rebuild() override { emit sharingChanged(); }

private:
};

} // namespace rondevo
