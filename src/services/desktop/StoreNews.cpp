/*
 * Reduces a snapshot to sets of ids and compares two such digests to find what is new.
 * StoreDigest::of() records the state and judges little; newsBetween() takes the difference and
 * leaves out the user's own doings. It walks the records in `squads` and `app` and looks their ids
 * up in `after`, so these should be the data `after` was made from. Messages come first in the
 * result, then the news of each meeting in the order of app.meetings.
 */
#include "desktop/StoreNews.h"

#include "geo/GeoPoint.h"
#include "rules/MeetingRules.h"

#include <algorithm>

namespace rondevo {

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Points into app.locations, so the result holds only while that list is unchanged; null when no
// place has the id.
const Place* placeOf(const AppData& app, const std::string& id) {
    const auto found = std::find_if(app.locations.begin(), app.locations.end(),
                                    [&](const Place& place) { return place.id == id; });
    return found == app.locations.end() ? nullptr : &*found;
}

// Used both to fill the digest and to look it up, so the two must agree: meeting "m1" and user
// "u2" give "m1/u2". Being at one meeting thus says nothing about another.
QString arrivalKey(const Meeting& meeting, const MeetingMember& member) {
    return q(meeting.id) + QLatin1Char('/') + q(member.userId);
}

} // namespace

StoreDigest StoreDigest::of(const AppData& app, const SquadData& squads, const QString& user,
                            double arrivedMetres) {
    StoreDigest digest;
    digest.user = user;
    for (const Squad& squad : squads.squads)
        digest.squads.insert(q(squad.id));
    for (const SquadMessage& message : squads.messages)
        digest.messages.insert(q(message.id));
    const std::string me = user.toStdString();
    for (const Meeting& meeting : app.meetings) {
        if (awaitsAnswer(meeting, me))
            digest.invitations.insert(q(meeting.id));
        // An empty id counts as no confirmed place, just like a missing one.
        const bool confirmed = meeting.confirmedLocationId && !meeting.confirmedLocationId->empty();
        if (meeting.poll && confirmed)
            digest.decided.insert(q(meeting.id));
        const Place* place = confirmed ? placeOf(app, *meeting.confirmedLocationId) : nullptr;
        // Comes after the invitation and the poll result are recorded: a place missing from
        // app.locations costs the meeting only its arrivals.
        if (!place)
            continue;
        const GeoPoint destination{place->lat, place->lng};
        // Members who share no position are passed over. The limit is inclusive, and the user's
        // own arrival is recorded too; newsBetween() leaves it out.
        for (const MeetingMember& member : meeting.participants())
            if (member.locationShare &&
                destination.distance({member.locationShare->lat, member.locationShare->lng}) <=
                    arrivedMetres)
                digest.arrivals.insert(arrivalKey(meeting, member));
    }
    return digest;
}

QList<News> newsBetween(const StoreDigest& before, const StoreDigest& after,
                        const SquadData& squads, const AppData& app, const QString& squadOnScreen) {
    QList<News> news;
    const std::string me = after.user.toStdString();
    // Another account's snapshot says nothing new to this one.
    if (before.user != after.user)
        return news;

    // Holds positions, not pointers, as appending to `news` may move its entries. Messages from
    // squads A, B, A give A position 0 and B position 1, and the third joins news[0].
    QHash<QString, qsizetype> messagesAt; // squad → its entry in `news`
    for (const SquadMessage& message : squads.messages) {
        const QString squad = q(message.squadId);
        // One deleted before it was ever seen has nothing left to tell.
        if (before.messages.contains(q(message.id)) || message.userId == me ||
            message.isDeleted() || squad == squadOnScreen || !before.squads.contains(squad))
            continue;
        auto entry = messagesAt.constFind(squad);
        if (entry == messagesAt.constEnd()) {
            entry = messagesAt.insert(squad, news.size());
            news.append({NewsKind::Message, squad, {}});
        }
        news[*entry].items.append(q(message.id));
    }

    for (const Meeting& meeting : app.meetings) {
        const QString id = q(meeting.id);
        if (after.invitations.contains(id) && !before.invitations.contains(id))
            news.append({NewsKind::Invitation, id, {}});
        // The organiser confirms the place: for them the result is their own doing.
        if (after.decided.contains(id) && !before.decided.contains(id) && !isOrganiser(meeting, me))
            news.append({NewsKind::PollResult, id, {}});
        // Gathers everyone new at this meeting, so two members arriving between the snapshots make
        // one entry with two items; it is appended only if someone came.
        News arrived{NewsKind::Arrival, id, {}};
        for (const MeetingMember& member : meeting.participants()) {
            const QString key = arrivalKey(meeting, member);
            if (member.userId != me && after.arrivals.contains(key) &&
                !before.arrivals.contains(key))
                arrived.items.append(q(member.userId));
        }
        if (!arrived.items.isEmpty())
            news.append(arrived);
    }
    return news;
}

} // namespace rondevo
