#pragma once

#include <QObject>
#include <QString>

namespace rondevo {

// A member of a meeting and their answer.
struct MeetingMemberRow {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString statusTitle MEMBER statusTitle)

public:
    QString id; // the member's
    QString name;
    QString status; // as the server names it
    QString statusTitle;
    bool operator==(const MeetingMemberRow&) const = default;
};

} // namespace rondevo
