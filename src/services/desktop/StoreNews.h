#pragma once

#include "records/Snapshot.h"
#include "records/Squad.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace rondevo {

// What of a snapshot could be news once it changes: the messages, the invitations waiting for
// the user's answer, the meetings whose poll has its result, and who has arrived where.
struct StoreDigest {
    QSet<QString> squads;
    QSet<QString> messages;
    QSet<QString> invitations; // meeting ids
    QSet<QString> decided;     // meeting ids with a poll and a confirmed place
    QSet<QString> arrivals;    // meeting id + '/' + user id
    QString user;

    // A member has arrived once their shared position is within `arrivedMetres` of the
    // meeting's confirmed place.
    static StoreDigest of(const AppData& app, const SquadData& squads, const QString& user,
                          double arrivedMetres);
};

enum class NewsKind { Message, Invitation, PollResult, Arrival };

// One notice's worth: the squad (messages) or meeting (the rest) it is about, and what is new
// there, oldest first: message ids, or the ids of those who arrived.
struct News {
    NewsKind kind;
    QString about;
    QStringList items;
    friend bool operator==(const News&, const News&) = default;
};

// What a refresh brought that the user would want to hear of: nothing the user did themselves,
// nothing in the squad whose conversation is on screen, and nothing from a squad the user has
// only just joined (its history is not news). A burst in one place is one piece of news.
QList<News> newsBetween(const StoreDigest& before, const StoreDigest& after,
                        const SquadData& squads, const AppData& app, const QString& squadOnScreen);

} // namespace rondevo
