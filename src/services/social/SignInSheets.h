#pragma once

#include "api/APIClient.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace rondevo {

// How the web authentication sheet ended: at a URL of the callback scheme, with an error (the
// person's cancel is SignInSheetError, web authentication, code 1), or, rarely, with neither.
// The URL is the text the browser handed over, unparsed, so that it is checked as written.
struct WebSheetOutcome {
    std::optional<QString> callbackURL;
    std::exception_ptr error;
};

enum class AppleIDScope { FullName, Email };

struct AppleIDRequest {
    std::vector<AppleIDScope> requestedScopes;
    QString state; // comes back unchanged in the credential
    QString nonce; // signed by the provider into the identity token
};

struct AppleIDCredential {
    bool isAppleID = true; // false for any other kind of credential the sheet may return
    std::optional<QString> state;
    std::optional<QByteArray> identityToken;
    // Already formatted for display; Apple gives it on the first sign-in of an account only.
    std::optional<QString> fullName;
};

// How the Apple-ID sheet ended: a credential, or an error (the person's cancel is
// SignInSheetError, Apple authorization, code 1001).
struct AppleSheetOutcome {
    std::optional<AppleIDCredential> credential;
    std::exception_ptr error;
};

// The two sheets through which the platform confirms who is signing in: a browser sheet for
// sign-in through the service's web route, and the Apple-ID sheet. Completions are called on
// the thread that owns this object.
class SignInSheets : public QObject {
    Q_OBJECT

public:
    using WebCompletion = std::function<void(WebSheetOutcome)>;
    using AppleCompletion = std::function<void(AppleSheetOutcome)>;

    using QObject::QObject;

    // Opens `startURL` in a browser sheet that ends once the browser is sent to a URL whose
    // scheme is `callbackScheme` in any case. False, without ever calling `completion`, when no
    // sheet can be opened; otherwise `completion` is called once.
    virtual bool openWebSheet(const QUrl& startURL, const QString& callbackScheme,
                              WebCompletion completion) = 0;

    // Shows the Apple-ID sheet for `request`; `completion` is called once. `api` is the client of
    // the sign-in that asks, for platforms whose sheet is served by that same server.
    virtual void performAppleRequest(const AppleIDRequest& request, const APIClient& api,
                                     AppleCompletion completion) = 0;
};

} // namespace rondevo
