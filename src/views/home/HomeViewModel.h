#pragma once

#include "meetings/MeetingListModel.h"
#include "screen/ScreenModel.h"

namespace rondevo {

// The home screen: the greeting, the few next meetings and whether the notifications bell
// carries its badge.
class HomeViewModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasCurrentUser READ hasCurrentUser NOTIFY contentChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY contentChanged)
    Q_PROPERTY(QAbstractListModel* upcoming READ upcoming CONSTANT)
    Q_PROPERTY(bool hasUpcoming READ hasUpcoming NOTIFY contentChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY contentChanged)
    Q_PROPERTY(bool hasUnread READ hasUnread NOTIFY contentChanged)

public:
    // The home screen shows only the next few; the meetings tab lists them all.
    static constexpr int upcomingLimit = 5;

    explicit HomeViewModel(QObject* parent = nullptr);

    // Without a current user the greeting addresses a friend; an empty name stays empty.
    bool hasCurrentUser() const { return hasCurrentUser_; }
    QString userName() const { return userName_; }
    // Meetings neither completed nor cancelled, in meeting order, at most upcomingLimit.
    MeetingListModel* upcoming() const { return upcoming_; }
    bool hasUpcoming() const { return upcoming_->count() > 0; }
    // More are coming up than the few shown: the section links to the whole list.
    bool hasMore() const { return hasMore_; }
    bool hasUnread() const { return hasUnread_; }

signals:
    void contentChanged();

protected:
    void rebuild() override;

private:
    MeetingListModel* upcoming_;
    bool hasCurrentUser_ = false;
    QString userName_;
    bool hasUnread_ = false;
    bool hasMore_ = false;
};

} // namespace rondevo
