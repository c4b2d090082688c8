#pragma once

#include "screen/ScreenModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace rondevo {

// The root of the window: which of loading, sign-in and tabs is shown, the one error alert,
// the sign-out confirmation, and the app's foreground changes passed on to the store.
class RootViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    Q_PROPERTY(bool alertVisible READ alertVisible NOTIFY alertChanged)
    Q_PROPERTY(QString alertMessage READ alertMessage NOTIFY alertChanged)
    Q_PROPERTY(bool confirmationVisible READ confirmationVisible NOTIFY confirmationChanged)

public:
    enum Content { Loading, SignIn, Tabs };
    Q_ENUM(Content)

    explicit RootViewModel(QObject* parent = nullptr);

    Content content() const;
    bool alertVisible() const { return store() && store()->hasError(); }
    QString alertMessage() const { return store() ? store()->error() : QString(); }
    bool confirmationVisible() const { return store() && store()->confirmLogout(); }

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
    void contentChanged();
    void alertChanged();
    void confirmationChanged();

protected:
    void watch(AppState& store) override;
    void rebuild() override;

private:
    bool started_ = false;
    std::optional<bool> active_;
};

} // namespace rondevo
