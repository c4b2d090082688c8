#include "social/DesktopSignInSheets.h"

#include "records/Replies.h"
#include "social/SignInSheetError.h"
#include "social/SignInSteps.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>

#include <utility>

namespace rondevo {

namespace {

// The items of the callback's fragment, each taken the first time its name appears. Values
// stay bytes: the identity token is handed on exactly as the page encoded it.
AppleIDCredential credentialFrom(const QUrl& callback) {
    AppleIDCredential credential;
    // The fragment is split while still encoded, so an escaped "&" stays inside its value:
    // "name=A%26B&state=s1" gives the name "A&B" and the state "s1".
    const QByteArray fragment = callback.fragment(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray& item : fragment.split('&')) {
        // Only the first "=" separates, so "identityToken=ab==" keeps "ab==" as its value. Items
        // without one are skipped.
        const qsizetype equals = item.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray name = QByteArray::fromPercentEncoding(item.left(equals));
        const QByteArray value = QByteArray::fromPercentEncoding(item.mid(equals + 1));
        // An empty name counts as no name, so the credential's fullName stays unset.
        if (name == "state" && !credential.state)
            credential.state = QString::fromUtf8(value);
        else if (name == "identityToken" && !credential.identityToken)
            credential.identityToken = value;
        else if (name == "name" && !credential.fullName && !value.isEmpty())
            credential.fullName = QString::fromUtf8(value);
    }
    return credential;
}

QUrl appleSheetURL(const QUrl& server, const AppleIDRequest& request) {
    QUrl url = server.resolved(QUrl(APIClient::path(api::Route::appleSheet)));
    url.setQuery(QStringLiteral("state=") + QUrl::toPercentEncoding(request.state) +
                     QStringLiteral("&nonce=") + QUrl::toPercentEncoding(request.nonce),
                 QUrl::StrictMode);
    return url;
}

SignInSheetError appleUnavailable() {
    return {SignInSheetError::Domain::AppleAuthorization, SignInSheetError::appleNotHandled,
            DesktopSignInSheets::appleUnavailableMessage()};
}

} // namespace

DesktopSignInSheets::BrowserOpener DesktopSignInSheets::systemBrowser() {
    return [](const QUrl& url) {
        // QDesktopServices needs a GUI application. Without one the answer is false, which the
        // callers treat as a browser that did not open.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return false;
        return QDesktopServices::openUrl(url);
    };
}

QString DesktopSignInSheets::appleUnavailableMessage() {
    return QStringLiteral(
        QT_TRANSLATE_NOOP("Messages", "Sign in with Apple is not available on this computer."));
}

DesktopSignInSheets::DesktopSignInSheets(QObject* parent)
    : DesktopSignInSheets(systemBrowser(), parent) {}

DesktopSignInSheets::DesktopSignInSheets(BrowserOpener openBrowser, QObject* parent)
    : SignInSheets(parent)
    , openBrowser_(std::move(openBrowser)) {}

// The waits are taken out here directly, not through endWeb() and endApple(), so waitingChanged is
// not emitted during destruction.
DesktopSignInSheets::~DesktopSignInSheets() {
    // Whoever waits hears a cancel, which nobody is shown, rather than a sheet gone silent.
    if (auto web = std::exchange(web_, std::nullopt))
        web->completion({std::nullopt, std::make_exception_ptr(SignInSheetError::webCancelled())});
    if (auto apple = std::exchange(apple_, std::nullopt))
        apple->completion(
            {std::nullopt, std::make_exception_ptr(SignInSheetError::appleCancelled())});
}

bool DesktopSignInSheets::openWebSheet(const QUrl& startURL, const QString& callbackScheme,
                                       WebCompletion completion) {
    if (web_)
        endWeb({std::nullopt, std::make_exception_ptr(SignInSheetError::webCancelled())});
    // The wait is stored only after the browser has opened. On false the new completion is never
    // called; the return value is the caller's only answer.
    if (!openBrowser_ || !openBrowser_(startURL))
        return false;
    const bool before = waiting();
    web_ = WebWait{callbackScheme, std::move(completion)};
    if (!before)
        emit waitingChanged();
    return true;
}

void DesktopSignInSheets::performAppleRequest(const AppleIDRequest& request, const APIClient& api,
                                              AppleCompletion completion) {
    if (apple_)
        endApple({std::nullopt, std::make_exception_ptr(SignInSheetError::appleCancelled())});
    const bool before = waiting();
    // The number ties the wait to its coroutine, so a late server answer for an older request can
    // be told apart.
    const quint64 id = ++appleRequests_;
    apple_ = AppleWait{id, std::move(completion), false};
    if (!before)
        emit waitingChanged();
    // Called last, because the coroutine runs at once up to its first suspension and expects to
    // find apple_ filled.
    openAppleSheet(id, request, api);
}

QCoro::Task<> DesktopSignInSheets::openAppleSheet(quint64 id, AppleIDRequest request,
                                                  APIClient api) {
    // Runs on its own, awaited by nobody: nothing may escape it.
    try {
        const QPointer<DesktopSignInSheets> self(this);
        std::exception_ptr failure;
        try {
            co_await api.request<OKResponse>(APIClient::path(api::Route::appleSheetAvailable),
                                             "GET");
        } catch (const APIError& error) {
            // A server without the sheet answers as for any unknown route, or as for a
            // provider that is not configured.
            failure = error.status() == 404 || error.status() == 503
                          ? std::make_exception_ptr(appleUnavailable())
                          : std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || !apple_ || apple_->id != id)
            co_return; // cancelled or replaced meanwhile
        if (failure) {
            endApple({std::nullopt, failure});
            co_return;
        }
        if (!openBrowser_ || !openBrowser_(appleSheetURL(api.baseURL(), request))) {
            endApple({std::nullopt, std::make_exception_ptr(SignInSheetError(
                                        SignInSheetError::Domain::AppleAuthorization,
                                        SignInSheetError::appleFailed,
                                        QStringLiteral(QT_TRANSLATE_NOOP(
                                            "Messages", "Unable to open secure sign-in."))))});
            co_return;
        }
        apple_->opened = true;
    } catch (...) {
        // Only running out of memory gets here; the sheet stays until cancelled.
    }
}

bool DesktopSignInSheets::deliverCallback(const QString& callback) {
    const QUrl url(callback, QUrl::TolerantMode);
    if (!url.isValid())
        return false;
    if (apple_ && apple_->opened && signin::isAppCallback(callback, u"/apple")) {
        endApple({credentialFrom(url), nullptr});
        return true;
    }
    // Any URL of the scheme ends the web sheet, as the browser's own sheet does: the sign-in
    // then checks it as written and refuses one that is not exactly the callback.
    if (web_ && url.scheme() == web_->callbackScheme) {
        endWeb({callback, nullptr});
        return true;
    }
    return false;
}

void DesktopSignInSheets::cancel() {
    if (web_)
        endWeb({std::nullopt, std::make_exception_ptr(SignInSheetError::webCancelled())});
    // If the server is still being asked, the coroutine later finds its wait gone and opens no
    // browser.
    if (apple_)
        endApple({std::nullopt, std::make_exception_ptr(SignInSheetError::appleCancelled())});
}

// web_ must hold a wait, as it is dereferenced unchecked; callers test it first.
void DesktopSignInSheets::endWeb(WebSheetOutcome outcome) {
    // Taken out first: the completion may open the next sheet.
    const WebCompletion completion = std::exchange(web_, std::nullopt)->completion;
    // Nothing is emitted while the other kind of sheet still waits.
    if (!waiting())
        emit waitingChanged();
    // Called last, with no member used afterwards, so the completion can start another sheet.
    completion(std::move(outcome));
}

void DesktopSignInSheets::endApple(AppleSheetOutcome outcome) {
    // As in endWeb(), apple_ must be set, and it is emptied before the completion runs.
    const AppleCompletion completion = std::exchange(apple_, std::nullopt)->completion;
    if (!waiting())
        emit waitingChanged();
    completion(std::move(outcome));
}

} // namespace rondevo
