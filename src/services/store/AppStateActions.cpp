/*
 * Carries out account actions and the user's writes as coroutines on the store. Signing in and
 * verifying call the API without a token and pass the session they receive to establish(). Writes
 * go through authorized(), so they need a live session, and then await refresh(false) to bring the
 * snapshots up to date. A request that fails throws before that refresh and leaves the snapshots
 * as they were. The lookups at the end read only what the store already holds.
 */
#include "store/AppState.h"

#include <QJsonArray>

namespace rondevo {

QCoro::Task<> AppState::login(QString email, QString password) {
    const QByteArray body = APIClient::json({{"email", email}, {"password", password}});
    try {
        AuthSession session =
            co_await api_.request<AuthSession>(QStringLiteral("/api/auth/login"), "POST", body);
        co_await establish(std::move(session));
    } catch (const APIError& error) {
        // The server refuses password sign-in for an unverified e-mail with 403.
        if (error.status() == 403)
            setNeedsVerification(true);
        // Rethrown for every status, so the caller still sees the 403 after the flag is set.
        throw;
    }
}

QCoro::Task<> AppState::verify(QString email, QString code) {
    const QByteArray body = APIClient::json({{"email", email}, {"token", code}});
    AuthSession session =
        co_await api_.request<AuthSession>(QStringLiteral("/api/auth/verify"), "POST", body);
    co_await establish(std::move(session));
}

QCoro::Task<> AppState::authAction(QString path, QJsonObject body) {
    co_await api_.request<OKResponse>(std::move(path), "POST", APIClient::json(body));
}

QCoro::Task<> AppState::logout() {
    // The session is dropped only once the server has answered. A network failure throws here and
    // leaves the user signed in, while a 401 for the current token has already cleared the session
    // inside authorized().
    co_await authorized<OKResponse>(QStringLiteral("/api/auth/logout"), "POST");
    clearSession();
}

QCoro::Task<> AppState::mutate(QString path, QByteArray method, QJsonObject body) {
    // The body is always sent, an empty object included, so Content-Type always is too.
    co_await authorized<OKResponse>(std::move(path), std::move(method), APIClient::json(body));
    // If a refresh is already running, this only queues a follow-up and returns at once, so the
    // new data may arrive after the caller resumes.
    co_await refresh(false);
}

QCoro::Task<QString> AppState::createMeeting(NewMeeting meeting) {
    const MeetingResponse reply = co_await authorized<MeetingResponse>(
        QStringLiteral("/api/rondevo/meetings"), "POST", APIClient::body(meeting));
    co_await refresh(false);
    // The id is returned even when the refresh failed, because refresh() reports failures through
    // `error`; meeting() may therefore not find it yet.
    co_return QString::fromStdString(reply.meetingId);
}

QCoro::Task<> AppState::createSquad(QString name, QString emoji, QString description,
                                    QStringList members) {
    const QJsonObject body{{"name", name},
                           {"emoji", emoji},
                           {"description", description},
                           {"color", QStringLiteral("#7C3AED")},
                           {"memberIds", QJsonArray::fromStringList(members)}};
    co_await authorized<SquadResponse>(QStringLiteral("/api/rondevo/squads"), "POST",
                                       APIClient::json(body));
    co_await refresh(false);
}

QCoro::Task<Profile> AppState::lookup(QString email) {
    const QByteArray body = APIClient::json({{"email", email}}); // not inside co_await: g++ 12
    co_return co_await authorized<Profile>(QStringLiteral("/api/rondevo/profiles/lookup"), "POST",
                                           body);
}

QCoro::Task<> AppState::uploadAvatar(QByteArray jpeg) {
    // The same boundary must appear in the body and in the Content-Type header, or the server
    // cannot split the parts.
    const QString boundary = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Without a session the id is empty, but authorized() then throws before this path is sent.
    const QString path = QStringLiteral("/api/rondevo/profiles/%1/avatar").arg(userID());
    co_await authorized<AvatarResponse>(path, "PATCH", APIClient::multipartJPEG(jpeg, boundary),
                                        QStringLiteral("multipart/form-data; boundary=") +
                                            boundary);
    co_await refresh(false);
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

// Searches data_.meetings first, so its entry wins when an id is also in publicMeetings. The
// result is a copy and stays valid after a refresh replaces the snapshot.
std::optional<Meeting> AppState::meeting(const QString& meetingId) const {
    const std::string id = meetingId.toStdString();
    for (const auto* list : {&data_.meetings, &data_.publicMeetings})
        for (const Meeting& candidate : *list)
            if (candidate.id == id)
                return candidate;
    return std::nullopt;
}

} // namespace rondevo
