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
    Q_PROPERTY(QString day MEMBER day)
    Q_PROPERTY(bool startsDay MEMBER startsDay)
    Q_PROPERTY(bool edited MEMBER edited)
    Q_PROPERTY(bool deleted MEMBER deleted)
    Q_PROPERTY(bool canChange MEMBER canChange)
    Q_PROPERTY(QString replyId MEMBER replyId)
    Q_PROPERTY(QString replyAuthor MEMBER replyAuthor)
    Q_PROPERTY(QString replyExcerpt MEMBER replyExcerpt)

public:
    QString id;
    QString author;
    bool mine = false;
    QString time; // empty when the timestamp is unreadable
    QString kind; // "bill", "image", "settlement", "text" or "deleted"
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
    // The Vietnam day it was sent on as the interface language writes it ("Today",
    // "Yesterday", "Monday, January 4, 2027"); empty when the timestamp is unreadable.
    QString day;
    bool startsDay = false; // the first message of its day: a separator goes above it
    bool edited = false;
    bool deleted = false;   // kept in its place, its content gone
    bool canChange = false; // the user's own text, still within the window to edit or delete
    // What a reply answers: the original's id, author and the start of its text (or what
    // stands for it: a photo, a deleted message). Empty for a message that answers nothing.
    QString replyId;
    QString replyAuthor;
    QString replyExcerpt;
    bool operator==(const SquadMessageRow&) const = default;
};

} // namespace rondevo
