#pragma once

#include "notifications/NotificationListModel.h"
#include "screen/ScreenModel.h"

#include <QTimer>

#include <functional>

namespace rondevo {

// The notifications list: every notification in the snapshot's order, marking one read (from
// its swipe action, or when the page it leads to comes on screen) and all of them read. The
// server decides; the rows change when the refreshed snapshot arrives.
class NotificationsViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel* notifications READ notifications CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY contentChanged)

public:
    explicit NotificationsViewModel(QObject* parent = nullptr);

    NotificationListModel* notifications() const { return notifications_; }
    bool isEmpty() const { return notifications_->count() == 0; }

    // Where "now" comes from for the age of each notification; the system clock by default.
    void setClock(std::function<Instant()> now);

    // The swipe and context action "Read".
    Q_INVOKABLE void read(const QString& id);
    // "Read all": always offered; two taps send two requests.
    Q_INVOKABLE void readAll();
    // The notification's page came on screen: marks it read unless it already is.
    Q_INVOKABLE void opened(const QString& id);

    // The operations behind them, for callers that wait; failures go to the store's error.
    QCoro::Task<> runRead(QString id);
    QCoro::Task<> runReadAll();
    QCoro::Task<> runOpened(QString id);

signals:
    void contentChanged();

protected:
    void rebuild() override;

private:
    QCoro::Task<> runMutation(QString path);

    NotificationListModel* notifications_;
    std::function<Instant()> now_ = currentInstant;
    // Ages are phrases like "5 minutes ago"; they are brought up to date while the list shows.
    QTimer ageTimer_;
};

} // namespace rondevo
