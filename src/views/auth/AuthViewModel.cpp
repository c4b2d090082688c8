/*
 * Drives the sign-in form: it keeps the fields, checks them, sends the request that fits the
 * current mode and picks the mode that follows. The buttons start runSubmit(), runResend() or
 * runSocialLogin(), which each hand a body coroutine to write(); failures that reach showFailure()
 * are turned into field marks, a mode change and the store's error. The screen may be destroyed
 * during an await, so the bodies check a guarded pointer before they touch members afterwards.
 */
#include "auth/AuthViewModel.h"

#include "api/TranslatedAPIError.h"
#include "auth/EmailValidation.h"
#include "components/Keyboard.h"
#include "social/SocialSignIn.h"
#include "store/DetachedTask.h"

#include <QJsonObject>

namespace rondevo {

namespace {

// Both texts are compared whole with the key of a server failure, so rewording either one here
// stops applyFailure() from recognising that failure.
const QString passwordRule = QStringLiteral("Password must contain 8 to 72 bytes");
const QString mailFailedAfterSignup = QStringLiteral(
    "Account created, but verification email could not be sent. Please resend the code.");

// Whether the failure is the server's message with this English text, in whichever language
// the server worded it.
bool isAPIError(const std::exception& error, int status, const QString& message) {
    const auto* api = dynamic_cast<const APIError*>(&error);
    return api && api->status() == status && TranslatedAPIError::keyOf(*api) == message;
}

} // namespace

AuthViewModel::AuthViewModel(QObject* parent)
    : ScreenModel(parent) {}

// Defined here, where SocialSignIn is a complete type, as the unique_ptr member needs that to
// delete it.
AuthViewModel::~AuthViewModel() = default;

void AuthViewModel::setSheets(SignInSheets* sheets) {
    if (sheets == sheets_)
        return;
    // SocialSignIn is built on a reference to these sheets, so they must not be swapped once it
    // exists.
    Q_ASSERT_X(!socialSignIn_, "AuthViewModel", "the sheets are set once, before signing in");
    sheets_ = sheets;
    emit sheetsChanged();
}

void AuthViewModel::setMode(Mode mode) {
    if (mode == mode_)
        return;
    mode_ = mode;
    emit modeChanged();
}

void AuthViewModel::setEmail(const QString& email) {
    if (email == email_)
        return;
    email_ = email;
    emit emailChanged();
    // A refused sign-in marks the password although the address may be the wrong half, so editing
    // either one removes the mark.
    setPasswordInvalid(false);
    // Emitted even when the mark did not change, because emailInvalid also depends on the text
    // itself.
    emit validityChanged();
}

void AuthViewModel::setPassword(const QString& password) {
    if (password == password_)
        return;
    password_ = password;
    emit passwordChanged();
    setPasswordInvalid(false);
}

void AuthViewModel::setName(const QString& name) {
    if (name == name_)
        return;
    name_ = name;
    emit nameChanged();
}

void AuthViewModel::setCode(const QString& code) {
    if (code == code_)
        return;
    code_ = code;
    emit codeChanged();
}

void AuthViewModel::setFocusedField(Field field) {
    if (field == focusedField_)
        return;
    const Field left = focusedField_;
    focusedField_ = field;
    emit focusChanged();
    if (left == EmailField)
        setEmailChecked(true);
    // Only a newly chosen password is checked for length; in Login the server alone judges it.
    if (left == PasswordField && (mode_ == Signup || mode_ == Reset))
        setPasswordInvalid(!validNewPassword());
}

// An address still being typed for the first time is not reported as invalid, only one that was
// checked on leaving the box or on sending.
bool AuthViewModel::emailInvalid() const {
    return emailChecked_ && !validEmail();
}

bool AuthViewModel::validEmail() const {
    return rondevo::validEmail(email_);
}

bool AuthViewModel::validNewPassword() const {
    return rondevo::validNewPassword(password_);
}

// Clears the notice too, so a caller that wants one shown in the new mode must set it after this
// call.
void AuthViewModel::change(Mode mode) {
    setMode(mode);
    setNotice(std::nullopt);
    setCode(QString());
    setPassword(QString());
    setEmailChecked(false);
    setPasswordInvalid(false);
}

bool AuthViewModel::validateEmail() {
    setEmailChecked(true);
    const bool valid = validEmail();
    // Without a store the result is the same, but no alert is shown.
    if (!valid && store())
        store()->setError(tr("Please enter a valid email address."));
    return valid;
}

void AuthViewModel::submit() {
    runDetached(store(), runSubmit());
}

void AuthViewModel::resend() {
    runDetached(store(), runResend());
}

QCoro::Task<> AuthViewModel::runSubmit() {
    Q_ASSERT_X(store(), "AuthViewModel", "the sign-in screen needs the store");
    Operation operation = [this] { return submitBody(); };
    co_await write(std::move(operation), Failure::OnScreen);
}

QCoro::Task<> AuthViewModel::submitBody() {
    const QPointer<AuthViewModel> alive(this);
    setNotice(std::nullopt);
    // Leaving the focused field runs its own checks, as if the user had moved away.
    setFocusedField(NoField);
    co_await Keyboard::dismiss();
    if (!alive)
        co_return;

    // Both checks run before either one returns, so a bad address and a short new password mark
    // both fields, while the alert names only the address.
    const bool ok = validateEmail();
    setPasswordInvalid((mode_ == Signup || mode_ == Reset) && !validNewPassword());
    if (!ok)
        co_return;
    if (passwordInvalid_) {
        store()->setError(tr("Password must contain 8 to 72 bytes"));
        co_return;
    }

    // Spaces around the address are dropped for the request, but the field keeps what was typed.
    const QString email = email_.trimmed();
    const QPointer<AppState> store = this->store();
    // A signed-in store replaces this screen; a reply that arrives after it closed has nowhere
    // to go.
    switch (mode_) {
    case Login:
        co_await store->login(email, password_);
        break;
    case Signup: {
        const QJsonObject body{{"fullName", name_}, {"email", email}, {"password", password_}};
        co_await store->authAction(APIClient::path(api::Route::signUp), body);
        // Reached only when the request succeeded; a failure leaves by exception and
        // applyFailure() decides the mode.
        if (alive)
            change(Verify);
        break;
    }
    case Verify:
        co_await store->verify(email, code_);
        break;
    case Forgot: {
        const QJsonObject body{{"email", email}};
        co_await store->authAction(APIClient::path(api::Route::forgotPassword), body);
        if (alive)
            change(Reset);
        break;
    }
    case Reset: {
        // The code field serves two modes: here it is sent as the reset token, in Verify as the
        // verification code.
        const QJsonObject body{{"email", email}, {"token", code_}, {"password", password_}};
        co_await store->authAction(APIClient::path(api::Route::resetPassword), body);
        if (alive) {
            change(Login);
            // The notice keeps its English key; the screen shows it in the interface language.
            setNotice(QString::fromUtf8(QT_TRANSLATE_NOOP(
                "rondevo::AuthViewModel", "Password updated. Sign in with your new password.")));
        }
        break;
    }
    }
}

void AuthViewModel::showFailure(const std::exception& error) {
    applyFailure(error);
}

void AuthViewModel::applyFailure(const std::exception& error) {
    if (!store() || isCancellation(error))
        return;
    // The server can refuse a password that passed the check on the device, so its answer sets the
    // same mark.
    if ((mode_ == Signup || mode_ == Reset) && isAPIError(error, 400, passwordRule))
        setPasswordInvalid(true);
    if (mode_ == Login && isAPIError(error, 401, QStringLiteral("Invalid email or password")))
        setPasswordInvalid(true);
    QString shown = messageOf(error);
    // The account exists despite this failure, so the form moves on to Verify, where the code can
    // be sent again. Tested after the password rules, because change() alters the mode and clears
    // the mark.
    if (mode_ == Signup && isAPIError(error, 503, mailFailedAfterSignup)) {
        change(Verify);
        shown = tr("Account created, but verification email could not be sent. Please resend "
                   "the code.");
    }
    store()->setError(shown);
    // The flag is reset once used, so that a later, unrelated failure does not move the form to
    // Verify again.
    if (store()->needsVerification()) {
        setMode(Verify);
        store()->setNeedsVerification(false);
    }
}

QCoro::Task<> AuthViewModel::runResend() {
    Q_ASSERT_X(store(), "AuthViewModel", "the sign-in screen needs the store");
    Operation operation = [this] { return resendBody(); };
    co_await write(std::move(operation));
}

QCoro::Task<> AuthViewModel::resendBody() {
    if (!validateEmail())
        co_return;
    const QPointer<AuthViewModel> alive(this);
    // Sent as typed: unlike submitting, resending does not trim the address.
    const QJsonObject body{{"email", email_}};
    co_await store()->authAction(APIClient::path(api::Route::resendCode), body);
    if (alive)
        setNotice(QString::fromUtf8(
            QT_TRANSLATE_NOOP("rondevo::AuthViewModel", "A new code has been sent.")));
}

void AuthViewModel::socialLogin(bool apple) {
    runDetached(store(), runSocialLogin(apple));
}

// Only asks the sheets to cancel. The waiting flag stays set until the sign-in in socialBody()
// ends and clears it.
void AuthViewModel::cancelBrowser() {
    if (sheets_)
        QMetaObject::invokeMethod(sheets_, "cancel");
}

QCoro::Task<> AuthViewModel::runSocialLogin(bool apple) {
    Q_ASSERT_X(store() && sheets_, "AuthViewModel", "social sign-in needs the store and sheets");
    Operation operation = [this, apple] { return socialBody(apple); };
    co_await write(std::move(operation));
}

QCoro::Task<> AuthViewModel::socialBody(bool apple) {
    const QPointer<AuthViewModel> alive(this);
    const QPointer<AppState> store = this->store();
    store->clearError();
    // Made on the first attempt and kept for later ones.
    if (!socialSignIn_)
        socialSignIn_ = std::make_unique<SocialSignIn>(*sheets_);
    setWaitingForBrowser(true);
    try {
        const APIClient api = store->api();
        std::optional<AuthSession> session;
        if (apple)
            session = co_await socialSignIn_->apple(api);
        else
            session = co_await socialSignIn_->google(api);
        // The flag covers only the browser's part, so it drops before the store establishes the
        // session.
        if (alive)
            setWaitingForBrowser(false);
        // If the store is gone by now, the session just received is dropped.
        if (store)
            co_await store->establish(std::move(*session));
    } catch (const std::exception& error) {
        // Cleared on failure as well, or the screen would go on waiting for a browser that has
        // finished.
        if (alive)
            setWaitingForBrowser(false);
        // The person closing either sheet is not a failure worth an alert.
        if (!isSignInCancellation(error))
            throw;
    }
}

void AuthViewModel::setWaitingForBrowser(bool waiting) {
    if (waiting == waitingForBrowser_)
        return;
    waitingForBrowser_ = waiting;
    emit waitingForBrowserChanged();
}

// No notice and an empty one count as different here, though notice() returns an empty string for
// both.
void AuthViewModel::setNotice(std::optional<QString> notice) {
    if (notice == notice_)
        return;
    notice_ = std::move(notice);
    emit noticeChanged();
}

void AuthViewModel::setEmailChecked(bool checked) {
    if (checked == emailChecked_)
        return;
    emailChecked_ = checked;
    emit validityChanged();
}

// Shares its signal with the address check, so bindings to emailInvalid and passwordInvalid are
// both read again when either changes.
void AuthViewModel::setPasswordInvalid(bool invalid) {
    if (invalid == passwordInvalid_)
        return;
    passwordInvalid_ = invalid;
    emit validityChanged();
}

} // namespace rondevo
