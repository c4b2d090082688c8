#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace rondevo {

class AppState;

// Invitation links to a squad (com.tessiva.rondevo://invite/<token>) that reach the app: from
// its command line or, through the running window, from another launch. A link that arrives
// before anyone is signed in waits for the sign-in or sign-up; then the store takes it and the
// user is in the squad. A refused link (forged, expired, withdrawn, used) is told through the
// store's error, in the server's words.
class SquadInvitationInbox final : public QObject {
    Q_OBJECT

public:
    explicit SquadInvitationInbox(AppState& store);

    // The token of an invitation link, or none for any other text.
    static std::optional<QString> tokenOf(const QString& link);

    // Takes the link when it is an invitation; false (and nothing kept) otherwise.
    bool deliver(const QString& link);
    bool hasPending() const { return pending_.has_value(); }
    QCoro::Task<> runAccept();

signals:
    // The user is now in this squad.
    void joined(const QString& squadId);

private:
    void acceptWhenSignedIn();

    AppState& store_;
    std::optional<QString> pending_;
    bool accepting_ = false;
};

} // namespace rondevo
