#pragma once

#include "api/APIClient.h"
#include "records/Account.h"
#include "social/RandomSource.h"
#include "social/SignInSheets.h"

#include <QCoroTask>
#include <QObject>
#include <QPromise>
#include <QString>

#include <exception>
#include <optional>
#include <variant>

namespace rondevo {

// Obtains an AuthSession for a Google or an Apple identity. Google runs in the browser sheet
// through the service's web route, bound to this attempt by a PKCE proof; Apple runs in the
// Apple-ID sheet, bound to a challenge the server issued. It keeps no session: the sign-in
// screen hands what it returns to the store. Lives and works on the main thread.
class SocialSignIn : public QObject {
    Q_OBJECT

public:
    explicit SocialSignIn(SignInSheets& sheets, QObject* parent = nullptr);
    SocialSignIn(SignInSheets& sheets, RandomSource random, QObject* parent = nullptr);
    // A pending Apple sign-in ends with CancelledError.
    ~SocialSignIn() override;

    QCoro::Task<AuthSession> google(APIClient api);
    // One at a time: while one is pending, another fails at once.
    QCoro::Task<AuthSession> apple(APIClient api);

private:
    using AppleResult = std::variant<AuthSession, std::exception_ptr>;

    void appleSheetCompleted(quint64 controller, AppleSheetOutcome outcome);
    void didCompleteWithAuthorization(const AppleIDCredential& credential);
    void didCompleteWithError(std::exception_ptr error);
    QCoro::Task<> exchangeAppleIdentity(APIClient api, QByteArray body);
    void finishApple(AppleResult result);

    SignInSheets& sheets_;
    RandomSource random_;
    quint64 sheetsOpened_ = 0; // names each sheet, so a late report of an old one is recognised

    std::optional<quint64> webSession_;
    std::optional<quint64> appleController_;
    std::optional<QPromise<AuthSession>> appleContinuation_;
    std::optional<APIClient> appleAPI_;
    std::optional<QString> appleChallenge_;
};

// True for the web sheet's cancel (code 1) and the Apple sheet's cancel (code 1001): the
// sign-in screen stays silent for exactly these.
bool isSignInCancellation(const std::exception& error);

} // namespace rondevo
