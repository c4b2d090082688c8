#pragma once

#include "live/EventChannel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace rondevo {

class AppState;
class Cancellation;
class Clock;

// How the store follows the server's push channel: the channel open while a session is signed
// in, and what its events do. An event only says that something changed, so each one asks for
// a refresh of the snapshots; those are conditional reads, and what did not change costs a
// 304. A member's position matters only to a meeting map on screen, which reloads as it opens:
// positions of meetings whose map is not shown fetch nothing. A burst of events within
// `coalesceWindow` makes one refresh, any that names a kind this client does not know makes it a
// full one (the catalogue too), and the stream's `ready` catches up whatever happened while it was
// closed. In the background nothing is fetched: the snapshots are marked stale and refreshed as the
// app comes back.
class LiveUpdates : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds coalesceWindow{100};

    LiveUpdates(AppState& store, QUrl url, QNetworkAccessManager* network, Clock& clock,
                std::function<double()> unit = {});
    ~LiveUpdates() override;

    // Off by default; on, the channel follows the session from then on.
    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }
    bool up() const { return channel_.up(); }
    EventChannel& channel() { return channel_; }

    // The store calls these as the session and the foreground change.
    void follow();
    void setForeground(bool active);
    // A meeting map came into view, or went; several may show one meeting.
    void showMeetingMap(const QString& meetingId, bool shown);

signals:
    void upChanged();

private:
    void onEvent(const EventChannel::Event& event);
    void want(bool full, bool withApp = true);
    void endSession();
    void cancelPending();
    QCoro::Task<> refreshAfterWindow(QPointer<Cancellation> stop);

    AppState& store_;
    Clock& clock_;
    EventChannel channel_;
    bool enabled_ = false;
    bool foreground_ = true;
    bool stale_ = false;
    bool staleFull_ = false;
    bool staleApp_ = false;
    bool pending_ = false;
    bool pendingFull_ = false;
    bool pendingApp_ = false;
    std::unique_ptr<Cancellation> window_;
    QHash<QString, int> shownMaps_;
};

} // namespace rondevo
