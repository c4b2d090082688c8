#pragma once

#include "store/AppState.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>

namespace rondevo {

// The profile's "Calendar feed" row: the address calendar applications subscribe to for the
// user's accepted meets, made on request, copied to the clipboard, and revoked (the old address
// then answers nothing; a new one can be made).
class CalendarFeedModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(rondevo::AppState* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit CalendarFeedModel(QObject* parent = nullptr);

    AppState* store() const { return store_; }
    void setStore(AppState* store);
    // Empty while the user has no feed (or it is not known yet).
    QString url() const { return url_; }
    bool busy() const { return busy_; }

    // Asks the server for the existing address; a failure leaves the row without one, unshown.
    Q_INVOKABLE void load();
    // Makes the address when there is none, then puts it on the clipboard.
    Q_INVOKABLE void copy();
    Q_INVOKABLE void revoke();

    // The operations behind the buttons, for callers that wait. Failures are thrown.
    QCoro::Task<> runLoad(bool create);
    QCoro::Task<> runCopy();
    QCoro::Task<> runRevoke();

signals:
    void storeChanged();
    void urlChanged();
    void busyChanged();
    // The address is on the clipboard.
    void copied();

private:
    QCoro::Task<> runQuietLoad();
    void start(const std::function<QCoro::Task<>()>& operation);
    void setUrl(const QString& url);
    void setBusy(bool busy);

    QPointer<AppState> store_;
    QString url_;
    bool busy_ = false;
};

} // namespace rondevo
