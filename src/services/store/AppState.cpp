#include "store/AppState.h"

#include "config/ApiConfiguration.h"
#include "json/DecodeError.h"
#include "location/LocationService.h"
#include "logging/Logging.h"
#include "store/LiveSharing.h"
#include "store/LiveUpdates.h"
#include "store/MeetingReminders.h"
#include "time/WaitUntil.h"

namespace rondevo {

QString messageOf(const std::exception& error) {
    if (const auto* api = dynamic_cast<const APIError*>(&error))
        return api->message();
    if (const auto* transport = dynamic_cast<const TransportError*>(&error))
        return transport->message();
    return QString::fromUtf8(error.what());
}

bool isCancellation(const std::exception& error) {
    if (dynamic_cast<const CancelledError*>(&error))
        return true;
    const auto* transport = dynamic_cast<const TransportError*>(&error);
    return transport && transport->code() == QNetworkReply::OperationCanceledError;
}

AppState::AppState(const ApiConfiguration& configuration, Platform platform, QObject* parent)
    : QObject(parent)
    , api_(configuration.baseURL, platform.network)
    , vault_(platform.credentials)
    , clock_(platform.clock)
    , locationPlatform_(platform.location)
    , error_(configuration.error)
    , reminders_(
          std::make_unique<MeetingReminders>(*this, platform.notifications, platform.preferences))
    , sharing_(std::make_unique<LiveSharing>(*this))
    , live_(std::make_unique<LiveUpdates>(
          *this, api_.baseURL().resolved(QUrl(APIClient::path(api::Route::events))),
          platform.network, platform.clock)) {
    api_.setShutdown(&shutdown_);
    connect(sharing_.get(), &LiveSharing::changed, this, &AppState::sharingChanged);
    connect(live_.get(), &LiveUpdates::upChanged, this, &AppState::liveChanged);
    connect(this, &AppState::sessionChanged, live_.get(), &LiveUpdates::follow);
}

// Every operation still running resumes here, sees the cancellation and ends; a new epoch
// first, so that none of them applies anything or starts a follow-up on its way out.
AppState::~AppState() {
    generation_ = QUuid::createUuid();
    refreshQueued_ = false;
    live_->setEnabled(false);
    sharing_->shutdown();
    if (expiry_)
        expiry_->cancel();
    shutdown_.cancel();
}

QString AppState::serverKey() const {
    return api_.baseURL().toString(QUrl::FullyEncoded);
}

void AppState::setError(const QString& message) {
    if (error_ == message)
        return;
    error_ = message;
    emit errorChanged();
}

void AppState::clearError() {
    if (!error_)
        return;
    error_.reset();
    emit errorChanged();
}

void AppState::setNeedsVerification(bool needed) {
    if (needsVerification_ == needed)
        return;
    needsVerification_ = needed;
    emit needsVerificationChanged();
}

void AppState::setConfirmLogout(bool confirm) {
    if (confirmLogout_ == confirm)
        return;
    confirmLogout_ = confirm;
    emit confirmLogoutChanged();
}

void AppState::setSession(std::optional<AuthSession> session) {
    if (session_ == session)
        return;
    session_ = std::move(session);
    emit sessionChanged();
}

void AppState::setRestoring(bool restoring) {
    if (restoring_ == restoring)
        return;
    restoring_ = restoring;
    emit restoringChanged();
}

void AppState::setRefreshing(bool refreshing) {
    if (refreshing_ == refreshing)
        return;
    refreshing_ = refreshing;
    emit refreshingChanged();
}

QCoro::Task<> AppState::restore() {
    if (!restoring_)
        co_return; // restore runs once per store
    std::optional<AuthSession> stored;
    try {
        stored = co_await vault_.read(serverKey());
    } catch (const std::exception& failure) {
        setError(messageOf(failure));
        setRestoring(false);
        co_return;
    }
    if (!stored) {
        setRestoring(false);
        co_return;
    }
    // A token that cannot go into a header as it is (a line break in it would add headers to
    // every request) is no session: it goes the way of an expired one.
    if (stored->isExpired(clock_.now()) || !APIClient::isUsableToken(stored->access_token)) {
        try {
            co_await vault_.remove(serverKey());
        } catch (const std::exception& failure) {
            setError(messageOf(failure));
        }
        setRestoring(false);
        co_return;
    }

    setSession(std::move(stored));
    armExpiry();
    bool confirmed = false;
    try {
        co_await authorized<CurrentResponse>(APIClient::path(api::Route::currentSession), "GET");
        confirmed = true;
    } catch (const std::exception& failure) {
        // A 401 for this token has already signed out inside authorized(); anything else
        // (offline, a server error) keeps the session with an empty snapshot.
        if (!isCancellation(failure))
            setError(messageOf(failure));
    }
    if (confirmed)
        co_await refresh(true);
    setRestoring(false);
}

QCoro::Task<> AppState::establish(AuthSession session) {
    // Whichever way the session came (password, code, social sign-in), a token that cannot be
    // sent as it is makes it no session: nothing is stored and nothing changes.
    if (!APIClient::isUsableToken(session.access_token))
        throw APIError(0, APIClient::unexpectedResponse());
    co_await vault_.write(session, serverKey()); // on failure nothing else changes
    generation_ = QUuid::createUuid();
    pendingActions_.clear(); // the keys belong to the previous session's actions
    etags_.clear();
    setSession(std::move(session));
    setNeedsVerification(false);
    catalogueFreshAt_.reset(); // the first snapshot of a session always carries the catalogue
    armExpiry();
    co_await refresh(true);
}

void AppState::armExpiry() {
    if (expiry_) {
        expiry_->cancel();
        expiry_.reset();
    }
    if (!session_)
        return;
    // A session may be valid until 9999: cut to the clock's longest wait, never wrapped to
    // "expired now".
    const auto delay = waitUntil(static_cast<double>(session_->expires_at), clock_.now());
    expiry_ = std::make_unique<Cancellation>();
    expireAfter(delay, expiry_.get()); // runs on its own; cancelled by the next arm or a sign-out
}

QCoro::Task<> AppState::expireAfter(std::chrono::nanoseconds delay,
                                    QPointer<Cancellation> cancellation) {
    const QPointer<AppState> self(this);
    try {
        co_await clock_.sleep(delay, cancellation);
    } catch (const CancelledError&) {
        co_return;
    }
    if (self)
        self->clearSession();
}

void AppState::clearSession() {
    sharing_->end();
    if (expiry_) {
        expiry_->cancel();
        expiry_.reset();
    }
    generation_ = QUuid::createUuid();
    pendingActions_.clear();
    etags_.clear();
    forgetStoredSession();

    setSession(std::nullopt);
    data_ = AppData::empty;
    catalogue_ = PlaceCatalogue();
    emit dataChanged();
    squads_ = SquadData::empty;
    emit squadsChanged();
    setRefreshing(false);
    refreshQueued_ = false;
    refreshQueuedForceFull_ = false;
    refreshQueuedApp_ = false;
    catalogueFreshAt_.reset();
    reminders_->clear();
}

QString AppState::sharingMeetingID() const {
    return sharing_->meetingID().value_or(QString());
}

QString AppState::sharingStatus() const {
    return sharing_->status();
}

void AppState::setForeground(bool active) {
    foreground_ = active;
    sharing_->setForeground(active);
    live_->setForeground(active);
}

void AppState::setLiveUpdates(bool enabled) {
    live_->setEnabled(enabled);
}

void AppState::showingMeetingMap(const QString& meetingId, bool shown) {
    live_->showMeetingMap(meetingId, shown);
}

bool AppState::live() const {
    return live_->up();
}

bool AppState::pollDue(std::optional<Instant> last) const {
    if (!live() || !last)
        return true;
    const auto since = clock_.now() - *last;
    return since < std::chrono::microseconds::zero() || since >= safetyPollInterval;
}

void AppState::startLiveSharing(const QString& meetingId) {
    sharing_->start(meetingId);
}

QCoro::Task<> AppState::stopLiveSharing(QString meetingId) {
    return sharing_->stop(std::move(meetingId));
}

std::unique_ptr<LocationService> AppState::makeLocationService() const {
    return std::make_unique<LocationService>(locationPlatform_.makeManager(), clock_);
}

QCoro::Task<> AppState::scheduleReminders(bool requestPermission) {
    return reminders_->schedule(requestPermission);
}

bool AppState::nativeReminders() const {
    return reminders_->enabled();
}

void AppState::disableReminders() {
    reminders_->disable();
}

// Runs on its own: a failure to delete is shown, and everything else is cleared anyway.
QCoro::Task<> AppState::forgetStoredSession() {
    const QPointer<AppState> self(this);
    try {
        co_await vault_.remove(serverKey());
    } catch (const std::exception& failure) {
        if (self)
            self->setError(messageOf(failure));
        else
            qCInfo(lcVault).noquote() << "the stored session was not deleted:" << causeOf(failure);
    }
}

} // namespace rondevo
