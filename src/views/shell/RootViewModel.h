#pragma once

#include "store/AppState.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace rondevo {

// The root of the window: which of loading, sign-in and tabs is shown, the one error alert,
// the sign-out confirmation, and the app's foreground changes passed on to the store.
class RootViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(rondevo::AppState* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    Q_PROPERTY(bool alertVisible READ alertVisible NOTIFY alertChanged)
    Q_PROPERTY(QString alertMessage READ alertMessage NOTIFY alertChanged)
    Q_PROPERTY(bool confirmationVisible READ confirmationVisible NOTIFY confirmationChanged)

public:
    enum Content { Loading, SignIn, Tabs };
    Q_ENUM(Content)

    explicit RootViewModel(QObject* parent = nullptr);

    AppState* store() const { return store_; }
    void setStore(AppState* store);

    Content content() const;
    bool alertVisible() const { return store_ && store_->hasError(); }
    QString alertMessage() const { return store_ ? store_->error() : QString(); }
    bool confirmationVisible() const { return store_ && store_->confirmLogout(); }

    // When the window is first shown: restores the stored session (once).
    Q_INVOKABLE void start();
    // Every change of the app's activity after the first value.
    Q_INVOKABLE void setActive(bool active);
    // "OK", or the alert closed any other way.
    Q_INVOKABLE void dismissAlert();
    // The confirmation's destructive action.
    Q_INVOKABLE void signOut();
    // The confirmation closed without signing out.
    Q_INVOKABLE void cancelSignOut();

signals:
    void storeChanged();
    void contentChanged();
    void alertChanged();
    void confirmationChanged();

private:
    QPointer<AppState> store_;
    bool started_ = false;
    std::optional<bool> active_;
};

} // namespace rondevo
