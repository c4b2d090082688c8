#pragma once

#include <QObject>
#include <QString>

namespace rondevo {

// A squad of the squads list.
struct SquadRow {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString emoji MEMBER emoji)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(bool hasDescription MEMBER hasDescription)
    Q_PROPERTY(int memberCount MEMBER memberCount)
    Q_PROPERTY(int unread MEMBER unread)
    Q_PROPERTY(QString unreadBadge MEMBER unreadBadge)
    Q_PROPERTY(QString unreadText MEMBER unreadText)

public:
    QString id;
    QString name;
    QString emoji;
    QString description;
    bool hasDescription = false;
    int memberCount = 0;
    int unread = 0;      // messages of others after the user's read marker
    QString unreadBadge; // "3", "99+"; empty with none
    QString unreadText;  // "3 unread messages", for the screen reader; empty with none
    bool operator==(const SquadRow&) const = default;
};

// A member of a squad, by the name the store knows.
struct SquadMemberRow {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)

public:
    QString id;
    QString name;
    bool operator==(const SquadMemberRow&) const = default;
};

// A member the bill may be split between.
struct BillMemberRow {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(bool selected MEMBER selected)

public:
    QString id;
    QString name;
    bool selected = false;
    bool operator==(const BillMemberRow&) const = default;
};

// One member's share of the bill, written in the bill's currency.
struct BillShareRow {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString amount MEMBER amount)

public:
    QString id; // the member's
    QString name;
    QString amount;
    bool operator==(const BillShareRow&) const = default;
};

} // namespace rondevo
