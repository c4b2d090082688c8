/*
 * Turns changes in the store into desktop notices. Each time the squads are published, a digest of
 * the whole store is compared with the one kept in seen_, and each difference whose kind is
 * switched on becomes a notice. Unread messages gather per squad in unread_ until the squad is
 * opened, its notice is dismissed or the account changes. A click on a notice comes back from the
 * notifier with the target map built here and leaves as openRequested().
 */
#include "desktop/DesktopNews.h"

#include "rules/Arrival.h"
#include "settings/Preferences.h"
#include "store/AppState.h"

namespace rondevo {

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// The result points into the given snapshot, so it must not be kept once the store replaces its
// data. It is null when the squad is not there.
const Squad* squadOf(const SquadData& squads, const QString& id) {
    for (const Squad& squad : squads.squads)
        if (q(squad.id) == id)
            return &squad;
    return nullptr;
}

const SquadMessage* messageOf(const SquadData& squads, const QString& id) {
    for (const SquadMessage& message : squads.messages)
        if (q(message.id) == id)
            return &message;
    return nullptr;
}

QString titled(const std::string& emoji, const std::string& name) {
    // Without an emoji there is no leading space either.
    return emoji.empty() ? q(name) : q(emoji + " " + name);
}

} // namespace

DesktopNews::DesktopNews(AppState& store, Preferences& preferences, DesktopNotifier& notifier,
                         QObject* parent)
    : QObject(parent)
    , store_(store)
    , preferences_(preferences)
    , notifier_(notifier) {
    // A refresh publishes the app snapshot, then the squads': by the second both are new.
    connect(&store_, &AppState::squadsChanged, this, &DesktopNews::snapshotApplied);
    // A renewed token is the same account: only signing out, or another account, starts over.
    connect(&store_, &AppState::sessionChanged, this, [this] {
        // seen_ remembers whose snapshot was compared last. Before the first snapshot it is empty,
        // so signing in clears nothing.
        if (!store_.session() || (seen_ && seen_->user != store_.userID()))
            forgetAll();
    });
    connect(&notifier_, &DesktopNotifier::dismissed, this, [this](const QString& key) {
        // The prefix is nine characters long, so "messages:s7" leaves the squad id "s7". Dropping
        // its list makes the next notice count from one again instead of including the dismissed
        // messages.
        if (key.startsWith(QStringLiteral("messages:")))
            unread_.remove(key.mid(9));
    });
    connect(&notifier_, &DesktopNotifier::activated, this, [this](const QVariantMap& target) {
        emit openRequested(target.value(QStringLiteral("screen")).toString(),
                           target.value(QStringLiteral("id")).toString());
    });
}

// With seen_ empty, the next snapshot serves only as a new starting point and announces nothing.
void DesktopNews::forgetAll() {
    seen_.reset();
    unread_.clear();
    setSquadOnScreen(QString());
    // What the last account was told stays with it.
    for (const QString& key : notifier_.shownKeys())
        notifier_.close(key);
}

bool DesktopNews::on(const QString& kind) const {
    return preferences_.desktopNotices(kind);
}

void DesktopNews::set(const QString& kind, bool on) {
    // The parameter hides the method of the same name, hence this->. An unchanged switch neither
    // writes the preference nor emits.
    if (this->on(kind) == on)
        return;
    preferences_.setDesktopNotices(kind, on);
    emit switchesChanged();
}

bool DesktopNews::wanted(NewsKind kind) const {
    switch (kind) {
    case NewsKind::Message:
        return messages();
    case NewsKind::Invitation:
        return invitations();
    case NewsKind::PollResult:
        return pollResults();
    case NewsKind::Arrival:
        return arrivals();
    }
    return false;
}

// An empty id means that no conversation is open; it then clears no unread list and closes no
// notice.
void DesktopNews::setSquadOnScreen(const QString& squadId) {
    if (squadOnScreen_ == squadId)
        return;
    squadOnScreen_ = squadId;
    // What the user now reads needs no notice any more.
    if (!squadId.isEmpty()) {
        unread_.remove(squadId);
        notifier_.close(QStringLiteral("messages:") + squadId);
    }
    emit squadOnScreenChanged();
}

void DesktopNews::snapshotApplied() {
    if (!store_.session()) {
        seen_.reset();
        return;
    }
    StoreDigest now =
        StoreDigest::of(store_.data(), store_.squads(), store_.userID(), arrivalMetres);
    // The new digest is stored even when there is nothing to compare it with. The first snapshot
    // of an account therefore becomes the baseline, and what was already there is not reported as
    // new.
    const std::optional<StoreDigest> before = std::exchange(seen_, std::move(now));
    if (!before)
        return;
    // A conversation counts as on screen only while the window can be seen.
    const QString onScreen = store_.foreground() ? squadOnScreen_ : QString();
    const QList<News> news = newsBetween(*before, *seen_, store_.squads(), store_.data(), onScreen);
    // Taken by copy because the items of a message entry are replaced below.
    for (News item : news) {
        // This check comes before the unread list is touched, so messages that arrive while their
        // switch is off are not counted once it is on again.
        if (!wanted(item.kind))
            continue;
        // The notice covers all that is unread in the squad, not just this refresh: if m1 was
        // announced earlier and m2 and m3 arrive now, the list becomes m1, m2, m3 and the summary
        // counts three.
        if (item.kind == NewsKind::Message) {
            QStringList& unread = unread_[item.about];
            unread.append(item.items);
            item.items = unread;
        }
        notifier_.show(noticeFor(item));
    }
}

// Looks everything up in the store's current snapshot, so it has to run before that is replaced.
// What news.items holds depends on the kind: message ids for messages, user ids for arrivals. A
// squad or meeting that cannot be found leaves its name empty, but the notice is still built.
DesktopNotice DesktopNews::noticeFor(const News& news) const {
    DesktopNotice notice;
    notice.actionLabel = tr("Open");
    const SquadData& squads = store_.squads();
    switch (news.kind) {
    case NewsKind::Message: {
        const Squad* squad = squadOf(squads, news.about);
        const QString name = squad ? titled(squad->emoji, squad->name) : QString();
        // The key is the same for every notice of one squad, and setSquadOnScreen() and the
        // dismissed handler rely on this exact prefix.
        notice.key = QStringLiteral("messages:") + news.about;
        notice.category = QStringLiteral("im.received");
        notice.target = {{QStringLiteral("screen"), QStringLiteral("squad")},
                         {QStringLiteral("id"), news.about}};
        notice.summary = news.items.size() == 1
                             ? name
                             : tr("%1 new messages in %2").arg(news.items.size()).arg(name);
        // Only the newest message is quoted. If it is no longer in the snapshot, the body stays
        // empty and the summary stands alone.
        if (const SquadMessage* last =
                news.items.isEmpty() ? nullptr : messageOf(squads, news.items.constLast())) {
            // Sender and content go into a single arg() call below, so a "%2" typed by a user is
            // not taken for a placeholder.
            const QString sender = store_.name(q(last->userId));
            if (last->type == "image")
                notice.body = tr("%1 sent a photo").arg(sender);
            else if (last->type == "bill")
                notice.body = tr("%1 added a bill").arg(sender);
            else
                notice.body = tr("%1: %2").arg(sender, q(last->content));
        }
        break;
    }
    case NewsKind::Invitation:
    case NewsKind::PollResult:
    case NewsKind::Arrival: {
        const std::optional<Meeting> meeting = store_.meeting(news.about);
        const QString title = meeting ? titled(meeting->emoji, meeting->title) : QString();
        notice.target = {{QStringLiteral("screen"), QStringLiteral("meeting")},
                         {QStringLiteral("id"), news.about}};
        if (news.kind == NewsKind::Invitation) {
            notice.key = QStringLiteral("invitation:") + news.about;
            notice.category = QStringLiteral("x-rondevo.invitation");
            notice.summary = tr("Invitation: %1").arg(title);
            if (meeting)
                notice.body = tr("%1 invited you · %2 %3")
                                  .arg(store_.name(q(meeting->createdBy)), q(meeting->date),
                                       q(meeting->time));
        } else if (news.kind == NewsKind::PollResult) {
            notice.key = QStringLiteral("poll:") + news.about;
            notice.category = QStringLiteral("x-rondevo.poll");
            // Replaces the "meeting" screen set above; the id remains that of the meeting.
            notice.target.insert(QStringLiteral("screen"), QStringLiteral("poll"));
            notice.summary = tr("Poll result: %1").arg(title);
            // Stays null when no place is confirmed or when the confirmed id is not among the
            // known locations; the body then leaves out the name.
            const Place* place = nullptr;
            if (meeting && meeting->confirmedLocationId)
                for (const Place& candidate : store_.data().locations)
                    if (candidate.id == *meeting->confirmedLocationId)
                        place = &candidate;
            notice.body = place ? tr("The meeting place is %1.").arg(q(place->name))
                                : tr("The meeting place is chosen.");
        } else {
            notice.key = QStringLiteral("arrivals:") + news.about;
            notice.category = QStringLiteral("presence.online");
            notice.summary = title;
            // Arrivals are not gathered as messages are, so the number covers this one comparison
            // only.
            notice.body = news.items.size() == 1
                              ? tr("%1 has arrived.").arg(store_.name(news.items.constFirst()))
                              : tr("%1 people have arrived.").arg(news.items.size());
        }
        break;
    }
    }
    return notice;
}

} // namespace rondevo
