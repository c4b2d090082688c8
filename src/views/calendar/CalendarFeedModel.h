#pragma once

#include "screen/ScreenModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>

namespace rondevo {

// The profile's "Calendar feed" row: the address calendar applications subscribe to for the
// user's accepted meets, made on request, copied to the clipboard, and revoked (the old address
// then answers nothing; a new one can be made).
class CalendarFeedModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)

public:
    explicit CalendarFeedModel(QObject* parent = nullptr);

    // Empty while the user has no feed (or it is not known yet).
    QString url() const { return url_; }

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
    void urlChanged();
    // The address is on the clipboard.
    void copied();

protected:
    // A feed belongs to the account of the store it was loaded from.
    void watch(AppState&) override {}
    void rebuild() override { setUrl({}); }

private:
    QCoro::Task<> runQuietLoad();
    void setUrl(const QString& url);

    QString url_;
};

} // namespace rondevo
