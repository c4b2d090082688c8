#pragma once

#include "api/APIClient.h"
#include "api/Cancellation.h"
#include "geo/PlaceCatalogue.h"
#include "records/Replies.h"
#include "records/Snapshot.h"
#include "records/Squad.h"
#include "time/Clock.h"
#include "vault/SessionVault.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace rondevo {

struct ApiConfiguration;
class LiveSharing;
class LiveUpdates;
class LocationPlatform;
class LocationService;
class MeetingReminders;
class NotificationCenter;
class Preferences;

// The app's single store: the signed-in session, the snapshots every screen shows, and every
// operation that talks to the server. Live sharing and the reminders are parts of their own
// (LiveSharing, MeetingReminders) that it owns and publishes through itself. It lives on the main
// thread; operations suspend at network and storage waits without blocking it, and the session
// epoch (`generation`) and the token comparison in authorized() keep results of an older session
// from being applied.
class AppState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY sessionChanged)
    Q_PROPERTY(QString userID READ userID NOTIFY sessionChanged)
    Q_PROPERTY(bool restoring READ restoring NOTIFY restoringChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(QString error READ error WRITE setError NOTIFY errorChanged)
    Q_PROPERTY(bool needsVerification READ needsVerification WRITE setNeedsVerification NOTIFY
                   needsVerificationChanged)
    Q_PROPERTY(
        bool confirmLogout READ confirmLogout WRITE setConfirmLogout NOTIFY confirmLogoutChanged)
    Q_PROPERTY(QString sharingMeetingID READ sharingMeetingID NOTIFY sharingChanged)
    Q_PROPERTY(QString sharingStatus READ sharingStatus NOTIFY sharingChanged)
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)

public:
    static constexpr std::chrono::seconds catalogueTTL{300};
    static constexpr std::chrono::seconds reminderLead{1800};
    // The longest a refresh may run, on the store's clock, while another waits behind it: one
    // stuck on the way must not hold those queued behind it (the one after a vote among them)
    // for longer.
    static constexpr std::chrono::seconds refreshDeadline{120};

    // What the store uses of the platform; each has a desktop implementation and a double.
    struct Platform {
        QNetworkAccessManager* network;
        CredentialStore& credentials;
        Clock& clock;
        NotificationCenter& notifications;
        Preferences& preferences;
        LocationPlatform& location;
    };

    AppState(const ApiConfiguration& configuration, Platform platform, QObject* parent = nullptr);
    ~AppState() override;

    // Published values.
    const std::optional<AuthSession>& session() const { return session_; }
    const AppData& data() const { return data_; }
    const SquadData& squads() const { return squads_; }
    // data().locations prepared for the map screens, which all share it; rebuilt only when a
    // refresh brings the catalogue.
    const PlaceCatalogue& catalogue() const { return catalogue_; }
    bool restoring() const { return restoring_; }
    bool refreshing() const { return refreshing_; }
    QString error() const { return error_.value_or(QString()); }
    bool hasError() const { return error_.has_value(); }
    bool needsVerification() const { return needsVerification_; }
    bool confirmLogout() const { return confirmLogout_; }
    QString sharingMeetingID() const;
    QString sharingStatus() const;

    void setError(const QString& message);
    Q_INVOKABLE void clearError();
    void setNeedsVerification(bool needed);
    void setConfirmLogout(bool confirm);

    const APIClient& api() const { return api_; }
    QUuid generation() const { return generation_; }
    // The clock the store reads; screens wait through it too (search delays, refresh loops).
    Clock& clock() const { return clock_; }

    // Whether the app is in the foreground; the root view reports every change. Live sharing
    // only polls and posts while it is: going to the background pauses it, coming back resumes.
    void setForeground(bool active);
    bool foreground() const { return foreground_; }

    // Live location sharing (LiveSharing): one meeting at a time, its position posted
    // every 10 seconds while in the foreground. start fails with an APIError, changing nothing,
    // when the meeting cannot be shared by this user; stop ends the local share at once and
    // then deletes the server's, after any position post already on the way has settled.
    static constexpr std::chrono::seconds liveSharingInterval{10};
    void startLiveSharing(const QString& meetingId);
    QCoro::Task<> stopLiveSharing(QString meetingId);
    // A one-shot position source of its own, for a screen; it shares the store's clock.
    std::unique_ptr<LocationService> makeLocationService() const;

    // Session lifecycle.
    QCoro::Task<> restore();
    QCoro::Task<> establish(AuthSession session);
    void armExpiry();
    void clearSession();

    // Every authenticated call goes through here: no valid session signs out and fails with
    // 401 "Please sign in again." unsent; a 401 for the token still current signs out too.
    // A write carries the Idempotency-Key of its action (see send()), or `idempotencyKey`.
    template <class T>
    QCoro::Task<T> authorized(QString path, QByteArray method,
                              std::optional<QByteArray> body = std::nullopt,
                              QString contentType = QStringLiteral("application/json"),
                              QPointer<Cancellation> cancellation = nullptr,
                              std::optional<QByteArray> idempotencyKey = std::nullopt) {
        if (!session_ || session_->isExpired(clock_.now()) ||
            !APIClient::isUsableToken(session_->access_token)) {
            clearSession();
            throw APIError(401, QStringLiteral("Please sign in again."));
        }
        const std::string token = session_->access_token;
        try {
            co_return co_await send<T>(std::move(path), std::move(method), std::move(body),
                                       QString::fromStdString(token), std::move(contentType),
                                       std::move(cancellation), std::move(idempotencyKey));
        } catch (const APIError& error) {
            if (error.status() == 401 && session_ && session_->access_token == token)
                clearSession();
            throw;
        }
    }

    // Every request of the store, signed in or not. A write (anything but a GET) is one user
    // action: sent again with the same method, path and body while the server has not yet
    // answered it, it carries the same Idempotency-Key, so the server applies it at most once
    // however often the user taps "try again". An answer ends the action; so do a write of
    // another body to the same route and a change of session.
    template <class T>
    QCoro::Task<T> send(QString path, QByteArray method, std::optional<QByteArray> body,
                        std::optional<QString> token,
                        QString contentType = QStringLiteral("application/json"),
                        QPointer<Cancellation> cancellation = nullptr,
                        std::optional<QByteArray> idempotencyKey = std::nullopt) {
        if (method == "GET")
            co_return co_await api_.request<T>(std::move(path), std::move(method), std::move(body),
                                               std::move(token), std::move(contentType),
                                               std::move(cancellation));
        const QString route = QString::fromLatin1(method) + QLatin1Char(' ') + path;
        const QByteArray key =
            idempotencyKey ? *idempotencyKey : actionKey(route, body.value_or(QByteArray()));
        try {
            T reply = co_await api_.request<T>(std::move(path), std::move(method), std::move(body),
                                               std::move(token), std::move(contentType),
                                               std::move(cancellation), key);
            settleAction(route, key, true);
            co_return reply;
        } catch (const std::exception& failure) {
            settleAction(route, key, isAnswer(failure));
            throw;
        }
    }

    // A conditional read through the session, as authorized() sends any other: `etag` names
    // the copy held, and a 304 leaves the result's value empty.
    template <class T>
    QCoro::Task<APIClient::Fetched<T>> authorizedFetch(QString path, QByteArray etag,
                                                       QPointer<Cancellation> cancellation) {
        if (!session_ || session_->isExpired(clock_.now()) ||
            !APIClient::isUsableToken(session_->access_token)) {
            clearSession();
            throw APIError(401, QStringLiteral("Please sign in again."));
        }
        const std::string token = session_->access_token;
        try {
            co_return co_await api_.fetch<T>(std::move(path), std::move(etag),
                                             QString::fromStdString(token),
                                             std::move(cancellation));
        } catch (const APIError& error) {
            if (error.status() == 401 && session_ && session_->access_token == token)
                clearSession();
            throw;
        }
    }

    // Snapshots: never fails to its caller; failures go to `error`. Each read names the
    // version the store holds, and one the server says is current changes and emits nothing.
    QCoro::Task<> refresh(bool includeLocations);
    // The squads snapshot alone, for a change the server says touched nothing else (a
    // message, a reaction, a bill); it queues behind a running refresh as any other does.
    QCoro::Task<> refreshSquads();

    // The server's push channel (LiveUpdates): off until the app turns it on, then open while
    // a session is signed in; its events refresh the snapshots. `live` while it is open.
    void setLiveUpdates(bool enabled);
    bool live() const;
    // A meeting map shows the meeting, or no longer does: only then do its members' moves
    // refresh the snapshot at once.
    void showingMeetingMap(const QString& meetingId, bool shown);
    // With the channel open, the screens' reload loops only poll this often, as a safety net.
    static constexpr std::chrono::seconds safetyPollInterval{60};
    // Whether a reload loop that last reloaded at `last` (never: nullopt) reloads now: always
    // while the channel is closed, so the loops run at their own pace; with it open, once a
    // safety interval has passed.
    bool pollDue(std::optional<Instant> last) const;

    // Plans a local reminder 30 minutes before each accepted meeting, from scratch.
    QCoro::Task<> scheduleReminders(bool requestPermission);
    // Whether the user turned reminders on; turning them off removes every pending one at once.
    bool nativeReminders() const;
    void disableReminders();

    // Account actions.
    QCoro::Task<> login(QString email, QString password);
    QCoro::Task<> verify(QString email, QString code);
    QCoro::Task<> authAction(QString path, QJsonObject body);
    QCoro::Task<> logout();

    // Writes, each followed by a refresh without the catalogue.
    QCoro::Task<> mutate(QString path, QByteArray method = "POST", QJsonObject body = {});
    QCoro::Task<QString> createMeeting(NewMeeting meeting);
    QCoro::Task<> createSquad(QString name, QString emoji, QString description,
                              QStringList members);
    QCoro::Task<Profile> lookup(QString email);
    QCoro::Task<> uploadAvatar(QByteArray jpeg);

    // The user's subscribable calendar feed (AppStateCalendar.cpp): its address, or empty
    // while there is none; `create` makes one then. Revoking makes the address answer nothing.
    QCoro::Task<QString> calendarFeed(bool create);
    QCoro::Task<> revokeCalendarFeed();

    // Lookups on the current values.
    QString userID() const;
    bool signedIn() const { return session_.has_value(); }
    QString name(const QString& userId) const;
    std::optional<Meeting> meeting(const QString& meetingId) const;

signals:
    void sessionChanged();
    void dataChanged();
    void squadsChanged();
    void restoringChanged();
    void refreshingChanged();
    void errorChanged();
    void needsVerificationChanged();
    void confirmLogoutChanged();
    void sharingChanged();
    void liveChanged();

private:
    struct Snapshots;
    QCoro::Task<Snapshots> fetchSnapshots(bool full, bool withApp,
                                          QPointer<Cancellation> cancellation);
    QCoro::Task<> refreshWith(bool includeLocations, bool withApp);
    QCoro::Task<> cancelAfter(std::chrono::nanoseconds delay, QPointer<Cancellation> target,
                              QPointer<Cancellation> stop);
    void watchRunningRefresh();
    QCoro::Task<PlaceCatalogue> prepareCatalogue(std::vector<Place>& places);
    QCoro::Task<> expireAfter(std::chrono::nanoseconds delay, QPointer<Cancellation> cancellation);
    QCoro::Task<> forgetStoredSession();
    QString serverKey() const;
    void setSession(std::optional<AuthSession> session);
    void setRestoring(bool restoring);
    void setRefreshing(bool refreshing);

    // Whether the server answered the write that failed so: it did with any status, except
    // 429 (not remembered against the key) and a gateway's 502 to 504 (the server's own
    // outcome unknown). A lost connection, a time-out, a cancel or an unreadable reply did not.
    static bool isAnswer(const std::exception& failure);
    // The key of the action "METHOD path" with this content: the one of the same write still
    // waiting for an answer, else a new one, which the route then holds.
    QByteArray actionKey(const QString& route, const QByteArray& content);
    void settleAction(const QString& route, const QByteArray& key, bool answered);

    APIClient api_;
    SessionVault vault_;
    Clock& clock_;
    LocationPlatform& locationPlatform_;

    std::optional<AuthSession> session_;
    AppData data_ = AppData::empty;
    SquadData squads_ = SquadData::empty;
    PlaceCatalogue catalogue_;
    bool restoring_ = true;
    bool refreshing_ = false;
    std::optional<QString> error_;
    bool needsVerification_ = false;
    bool confirmLogout_ = false;
    bool foreground_ = true;

    QUuid generation_ = QUuid::createUuid();
    // Fired when the store goes away: every request in flight ends, so no coroutine of the
    // store is left suspended on a reply that will never be delivered.
    Cancellation shutdown_;
    std::unique_ptr<Cancellation> expiry_;
    bool refreshQueued_ = false;
    bool refreshQueuedForceFull_ = false;
    bool refreshQueuedApp_ = false;
    // The refresh running now: what cancels it, what ends its deadline's watch, when it began.
    struct RunningRefresh {
        QPointer<Cancellation> overdue;
        QPointer<Cancellation> finished;
        Instant startedAt;
        bool watched = false;
        bool operator==(const Cancellation* other) const { return overdue == other; }
    } runningRefresh_;
    std::optional<Instant> catalogueFreshAt_;

    // Writes waiting for an answer, by route: the digest of their content and their key.
    struct PendingAction {
        QString route;
        QByteArray digest;
        QByteArray key;
    };
    static constexpr std::size_t pendingActionLimit = 32;
    std::vector<PendingAction> pendingActions_;
    // The ETag of the snapshot copy the store holds, by path; a new session starts without.
    QHash<QString, QByteArray> etags_;

    // Last, so that they go first: both send and read through the store.
    std::unique_ptr<MeetingReminders> reminders_;
    std::unique_ptr<LiveSharing> sharing_;
    std::unique_ptr<LiveUpdates> live_;
};

// The text to show for a failure: an APIError's or transport error's message, else what().
QString messageOf(const std::exception& error);
// Cancellations end an operation quietly and are never shown.
bool isCancellation(const std::exception& error);

} // namespace rondevo
