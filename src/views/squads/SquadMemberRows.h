#pragma once

#include <QObject>
#include <QString>

namespace rondevo {

// A member on the squad's members screen, with what the user may do about them.
struct SquadRosterRow {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(bool isCreator MEMBER isCreator)
    Q_PROPERTY(bool isMe MEMBER isMe)
    Q_PROPERTY(bool canRemove MEMBER canRemove)

public:
    QString id;
    QString name;
    bool isCreator = false;
    bool isMe = false;
    bool canRemove = false;
    bool operator==(const SquadRosterRow&) const = default;
};

// A friend who could be put in the squad.
struct SquadCandidateRow {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)

public:
    QString id;
    QString name;
    bool operator==(const SquadCandidateRow&) const = default;
};

} // namespace rondevo
