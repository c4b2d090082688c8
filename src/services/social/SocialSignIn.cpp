/*
 * Runs the Google and Apple sign-ins as coroutines that open a sheet, wait on a future its
 * completion fulfils, and exchange the outcome with the server for a session. Google keeps what it
 * needs in its own coroutine frame. Apple keeps its promise, client and challenge in fields, so
 * one attempt at a time can own them, and its outcomes pass through finishApple(), which empties
 * those fields. Sheet numbers come from one shared counter and let a late Apple report be told
 * from the current one. Code that resumes after a wait checks a QPointer before it touches the
 * object again.
 */
#include "social/SocialSignIn.h"

#include "records/Replies.h"
#include "social/SignInSheetError.h"
#include "social/SignInSteps.h"

#include <QCoroFuture>
#include <QFuture>
#include <QJsonObject>
#include <QPointer>
#include <QStringDecoder>

#include <atomic>
#include <memory>
#include <utility>

namespace rondevo {

namespace {

// QT_TRANSLATE_NOOP only marks the text for extraction: this and the message functions below
// return the English source text, not a translation.
QString cannotCreateRequest() {
    return QStringLiteral(
        QT_TRANSLATE_NOOP("Messages", "Unable to create a secure sign-in request."));
}
QString cannotOpen() {
    return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Unable to open secure sign-in."));
}
QString noResult() {
    return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Sign-in did not return a result."));
}
QString invalidCallback() {
    return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Invalid sign-in callback."));
}
QString alreadyInProgress() {
    return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Sign-in is already in progress."));
}
QString invalidAppleIdentity() {
    return QStringLiteral(QT_TRANSLATE_NOOP("Messages", "Apple did not return a valid identity."));
}

// Runs `handler` at most once; if every copy of the returned callback is dropped without a
// call, it runs with T{} ("neither"), so a sheet that loses its completion cannot leave a
// sign-in waiting for ever.
template <class T>
std::function<void(T)> onceCallback(std::function<void(T)> handler) {
    class Once {
    public:
        explicit Once(std::function<void(T)> handler)
            : handler_(std::move(handler)) {}
        // Runs when the last copy of the callback goes; after an earlier call() the flag is set
        // and this does nothing. An exception must not leave a destructor, hence the catch.
        ~Once() {
            try {
                call(T{});
            } catch (...) {
                // Nobody is left to tell; the handlers only complete promises.
            }
        }
        void call(T value) {
            // The atomic flag lets exactly one caller through, even from two threads at once;
            // later values are dropped.
            if (!called_.test_and_set())
                handler_(std::move(value));
        }

    private:
        std::function<void(T)> handler_;
        std::atomic_flag called_;
    };
    // std::function may be copied freely, so the copies share one Once, and with it one flag and
    // one end of life.
    auto once = std::make_shared<Once>(std::move(handler));
    return [once](T value) { once->call(std::move(value)); };
}

} // namespace

SocialSignIn::SocialSignIn(SignInSheets& sheets, QObject* parent)
    : SocialSignIn(sheets, systemRandomSource(), parent) {}

SocialSignIn::SocialSignIn(SignInSheets& sheets, RandomSource random, QObject* parent)
    : QObject(parent)
    , sheets_(sheets)
    , random_(std::move(random)) {}

// Completes the pending promise while the fields still exist, so that the caller waiting in
// apple() resumes with an error instead of never.
SocialSignIn::~SocialSignIn() {
    if (appleContinuation_)
        finishApple(std::make_exception_ptr(CancelledError()));
}

QCoro::Task<AuthSession> SocialSignIn::google(APIClient api) {
    const std::optional<QString> verifier = signin::makeVerifier(random_);
    if (!verifier)
        throw APIError(0, cannotCreateRequest());
    const QUrl startURL = signin::googleStartURL(api.baseURL(), signin::codeChallenge(*verifier));

    // Shared because QPromise can only be moved while std::function needs a copyable callable; it
    // also keeps the promise alive if this object goes first.
    auto ended = std::make_shared<QPromise<WebSheetOutcome>>();
    ended->start();
    const QFuture<WebSheetOutcome> outcome = ended->future();
    const QPointer<SocialSignIn> self(this);
    webSession_ = ++sheetsOpened_;
    const bool started =
        sheets_.openWebSheet(startURL, signin::callbackScheme,
                             onceCallback<WebSheetOutcome>([self, ended](WebSheetOutcome result) {
                                 // The sheet may report from another thread; the field belongs to
                                 // the main one.
                                 if (self)
                                     QMetaObject::invokeMethod(
                                         self.data(),
                                         [self] {
                                             if (self)
                                                 self->webSession_.reset();
                                         },
                                         Qt::QueuedConnection);
                                 // Done whether or not `self` still exists: the waiting coroutine
                                 // uses only its own locals and parameters from here on.
                                 ended->addResult(std::move(result));
                                 ended->finish();
                             }));
    // Checked before the wait: a dropped completion finishes the promise with an empty outcome,
    // which would otherwise be reported as a missing result.
    if (!started) {
        webSession_.reset();
        throw APIError(0, cannotOpen());
    }

    const WebSheetOutcome result = co_await outcome;
    if (result.error)
        std::rethrow_exception(result.error);
    if (!result.callbackURL)
        throw APIError(0, noResult());
    const std::optional<QString> code = signin::callbackCode(*result.callbackURL);
    if (!code)
        throw APIError(0, invalidCallback());

    // The verifier leaves the app here for the first time; the start URL carried only its hash,
    // which ties the code to this attempt.
    const QJsonObject fields{{QStringLiteral("code"), *code},
                             {QStringLiteral("verifier"), *verifier}};
    const QByteArray body = APIClient::json(fields);
    co_return co_await api.request<AuthSession>(APIClient::path(api::Route::googleExchange), "POST",
                                                body);
}

QCoro::Task<AuthSession> SocialSignIn::apple(APIClient api) {
    if (appleContinuation_)
        throw APIError(0, alreadyInProgress());
    const QPointer<SocialSignIn> self(this);
    const QByteArray empty = APIClient::json(QJsonObject());
    const Challenge challenge =
        co_await api.request<Challenge>(APIClient::path(api::Route::appleChallenge), "POST", empty);
    // The object may have been destroyed during the request, so no field may be read before this
    // check.
    if (!self)
        throw CancelledError();
    // Two attempts can pass the first check while their challenges are on the way; the one
    // answered second must not take over the fields of the one whose sheet is already open.
    if (appleContinuation_)
        throw APIError(0, alreadyInProgress());

    // The fields are filled before the sheet opens, because its completion reads them. The
    // challenge travels as `state` and must come back unchanged, while the nonce is handed over
    // only as a hash.
    appleAPI_ = api;
    appleChallenge_ = QString::fromStdString(challenge.challenge);
    const AppleIDRequest request{{AppleIDScope::FullName, AppleIDScope::Email},
                                 *appleChallenge_,
                                 signin::appleNonce(QString::fromStdString(challenge.nonce))};

    QPromise<AuthSession> waiting;
    waiting.start();
    const QFuture<AuthSession> result = waiting.future();
    // The promise and the sheet number must be in place before performAppleRequest(): a completion
    // arriving inside that call would otherwise be taken for an old sheet's and ignored, leaving
    // the caller waiting.
    appleContinuation_.emplace(std::move(waiting));
    const quint64 controller = ++sheetsOpened_;
    appleController_ = controller;
    sheets_.performAppleRequest(
        request, api,
        onceCallback<AppleSheetOutcome>([self, controller](AppleSheetOutcome outcome) {
            if (self)
                self->appleSheetCompleted(controller, std::move(outcome));
        }));
    // Waits on a local future, so this stays valid even if the object is destroyed meanwhile.
    co_return co_await result;
}

// With sheet 5 open, a late report from sheet 3 is dropped; once an attempt has ended the field is
// empty and matches no number. An outcome with neither error nor credential, as onceCallback()
// produces for a lost completion, ends as an invalid identity.
void SocialSignIn::appleSheetCompleted(quint64 controller, AppleSheetOutcome outcome) {
    if (appleController_ != controller)
        return; // the attempt that opened this sheet has already ended
    if (outcome.error)
        didCompleteWithError(outcome.error);
    else if (outcome.credential)
        didCompleteWithAuthorization(*outcome.credential);
    else
        finishApple(std::make_exception_ptr(APIError(0, invalidAppleIdentity())));
}

void SocialSignIn::didCompleteWithError(std::exception_ptr error) {
    finishApple(std::move(error));
}

void SocialSignIn::didCompleteWithAuthorization(const AppleIDCredential& credential) {
    const auto invalid = [this] {
        finishApple(std::make_exception_ptr(APIError(0, invalidAppleIdentity())));
    };
    // The state must equal the stored challenge, which ties the credential to this attempt; on a
    // mismatch or a missing part nothing is sent to the server.
    if (!credential.isAppleID || !appleChallenge_ || !credential.state ||
        *credential.state != *appleChallenge_ || !credential.identityToken)
        return invalid();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString token = utf8(*credential.identityToken);
    // hasError() means something only after the conversion above has run. Malformed bytes are
    // refused here instead of being sent with replacement characters.
    if (utf8.hasError() || !appleAPI_)
        return invalid();

    // Apple names the person only on an account's first sign-in; "name" is sent regardless.
    const QJsonObject fields{{QStringLiteral("challenge"), *appleChallenge_},
                             {QStringLiteral("identityToken"), token},
                             {QStringLiteral("name"), credential.fullName.value_or(QString())}};
    // The promise stays in its slot during the exchange, so another apple() call is still refused
    // until the server has answered.
    exchangeAppleIdentity(*appleAPI_, APIClient::json(fields));
}

// Takes its arguments by value, because the fields they come from may be reset while the request
// is on its way.
QCoro::Task<> SocialSignIn::exchangeAppleIdentity(APIClient api, QByteArray body) {
    // Runs on its own, awaited by nobody: nothing may escape it.
    try {
        const QPointer<SocialSignIn> self(this);
        AppleResult result;
        try {
            result = co_await api.request<AuthSession>(APIClient::path(api::Route::appleNative),
                                                       "POST", body);
        } catch (...) {
            // A failure is kept as a value, so success and error reach the caller through the same
            // finishApple() call.
            result = std::current_exception();
        }
        // If the object is gone, its destructor has already ended the sign-in with CancelledError.
        if (self)
            self->finishApple(std::move(result));
    } catch (...) {
        // Only running out of memory gets here, and there is nobody left to tell.
    }
}

void SocialSignIn::finishApple(AppleResult result) {
    // The slot is emptied before the call completes, so it completes exactly once.
    std::optional<QPromise<AuthSession>> waiting = std::exchange(appleContinuation_, std::nullopt);
    // Reset before the promise completes, so that a new attempt started by whoever it wakes does
    // not lose its own fields.
    appleController_.reset();
    appleAPI_.reset();
    appleChallenge_.reset();
    if (!waiting)
        return;
    if (const AuthSession* session = std::get_if<AuthSession>(&result))
        waiting->addResult(*session);
    else
        waiting->setException(std::get<std::exception_ptr>(result));
    waiting->finish();
}

// The cast gives null for other error types, so an APIError, for example, is never taken for a
// cancel.
bool isSignInCancellation(const std::exception& error) {
    const auto* sheet = dynamic_cast<const SignInSheetError*>(&error);
    return sheet && sheet->isCancellation();
}

} // namespace rondevo
