/*
 * Turns invitation links into squad memberships, holding at most one token until the store has a
 * session. A delivered link and a session change both end in acceptWhenSignedIn(), which starts
 * runAccept() only when a token waits, no accept is running and the store is signed in. The
 * outcome is the joined signal, or the store's error.
 */
#include "store/SquadInvitationInbox.h"

#include "logging/Logging.h"
#include "store/AppState.h"

#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

namespace rondevo {

SquadInvitationInbox::SquadInvitationInbox(AppState& store)
    : store_(store) {
    connect(&store_, &AppState::sessionChanged, this, &SquadInvitationInbox::acceptWhenSignedIn);
}

std::optional<QString> SquadInvitationInbox::tokenOf(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("com.tessiva.rondevo") ||
        url.host() != QStringLiteral("invite") || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // Drops the leading slash: a path of "/ab.1" gives "ab.1", while "/a/b" leaves "a/b", which
    // the shape refuses.
    const QString token = url.path().mid(1);
    // What the server makes: letters, digits and dots, one segment.
    static const QRegularExpression shape(QStringLiteral("^[0-9A-Za-z.\\-]{1,200}$"));
    if (!url.path().startsWith(u'/') || !shape.match(token).hasMatch())
        return std::nullopt;
    return token;
}

bool SquadInvitationInbox::deliver(const QString& link) {
    const std::optional<QString> token = tokenOf(link);
    if (!token)
        return false;
    // A newer link replaces a token still waiting. True tells the caller that the link was well
    // formed, not that the server took it.
    pending_ = token;
    acceptWhenSignedIn();
    return true;
}

void SquadInvitationInbox::acceptWhenSignedIn() {
    if (!pending_ || accepting_ || !store_.signedIn())
        return;
    // Awaited by nobody: runAccept() catches everything itself.
    runAccept();
}

QCoro::Task<> SquadInvitationInbox::runAccept() {
    if (!pending_ || accepting_ || !store_.signedIn())
        co_return;
    const QPointer<SquadInvitationInbox> self(this);
    const QPointer<AppState> store(&store_);
    // Emptied before the first suspension, so that a session change during the request cannot send
    // the same token again. A failure does not put it back.
    const QString token = *std::exchange(pending_, std::nullopt);
    accepting_ = true;
    try {
        const QByteArray body = APIClient::json({{QStringLiteral("token"), token}});
        const SquadResponse reply = co_await store->authorized<SquadResponse>(
            APIClient::path(api::Route::acceptSquadInvitation), "POST", body);
        if (store)
            co_await store->refresh(false);
        if (self) {
            self->accepting_ = false;
            emit self->joined(QString::fromStdString(reply.squadId));
        }
    } catch (const std::exception& failure) {
        if (self)
            self->accepting_ = false;
        // A cancelled request is only logged and shows no error.
        if (store && !isCancellation(failure))
            store->setError(messageOf(failure));
        qCInfo(lcStore).noquote() << "a squad invitation was not taken:" << messageOf(failure);
    }
}

} // namespace rondevo
