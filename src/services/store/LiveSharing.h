#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace rondevo {

class AppState;
class Cancellation;
class LocationService;
struct Meeting;
struct Place;
struct Position;

// Live location sharing for the store: one meeting at a time, the device position posted to it
// every AppState::liveSharingInterval while the app is in the foreground, and the status line
// the screens show. It reads the meetings, the session epoch and the foreground state from its
// store and sends through it, so a share never outlives the session it began in.
class LiveSharing final : public QObject {
    Q_OBJECT

public:
    explicit LiveSharing(AppState& store);
    ~LiveSharing() override;

    const std::optional<QString>& meetingID() const { return meetingID_; }
    const QString& status() const { return status_; }

    // Fails with an APIError, changing nothing, when the meeting cannot be shared by this
    // user; otherwise replaces any running share.
    void start(const QString& meetingId);
    // Ends the local share at once and then deletes the server's, after any position post
    // already on the way has settled.
    QCoro::Task<> stop(QString meetingId);
    // Going to the background pauses the share; coming back resumes it.
    void setForeground(bool active);
    // The session ended: the share ends with it, locally only.
    void end();
    // The store goes away: nothing runs on, and a stop still waiting ends as cancelled.
    void shutdown();

signals:
    void changed();

private:
    std::optional<Place> destination(const QString& meetingId) const;
    bool isAcceptedParticipant(const Meeting& meeting) const;
    void set(std::optional<QString> meetingId, QString status);
    void stopLoop();
    // `held`: what the server holds of this user's position for the meeting, as far as the
    // loop knows: none, one on the way (false) or one marked arrived (true).
    void beginLoop(const QString& meetingId, std::optional<bool> held);
    QCoro::Task<> loop(QString meetingId, std::optional<bool> held, QUuid generation,
                       QPointer<Cancellation> task);
    QCoro::Task<> postPosition(QString meetingId, Position position, bool arrived);

    AppState& store_;
    std::unique_ptr<LocationService> location_;
    std::unique_ptr<Cancellation> task_;
    std::optional<QString> meetingID_;
    QString status_;
    // Position posts on the way, per meeting, and the stops waiting for them to settle.
    QHash<QString, int> postsInFlight_;
    std::vector<QPointer<QObject>> postWaiters_;
};

} // namespace rondevo
