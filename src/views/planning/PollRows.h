#pragma once

#include <QObject>
#include <QString>

namespace rondevo {

// A place of the meeting's poll, as its row shows it.
struct PollOptionRow {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString address MEMBER address)
    Q_PROPERTY(int votes MEMBER votes)
    Q_PROPERTY(bool voted MEMBER voted)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(bool winner MEMBER winner)
    Q_PROPERTY(QString voters MEMBER voters)

public:
    QString id; // the place's id
    QString name;
    QString address;
    int votes = 0;
    bool voted = false;   // by this user
    bool enabled = false; // a vote may be cast now
    bool winner = false;  // the place the closed poll confirmed
    // Who voted for it, by name in the order they voted, the user as "You" first.
    QString voters;
    bool operator==(const PollOptionRow&) const = default;
};

// A catalogue place that may be added to the poll.
struct PlaceSuggestionRow {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString address MEMBER address)
    Q_PROPERTY(bool chosen MEMBER chosen)

public:
    QString id;
    QString name;
    QString address;
    bool chosen = false; // chosen for adding
    bool operator==(const PlaceSuggestionRow&) const = default;
};

} // namespace rondevo
