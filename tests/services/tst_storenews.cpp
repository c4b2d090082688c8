// What counts as news between two snapshots of the store.

#include "desktop/StoreNews.h"

#include <QtTest>

using namespace rondevo;

// Lets the expected news travel through QVariant as a test data column.
Q_DECLARE_METATYPE(QList<News>)

namespace {

// Arrival radius given to both digests; the cases place people at 120, 150 and 250 m, on either
// side of it.
constexpr double arrivedMetres = 200;

// Linh (u1, the user) and Minh (u2) in squad s1 with one message; meeting m1, organised by
// Minh, has a poll and place p1 not yet chosen; Minh shares a position 3 km from p1.
struct Snapshots {
    AppData app;
    SquadData squads;
    QString user = "u1";
    // Squad whose conversation is open, passed to newsBetween(); unset except in the "conversation
    // on screen" case.
    QString onScreen;

    Snapshots() {
        squads.squads = {Squad{.id = "s1", .name = "Crew", .members = {"u1", "u2"}}};
        squads.messages = {message("old", "s1", "u2")};
        app.locations = {Place{.id = "p1", .name = "Cộng", .lat = 10.77, .lng = 106.70}};
        Meeting meeting{.id = "m1", .title = "Meet", .createdBy = "u2"};
        // Minh starts 0.03 degrees north of p1, about 3,340 m, well outside the arrival radius.
        // Linh shares no position until moveTo() gives her one.
        meeting.members = std::vector<MeetingMember>{
            {"u1", MemberStatus::Accepted, std::nullopt},
            {"u2", MemberStatus::Accepted, LocationShare{10.80, 106.70, std::nullopt, ""}}};
        meeting.poll = Poll{.id = "poll1", .meetingId = "m1", .createdBy = "u2"};
        app.meetings = {meeting};
    }
    static SquadMessage message(const char* id, const char* squad, const char* from) {
        return SquadMessage{.id = id, .squadId = squad, .userId = from, .type = "text"};
    }
    // Stays m1 after invite(), which appends at the back. Don't hold the reference across
    // invite(), since growing the list may move its elements.
    Meeting& m1() { return app.meetings.front(); }
    MeetingMember& member(const char* id) {
        for (MeetingMember& member : *m1().members)
            if (member.userId == id)
                return member;
        // A mistyped id ends the test here instead of leaving the snapshot silently unchanged.
        throw std::logic_error("no such member");
    }
    // Adds a meeting with u1 as its sole member; the organiser decides whether it counts as an
    // invitation or as the user's own.
    void invite(const char* id, const char* organiser, MemberStatus status) {
        Meeting meeting{.id = id, .title = "Cà phê", .createdBy = organiser};
        meeting.members = std::vector<MeetingMember>{{"u1", status, std::nullopt}};
        app.meetings.push_back(meeting);
    }
    // Latitude degrees north of p1 for this many metres, near enough at this scale.
    void moveTo(const char* id, double metresNorth) {
        // Longitude stays that of p1, so the distance is purely north-south: 150 m adds about
        // 0.00135 degrees.
        member(id).locationShare = LocationShare{10.77 + metresNorth / 111'320, 106.70, {}, ""};
    }
};

} // namespace

class TestStoreNews : public QObject {
    Q_OBJECT

    // Each case changes the snapshot in one way, sometimes the one before too.
    static void change(const QString& what, Snapshots& before, Snapshots& after) {
        // The branches match the row names of news_data() word for word. Both snapshots start out
        // identical, so whatever is changed in just one of them is the difference under test.
        if (what == "another's message") {
            after.squads.messages.push_back(Snapshots::message("n1", "s1", "u2"));
        } else if (what == "message deleted before it was seen") {
            after.squads.messages.push_back(Snapshots::message("n1", "s1", "u2"));
            after.squads.messages.back().deletedAt = "2025-03-01T05:00:00Z";
        } else if (what == "own message") {
            after.squads.messages.push_back(Snapshots::message("n1", "s1", "u1"));
        } else if (what == "conversation on screen") {
            after.onScreen = "s1";
            after.squads.messages.push_back(Snapshots::message("n1", "s1", "u2"));
        } else if (what == "bursts in two squads") {
            // s2 must be known in both snapshots; added to the later one alone, its message would
            // be history of a squad just joined and give no news.
            for (Snapshots* snapshot : {&before, &after})
                snapshot->squads.squads.push_back(Squad{.id = "s2", .name = "Team"});
            // Three messages in one squad are expected as a single News listing a, b and c in this
            // order.
            for (const char* id : {"a", "b", "c"})
                after.squads.messages.push_back(Snapshots::message(id, "s1", "u2"));
            after.squads.messages.push_back(Snapshots::message("d", "s2", "u2"));
        } else if (what == "history of a squad just joined") {
            after.squads.squads.push_back(Squad{.id = "s2", .name = "Team"});
            after.squads.messages.push_back(Snapshots::message("n1", "s2", "u2"));
        } else if (what == "invitation") {
            after.invite("m2", "u2", MemberStatus::Pending);
        } else if (what == "invitation still waiting") {
            before.invite("m2", "u2", MemberStatus::Pending);
            after.invite("m2", "u2", MemberStatus::Pending);
        } else if (what == "own meeting") {
            after.invite("m2", "u1", MemberStatus::Pending);
        } else if (what == "poll result") {
            after.m1().confirmedLocationId = "p1";
        } else if (what == "organiser's own result") {
            // The organiser changes in both snapshots, leaving the confirmed place as the sole
            // difference.
            for (Snapshots* snapshot : {&before, &after})
                snapshot->m1().createdBy = "u1";
            after.m1().confirmedLocationId = "p1";
        } else if (what.startsWith("arrival") || what.startsWith("own arrival") ||
                   what == "still there") {
            // The place is confirmed in both snapshots, so the choice itself adds no PollResult to
            // the expected arrival.
            before.m1().confirmedLocationId = after.m1().confirmedLocationId = "p1";
            const char* who = what.startsWith("own") ? "u1" : "u2";
            const double metres = what.endsWith("250 m") ? 250 : 150;
            // From 120 m to 150 m the member moves but stays inside the 200 m radius, so there is
            // no new arrival.
            if (what == "still there")
                before.moveTo(who, 120);
            after.moveTo(who, metres);
        } else if (what == "another account") {
            // The same message is news in the first case; here the two digests belong to different
            // users, u1 and u3, and nothing may be reported.
            after.user = "u3";
            after.squads.messages.push_back(Snapshots::message("n1", "s1", "u2"));
        } else {
            // QFAIL returns from this helper alone; the row is marked as failed, though news()
            // carries on.
            QFAIL(qPrintable("no such case: " + what));
        }
    }

private slots:
    void news_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QList<News>>("expected");
        const QList<News> nothing;
        // One string serves as both the row's label and the key change() looks up, so renaming a
        // row means renaming its branch.
        const auto row = [](const char* what, QList<News> news) {
            QTest::newRow(what) << QString(what) << news;
        };
        row("another's message", {{NewsKind::Message, "s1", {"n1"}}});
        row("own message", nothing);
        row("message deleted before it was seen", nothing);
        row("conversation on screen", nothing);
        // Order matters: news() compares by index, so the entry for s1 must come before the one
        // for s2.
        row("bursts in two squads",
            {{NewsKind::Message, "s1", {"a", "b", "c"}}, {NewsKind::Message, "s2", {"d"}}});
        row("history of a squad just joined", nothing);
        row("invitation", {{NewsKind::Invitation, "m2", {}}});
        row("invitation still waiting", nothing);
        row("own meeting", nothing);
        row("poll result", {{NewsKind::PollResult, "m1", {}}});
        row("organiser's own result", nothing);
        row("arrival", {{NewsKind::Arrival, "m1", {"u2"}}});
        row("arrival at 250 m", nothing);
        row("own arrival", nothing);
        row("still there", nothing);
        row("another account", nothing);
    }
    void news() {
        QFETCH(QString, what);
        QFETCH(QList<News>, expected);
        Snapshots before, after;
        change(what, before, after);
        const StoreDigest was =
            StoreDigest::of(before.app, before.squads, before.user, arrivedMetres);
        const StoreDigest is = StoreDigest::of(after.app, after.squads, after.user, arrivedMetres);
        const QList<News> news = newsBetween(was, is, after.squads, after.app, after.onScreen);
        // Sizes are compared first because a mismatch returns here, which keeps expected[i] below
        // within range.
        QCOMPARE(news.size(), expected.size());
        for (qsizetype i = 0; i < news.size(); ++i) {
            QCOMPARE(int(news[i].kind), int(expected[i].kind));
            QCOMPARE(news[i].about, expected[i].about);
            QCOMPARE(news[i].items, expected[i].items);
        }
        // Nothing is news twice.
        QVERIFY(newsBetween(is, is, after.squads, after.app, QString()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStoreNews)
#include "tst_storenews.moc"
