#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

namespace rondevo {

// One message of a squad's conversation, as its row shows it.
struct SquadMessageRow {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString author MEMBER author)
    Q_PROPERTY(bool mine MEMBER mine)
    Q_PROPERTY(QString time MEMBER time)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString content MEMBER content)
    Q_PROPERTY(bool busy MEMBER busy)
    Q_PROPERTY(QVariantList reactions MEMBER reactions)
    Q_PROPERTY(QString billTitle MEMBER billTitle)
    Q_PROPERTY(QString billTotal MEMBER billTotal)
    Q_PROPERTY(QString billPaidBy MEMBER billPaidBy)
    Q_PROPERTY(QVariantList splits MEMBER splits)
    Q_PROPERTY(bool canMarkPaid MEMBER canMarkPaid)
    Q_PROPERTY(bool canSettle MEMBER canSettle)
    Q_PROPERTY(QString settleAmount MEMBER settleAmount)

public:
    QString id;
    QString author;
    bool mine = false;
    QString time; // empty when the timestamp is unreadable
    QString kind; // "bill", "image", "settlement" or "text"
    QString content;
    bool busy = false; // a reaction or payment of this row is running
    // Each {emoji, label ("👍 2"), count, mine}.
    QVariantList reactions;
    // A bill's: its title, total and payer, and each share {userId, name, amount, paid}.
    QString billTitle;
    QString billTotal;
    QString billPaidBy;
    QVariantList splits;
    bool canMarkPaid = false; // this user's share is still open
    bool canSettle = false;   // a payment code can be shown for it
    QString settleAmount;
    bool operator==(const SquadMessageRow&) const = default;
};

} // namespace rondevo
