#pragma once

#include "store/AppState.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace rondevo {

// The strip above the tabs while live location is shared: it shows while the store shares a
// meeting, and "Stop" stops that share, reporting a failure (offline, say) in the app's alert
// while the strip stays.
class LiveSharingStripModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(rondevo::AppState* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY sharingChanged)
    Q_PROPERTY(QString meetingID READ meetingID NOTIFY sharingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit LiveSharingStripModel(QObject* parent = nullptr);

    AppState* store() const { return store_; }
    void setStore(AppState* store);
    bool isVisible() const { return !meetingID().isEmpty(); }
    QString meetingID() const { return store_ ? store_->sharingMeetingID() : QString(); }
    bool busy() const { return busy_; }

    // Stops the share shown.
    Q_INVOKABLE void stop();

signals:
    void storeChanged();
    void sharingChanged();
    void busyChanged();

private:
    QPointer<AppState> store_;
    bool busy_ = false;
};

} // namespace rondevo
