#pragma once

#include "screen/ScreenModel.h"
#include "social/SignInSheets.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace rondevo {

class SocialSignIn;

// The sign-in screen's form: five modes (sign in, create an account, verify the address, ask
// for a reset code, set a new password), what each shows, the on-device checks, and the rules
// that turn the store's answers into the next mode. Every failure goes to the store's error
// alert; success lines stay on the screen as the notice.
class AuthViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(rondevo::SignInSheets* sheets READ sheets WRITE setSheets NOTIFY sheetsChanged)
    Q_PROPERTY(bool waitingForBrowser READ waitingForBrowser NOTIFY waitingForBrowserChanged)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(Field focusedField READ focusedField WRITE setFocusedField NOTIFY focusChanged)
    Q_PROPERTY(bool emailInvalid READ emailInvalid NOTIFY validityChanged)
    Q_PROPERTY(bool passwordInvalid READ passwordInvalid NOTIFY validityChanged)

public:
    enum Mode { Login, Signup, Verify, Forgot, Reset };
    Q_ENUM(Mode)
    enum Field { NoField, NameField, EmailField, PasswordField, CodeField };
    Q_ENUM(Field)

    explicit AuthViewModel(QObject* parent = nullptr);
    ~AuthViewModel() override;

    SignInSheets* sheets() const { return sheets_; }
    // The sheets social sign-in runs in; the screen's one SocialSignIn is made on first use.
    void setSheets(SignInSheets* sheets);

    Mode mode() const { return mode_; }
    // Sets only the mode, keeping every field: how a refused sign-in moves to verification.
    void setMode(Mode mode);
    QString email() const { return email_; }
    void setEmail(const QString& email);
    QString password() const { return password_; }
    void setPassword(const QString& password);
    QString name() const { return name_; }
    void setName(const QString& name);
    QString code() const { return code_; }
    void setCode(const QString& code);
    // The success line, as its English key; the screen shows it translated.
    QString notice() const { return notice_.value_or(QString()); }
    bool hasNotice() const { return notice_.has_value(); }
    Field focusedField() const { return focusedField_; }
    // Moving focus away from the e-mail box marks it checked; away from the password box while
    // choosing a new password checks the password's length.
    void setFocusedField(Field field);

    bool emailChecked() const { return emailChecked_; }
    bool emailInvalid() const;
    bool passwordInvalid() const { return passwordInvalid_; }
    bool validEmail() const;
    bool validNewPassword() const;

    // Switches mode and starts the form afresh, keeping the e-mail address and the name.
    Q_INVOKABLE void change(rondevo::AuthViewModel::Mode mode);
    Q_INVOKABLE bool validateEmail();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void resend();
    Q_INVOKABLE void socialLogin(bool apple);
    // While a Google or Apple sign-in waits for the browser to come back.
    bool waitingForBrowser() const { return waitingForBrowser_; }
    // Gives up waiting for the browser; the sign-in ends quietly, as cancelled.
    Q_INVOKABLE void cancelBrowser();

    // The operations behind the buttons, for callers that wait for the outcome.
    QCoro::Task<> runSubmit();
    QCoro::Task<> runResend();
    QCoro::Task<> runSocialLogin(bool apple);

signals:
    void sheetsChanged();
    void waitingForBrowserChanged();
    void modeChanged();
    void emailChanged();
    void passwordChanged();
    void nameChanged();
    void codeChanged();
    void noticeChanged();
    void focusChanged();
    void validityChanged();

protected:
    // Signing in shows nothing of the store's snapshots.
    void watch(AppState&) override {}
    void showFailure(const std::exception& error) override;

private:
    QCoro::Task<> submitBody();
    QCoro::Task<> resendBody();
    QCoro::Task<> socialBody(bool apple);
    void setNotice(std::optional<QString> notice);
    void setEmailChecked(bool checked);
    void setPasswordInvalid(bool invalid);
    void applyFailure(const std::exception& error);

    void setWaitingForBrowser(bool waiting);

    QPointer<SignInSheets> sheets_;
    std::unique_ptr<SocialSignIn> socialSignIn_;
    bool waitingForBrowser_ = false;

    Mode mode_ = Login;
    QString email_;
    QString password_;
    QString name_;
    QString code_;
    std::optional<QString> notice_;
    bool emailChecked_ = false;
    bool passwordInvalid_ = false;
    Field focusedField_ = NoField;
};

} // namespace rondevo
