/*
 * Carries out the user's actions as server calls and answers small lookups from the store's data.
 * Signing in goes through send() and ends in establish(); calls made for a signed-in user go
 * through authorized(). mutate(), the create calls and the avatar upload then await
 * refresh(false), so new data comes from the server instead of being patched in here. The action
 * keys let a repeated write go out under the key it had before.
 */
#include "store/AppState.h"

#include <QCryptographicHash>
#include <QJsonArray>

#include <algorithm>

namespace rondevo {

QCoro::Task<> AppState::login(QString email, QString password) {
    const QByteArray body = APIClient::json({{"email", email}, {"password", password}});
    try {
        AuthSession session = co_await send<AuthSession>(APIClient::path(api::Route::logIn), "POST",
                                                         body, std::nullopt);
        co_await establish(std::move(session));
    } catch (const APIError& error) {
        // The server refuses password sign-in for an unverified e-mail with 403.
        if (error.status() == 403)
            setNeedsVerification(true);
        // Rethrown for every status, so the caller sees the failure as well as the flag.
        throw;
    }
}

QCoro::Task<> AppState::verify(QString email, QString code) {
    const QByteArray body = APIClient::json({{"email", email}, {"token", code}});
    AuthSession session = co_await send<AuthSession>(APIClient::path(api::Route::verifyEmail),
                                                     "POST", body, std::nullopt);
    co_await establish(std::move(session));
}

QCoro::Task<> AppState::authAction(QString path, QJsonObject body) {
    co_await send<OKResponse>(std::move(path), "POST", APIClient::json(body), std::nullopt);
}

QCoro::Task<> AppState::logout() {
    co_await authorized<OKResponse>(APIClient::path(api::Route::logOut), "POST");
    // Reached only once the server has accepted the log-out: a request that throws skips this
    // clearing.
    clearSession();
}

QCoro::Task<> AppState::mutate(QString path, QByteArray method, QJsonObject body) {
    // The body is always sent, an empty object included, so Content-Type always is too.
    co_await authorized<OKResponse>(std::move(path), std::move(method), APIClient::json(body));
    // If a refresh is already running, this only queues another and returns at once, so data_ may
    // still be old when mutate() ends. A failed request inside the refresh sets the store's error
    // instead of throwing, so the finished write is not reported as failed.
    co_await refresh(false);
}

QCoro::Task<QString> AppState::createMeeting(NewMeeting meeting) {
    const MeetingResponse reply = co_await authorized<MeetingResponse>(
        APIClient::path(api::Route::createMeeting), "POST", APIClient::body(meeting));
    co_await refresh(false);
    co_return QString::fromStdString(reply.meetingId);
}

QCoro::Task<> AppState::createSquad(QString name, QString emoji, QString description,
                                    QStringList members) {
    const QJsonObject body{{"name", name},
                           {"emoji", emoji},
                           {"description", description},
                           {"color", QStringLiteral("#7C3AED")},
                           {"memberIds", QJsonArray::fromStringList(members)}};
    co_await authorized<SquadResponse>(APIClient::path(api::Route::createSquad), "POST",
                                       APIClient::json(body));
    co_await refresh(false);
}

QCoro::Task<Profile> AppState::lookup(QString email) {
    const QByteArray body = APIClient::json({{"email", email}}); // not inside co_await: g++ 12
    co_return co_await authorized<Profile>(APIClient::path(api::Route::lookUpProfile), "POST",
                                           body);
}

QCoro::Task<> AppState::uploadAvatar(QByteArray jpeg) {
    const QString path = APIClient::path(api::Route::uploadAvatar, {userID()});
    // The action is the picture; its boundary comes from its key, so that a retry sends the
    // very bytes the server may already have applied.
    const QByteArray key = actionKey(QStringLiteral("PATCH ") + path, jpeg);
    // Body and header must name the same boundary. A UUID without braces has 36 characters, within
    // the 70 that multipart allows.
    const QString boundary = QString::fromLatin1(key).toUpper();
    co_await authorized<AvatarResponse>(path, "PATCH", APIClient::multipartJPEG(jpeg, boundary),
                                        QStringLiteral("multipart/form-data; boundary=") + boundary,
                                        nullptr, key);
    co_await refresh(false);
}

// Keeps at most one pending write per route. Body A gets K1, and A again gets K1; body B replaces
// it with K2, so A after that gets K3.
QByteArray AppState::actionKey(const QString& route, const QByteArray& content) {
    const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    const auto pending = std::find_if(pendingActions_.begin(), pendingActions_.end(),
                                      [&](const PendingAction& a) { return a.route == route; });
    if (pending != pendingActions_.end()) {
        if (pending->digest == digest)
            return pending->key;
        // Another body on the route: the user changed the write, and a later return to the
        // first body is a new action again.
        pendingActions_.erase(pending);
    }
    // New entries go to the end, so the first is the oldest. A write dropped here gets a fresh key
    // if it is retried.
    if (pendingActions_.size() >= pendingActionLimit)
        pendingActions_.erase(pendingActions_.begin());
    QByteArray key = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    pendingActions_.push_back({route, digest, key});
    return key;
}

// Matches the key too, so that a late answer for K1 does not drop the K2 that replaced it on the
// route. Without an answer the entry stays for a retry.
void AppState::settleAction(const QString& route, const QByteArray& key, bool answered) {
    if (!answered)
        return;
    std::erase_if(pendingActions_,
                  [&](const PendingAction& a) { return a.route == route && a.key == key; });
}

bool AppState::isAnswer(const std::exception& failure) {
    const auto* refusal = dynamic_cast<const APIError*>(&failure);
    if (!refusal)
        return false; // the transport's failure or a cancel: the write may or may not be done
    const int status = refusal->status();
    if (status < 100 || status > 599)
        return false; // nothing readable came back
    // A 400 or a 500 counts as an answer; a 429 or a 503 does not.
    return status != 429 && status != 502 && status != 503 && status != 504;
}

QString AppState::userID() const {
    return session_ ? QString::fromStdString(session_->user.id) : QString();
}

QString AppState::name(const QString& userId) const {
    const std::string id = userId.toStdString();
    for (const Profile& user : data_.users)
        if (user.id == id)
            return QString::fromStdString(user.name);
    return QStringLiteral("Member");
}

// Returns a copy, which outlives a refresh that replaces data_. An id in both lists yields the
// entry from data_.meetings.
std::optional<Meeting> AppState::meeting(const QString& meetingId) const {
    const std::string id = meetingId.toStdString();
    for (const auto* list : {&data_.meetings, &data_.publicMeetings})
        for (const Meeting& candidate : *list)
            if (candidate.id == id)
                return candidate;
    return std::nullopt;
}

} // namespace rondevo
