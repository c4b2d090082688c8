/*
 * Checks when the store's live sharing posts a position, what status it shows and what ends it.
 * Rig scripts the server's replies and the device's position, signs in and leaves the store ready
 * to share. From startLiveSharing on, a loop asks the device for a position, posts it if needed
 * and sleeps on the manual clock until a tick wakes it. The routes are shared state that a test
 * may replace midway, but a changed snapshot reaches the store only through a refresh. Ticks
 * therefore have to wait until the loop is asleep again.
 */
#include "geo/GeoPoint.h"
#include "location/LocationService.h"
#include "support/StoreFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>

using namespace rondevo;
using namespace std::chrono_literals;
using rondevo::test::await;
using rondevo::test::ScriptedReply;
using rondevo::test::StoreFixture;

namespace {

// Method and path in one string, used alike as the key of a scripted route, for counting requests
// and for finding them in the server's log.
const QString post = "PATCH /api/rondevo/meetings/m1/location-share";
const QString removal = "DELETE /api/rondevo/meetings/m1/location-share";
const QString partial = "GET /api/rondevo/app-data?includeLocations=false";
const GeoPoint destination{10.77, 106.7};

// A latitude due north of the destination at `metres` by the store's own distance formula,
// nudged so that floating-point rounding cannot push it over.
Position northOfDestination(double metres) {
    // A first estimate, since a step due north changes the latitude alone: metres divided by
    // metres per degree.
    double lat = destination.lat + metres / geo::metresPerDegree;
    // Each pass moves the latitude by the smallest step a double allows. It ends because the
    // distance shrinks towards 0; without it the 200.0 m row could land just outside the radius.
    while (destination.distance({lat, destination.lng}) > metres)
        lat = std::nextafter(lat, destination.lat);
    return {lat, destination.lng};
}

// The defaults describe a meeting that can be shared, so a test changes just the field it is
// about. The flag confirmed stands for a chosen place and is independent of the status text.
struct MeetingShape {
    QString id = "m1";
    QString status = "confirmed";
    QString myStatus = "accepted"; // empty: not a participant
    bool confirmed = true;
    bool myShare = false;
    bool myShareArrived = false;
};

QJsonObject meetingJson(const MeetingShape& shape) {
    QJsonArray members{QJsonObject{{"userId", "u2"}, {"status", "accepted"}}};
    if (!shape.myStatus.isEmpty()) {
        QJsonObject me{{"userId", "u1"}, {"status", shape.myStatus}};
        if (shape.myShare)
            me["locationShare"] = QJsonObject{{"lat", destination.lat},
                                              {"lng", destination.lng},
                                              {"label", "Live location"},
                                              {"sharedAt", "2025-03-01T00:00:00Z"}};
        // Writes the same key as the block above, so the arrived share replaces the plain one if
        // both flags are set.
        if (shape.myShareArrived)
            me["locationShare"] = QJsonObject{{"lat", destination.lat},
                                              {"lng", destination.lng},
                                              {"label", "Live location"},
                                              {"sharedAt", "2025-03-01T00:00:00Z"},
                                              {"arrived", true}};
        members.append(me);
    }
    QJsonObject meeting{{"id", shape.id},         {"title", "Phở"},  {"description", ""},
                        {"date", "2025-03-07"},   {"time", "19:30"}, {"type", "private"},
                        {"status", shape.status}, {"emoji", "🍜"},    {"createdBy", "u2"},
                        {"members", members}};
    // Without a place the key is left out altogether, even when the status still says confirmed.
    if (shape.confirmed)
        meeting["confirmedLocationId"] = "p1";
    return meeting;
}

// The reply to a full or a partial refresh. A partial one has an empty catalogue and says so in
// locationsIncluded, so the destination has to be remembered from the full snapshot for sharing to
// go on after a post.
QByteArray snapshot(const QList<MeetingShape>& shapes, bool withPlaces) {
    const QJsonObject me{
        {"id", "u1"},
        {"name", "Linh"},
        {"initials", "L"},
        {"color", "#7C3AED"},
        {"email", "u1@example.com"},
        {"location", QJsonObject{{"lat", 10.8}, {"lng", 106.7}, {"area", "Quận 3"}}}};
    QJsonArray meetings;
    for (const MeetingShape& shape : shapes)
        meetings.append(meetingJson(shape));
    QJsonArray places;
    if (withPlaces)
        places.append(QJsonObject{{"id", "p1"},
                                  {"name", "Bến Thành"},
                                  {"address", "Lê Lợi"},
                                  {"category", "market"},
                                  {"lat", destination.lat},
                                  {"lng", destination.lng},
                                  {"image", ""},
                                  {"rating", 4.5},
                                  {"avgDistance", "1 km"}});
    return QJsonDocument(QJsonObject{{"currentUser", me},
                                     {"users", QJsonArray{me}},
                                     {"friends", QJsonArray{}},
                                     {"locations", places},
                                     {"locationsIncluded", withPlaces},
                                     {"meetings", meetings},
                                     {"publicMeetings", QJsonArray{}},
                                     {"notifications", QJsonArray{}}})
        .toJson(QJsonDocument::Compact);
}

// A signed-in store whose snapshot holds the given meetings, the destination p1 in its
// catalogue, and a device that stands where told.
struct Rig : StoreFixture {
    explicit Rig(const QList<MeetingShape>& shapes = {MeetingShape{}},
                 Position at = {destination.lat, destination.lng}) {
        // The routes and the device's answer are set before signing in, so that the store finds
        // the meetings and the place from its first requests on.
        serve(shapes);
        routes.insert(post, {200, R"({"ok":true})"});
        routes.insert(removal, {200, R"({"ok":true})"});
        routes.insert("PATCH /api/rondevo/meetings/m2/location-share", {200, R"({"ok":true})"});
        routes.insert("DELETE /api/rondevo/meetings/m2/location-share", {200, R"({"ok":true})"});
        // Later location requests are answered with this position by themselves. Tests that pass
        // std::nullopt instead leave a request open until they deliver a position.
        location.answerWith(at);
        signIn("t", 86400);
        expiryTimers = clock.sleepers();
    }
    // The sleepers of the clock besides the session's expiry timer: the loop's wait, or a
    // location request's watchdog.
    std::size_t loopWaits() const { return clock.sleepers() - expiryTimers; }
    // Counted right after signing in, before any share runs. Signing out ends the session's timer
    // too, and the unsigned subtraction in loopWaits would then wrap round, so tests of that read
    // the clock directly.
    std::size_t expiryTimers = 0;
    // Changes what the server will say next; the store keeps its old snapshot until it refreshes.
    void serve(const QList<MeetingShape>& shapes) {
        routes.insert("GET /api/rondevo/app-data", {200, snapshot(shapes, true)});
        routes.insert(partial, {200, snapshot(shapes, false)});
    }
    ScriptedLocationManager& device() { return *location.managers.front(); }
    // One tick later, with whatever it sent answered.
    void tick() { clock.advance(AppState::liveSharingInterval); }
};

// The bodies of the position posts so far, in order.
QList<QJsonObject> postedBodies(const StoreFixture& f) {
    // Picks by method alone, so posts for any meeting are included, as are those the server
    // refused.
    QList<QJsonObject> bodies;
    for (const auto& request : f.server.requests())
        if (request.method == "PATCH")
            bodies.append(QJsonDocument::fromJson(request.body).object());
    return bodies;
}

const QString near = QStringLiteral("Live \u00B7 near destination");
const QString onTheWay = QStringLiteral("Live \u00B7 on the way");

} // namespace

class TestLiveSharing : public QObject {
    Q_OBJECT

private slots:
    void firstTickPostsEvenAtTheDestinationThenOnlyReportsNear() {
        Rig f;
        f.store->startLiveSharing("m1");
        QCOMPARE(f.store->sharingMeetingID(), QString("m1"));
        QTRY_COMPARE(f.store->sharingStatus(), near);
        // The first position is posted even inside the radius, because the server holds none from
        // this share yet.
        QCOMPARE(f.count(post), 1);
        QJsonObject body;
        for (const auto& request : f.server.requests())
            if (request.method == "PATCH")
                body = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(body.value("label").toString(), QString("Live location"));
        QCOMPARE(body.value("lat").toDouble(), destination.lat);
        QCOMPARE(body.value("arrived"), QJsonValue(true)); // starting at the place is arriving

        f.tick();
        // The device is asked on each tick, also when the position then needs no post.
        QCOMPARE(f.device().locationRequests, 2);
        QCOMPARE(f.store->sharingStatus(), near);
        QCOMPARE(f.count(post), 1);
    }

    void nearIsWithinTwoHundredMetresInclusive_data() {
        QTest::addColumn<double>("metres");
        QTest::addColumn<int>("postsAfterThreeTicks");
        QTest::addColumn<QString>("status");
        // Exactly 200 m counts as near: the first post is already the arrival, and the two ticks
        // after it send nothing.
        QTest::newRow("200.0 m") << 200.0 << 1 << near;
        // Just outside, the start and both ticks post, which makes three.
        QTest::newRow("200.1 m") << 200.1 << 3 << onTheWay;
    }

    void nearIsWithinTwoHundredMetresInclusive() {
        QFETCH(double, metres);
        QFETCH(int, postsAfterThreeTicks);
        QFETCH(QString, status);
        Rig f({MeetingShape{}}, northOfDestination(metres));
        f.store->startLiveSharing("m1");
        QTRY_COMPARE(f.count(post), 1);
        QTRY_COMPARE(f.store->sharingStatus(), status);
        for (int tick = 0; tick < 2; ++tick) {
            // Advancing the clock before the loop sleeps would wake nobody, and the tick would be
            // lost.
            QTRY_COMPARE(f.loopWaits(), std::size_t(1)); // the loop sleeps until the next tick
            f.tick();
            QTRY_COMPARE(f.device().locationRequests, tick + 2);
            // After the first tick the near row expects min(1, 2) = 1 post and the far row min(3,
            // 2) = 2; after the second they expect 1 and 3.
            QTRY_COMPARE(f.count(post), std::min(postsAfterThreeTicks, tick + 2));
        }
        QTRY_COMPARE(f.count(partial), postsAfterThreeTicks); // each post refreshes
        QCOMPARE(f.count(post), postsAfterThreeTicks);
    }

    void backgroundPausesAndForegroundResumes_data() {
        QTest::addColumn<bool>("serverHoldsMyPosition");
        QTest::addColumn<bool>("markedArrived");
        QTest::addColumn<int>("postsOnReturn");
        // The refreshed snapshot decides, not what the store remembers sending: with no share of
        // mine in it, the position is posted again.
        QTest::newRow("server holds no position: posts at once") << false << false << 1;
        QTest::newRow("server holds the arrival: only reports") << true << true << 0;
        // Back at the place with a position from the way on the server: the arrival is posted.
        QTest::newRow("server holds one from the way: posts the arrival") << true << false << 1;
    }

    void backgroundPausesAndForegroundResumes() {
        QFETCH(bool, serverHoldsMyPosition);
        QFETCH(bool, markedArrived);
        QFETCH(int, postsOnReturn);
        Rig f;
        f.store->startLiveSharing("m1");
        QTRY_COMPARE(f.store->sharingStatus(), near);

        f.store->setForeground(false);
        f.tick();
        f.tick();
        // Still the one request from the start: two ticks in the background reached no sleeping
        // loop.
        QCOMPARE(f.device().locationRequests, 1);
        QCOMPARE(f.loopWaits(), std::size_t(0));
        QCOMPARE(f.store->sharingMeetingID(), QString("m1"));
        QCOMPARE(f.store->sharingStatus(), near);

        MeetingShape shape;
        // The two columns become one of three snapshots: no share, a share from the way, or one
        // marked arrived.
        shape.myShare = serverHoldsMyPosition && !markedArrived;
        shape.myShareArrived = serverHoldsMyPosition && markedArrived;
        f.serve({shape});
        QVERIFY(await(f.store->refresh(false)).value);
        const int before = f.count(post);
        f.store->setForeground(true);
        // Checked without waiting or ticking, since coming back asks for a position at once.
        QCOMPARE(f.device().locationRequests, 2);
        QTRY_COMPARE(f.count(post), before + postsOnReturn);
        QTRY_COMPARE(f.loopWaits(), std::size_t(1));
        QCOMPARE(f.store->sharingStatus(), near);
        if (postsOnReturn > 0)
            QCOMPARE(postedBodies(f).last().value("arrived"), QJsonValue(true));
    }

    // Walking in from outside: every post on the way says nothing of arriving, the first one
    // within 200 m is marked arrived and is the last, and leaving again posts once more.
    void crossingIntoTheRadiusPostsTheArrivalOnce() {
        Rig f({MeetingShape{}}, northOfDestination(254));
        f.store->startLiveSharing("m1");
        QTRY_COMPARE(f.count(post), 1);
        QTRY_COMPARE(f.store->sharingStatus(), onTheWay);

        // Starting at 254 m with one post, 230 m posts a second, 60 m posts the arrival as the
        // third, 40 m and 60 m stay silent, and 250 m posts the fourth. The list below holds the
        // total after each step.
        const QList<double> walk{230, 60, 40, 60, 250};
        const QList<int> posts{2, 3, 3, 3, 4};
        for (int step = 0; step < walk.size(); ++step) {
            QTRY_COMPARE(f.loopWaits(), std::size_t(1));
            f.location.answerWith(northOfDestination(walk[step]));
            f.tick();
            QTRY_COMPARE(f.device().locationRequests, step + 2);
            QTRY_COMPARE(f.count(post), posts[step]);
        }
        QTRY_COMPARE(f.store->sharingStatus(), onTheWay);
        const QList<QJsonObject> bodies = postedBodies(f);
        QCOMPARE(bodies.size(), 4);
        QCOMPARE(bodies[0].contains("arrived"), false);
        QCOMPARE(bodies[1].contains("arrived"), false);
        QCOMPARE(bodies[2].value("arrived"), QJsonValue(true));
        // The arrival carries the first position inside the radius, not the closer one at 40 m
        // that came later.
        QCOMPARE(bodies[2].value("lat").toDouble(), northOfDestination(60).latitude);
        QCOMPARE(bodies[3].contains("arrived"), false);
    }

    // An arrival post that fails is tried again on the next tick.
    void aFailedArrivalPostIsRetried() {
        Rig f({MeetingShape{}}, northOfDestination(300));
        f.store->startLiveSharing("m1");
        QTRY_COMPARE(f.store->sharingStatus(), onTheWay);
        QTRY_COMPARE(f.loopWaits(), std::size_t(1));
        // Replaces the route for the next post; the one from 300 m has already been accepted.
        f.routes.insert(post, {409, R"({"error":"This meeting has already taken place"})"});
        f.location.answerWith(northOfDestination(60));
        f.tick();
        QTRY_COMPARE(f.count(post), 2);
        QTRY_COMPARE(f.loopWaits(), std::size_t(1));
        f.routes.insert(post, {200, R"({"ok":true})"});
        f.tick();
        // The refused post did not count as the arrival, so the same position is sent again.
        QTRY_COMPARE(f.count(post), 3);
        QTRY_COMPARE(f.store->sharingStatus(), near);
        QCOMPARE(postedBodies(f).last().value("arrived"), QJsonValue(true));
        QTRY_COMPARE(f.loopWaits(), std::size_t(1));
        f.tick();
        QTRY_COMPARE(f.device().locationRequests, 4);
        QCOMPARE(f.count(post), 3);
    }

    // A stop must not be undone by a position post already on the wire.
    void stopWaitsForAPostOnTheWayBeforeDeleting() {
        Rig f;
        // Requests are still recorded while the server is paused, but their answers are held back,
        // which keeps the post on the wire.
        f.server.pause();
        f.store->startLiveSharing("m1");
        QTRY_COMPARE(f.count(post), 1);

        bool stopped = false;
        // The store and the flag are parameters instead of captures because a coroutine's captures
        // live in the lambda object, not in its frame. Both referenced objects outlast the stop,
        // which the test waits for below.
        auto stopping = [](AppState& store, bool& done) -> QCoro::Task<> {
            co_await store.stopLiveSharing("m1");
            done = true;
        };
        stopping(*f.store, stopped);
        QCOMPARE(f.store->sharingMeetingID(), QString()); // locally at once
        QCOMPARE(f.store->sharingStatus(), QString());
        // Real time, to give a removal sent too early the chance to reach the server and be
        // counted.
        QTest::qWait(200);
        QCOMPARE(f.count(removal), 0);

        f.server.resume();
        QTRY_VERIFY(stopped);
        const QStringList log = f.server.log();
        // A missing removal would have index -1 and fail this too, since the post is known to be
        // in the log.
        QVERIFY(log.indexOf(post) < log.indexOf(removal));
        QCOMPARE(f.store->sharingMeetingID(), QString());
    }

    void unauthorizedPostSignsOutAndEndsTheShare() {
        Rig f;
        f.routes.insert(post, {401, R"({"error":"Session expired"})"});
        f.store->startLiveSharing("m1");
        QTRY_VERIFY(!f.store->signedIn());
        QCOMPARE(f.store->sharingMeetingID(), QString());
        QCOMPARE(f.store->sharingStatus(), QString());
        f.tick();
        QCOMPARE(f.count(post), 1);
        QCOMPARE(f.device().locationRequests, 1);
    }

    void startIsRefusedWithoutDisturbingTheRunningShare_data() {
        QTest::addColumn<QString>("meetingId");
        // Names the MeetingShape member that the test sets on m2; an empty field leaves m2 as it
        // is, which suits m9, a meeting in no snapshot.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString place = "A confirmed meeting place is required for live sharing.";
        const QString member = "Only members who accepted this meeting can share their location.";
        QTest::newRow("not in the snapshot") << "m9"
                                             << ""
                                             << "" << place;
        QTest::newRow("no confirmed place") << "m2"
                                            << "confirmed"
                                            << "" << place;
        // This meeting still has its place, yet a completed or cancelled one is refused with the
        // same message as a missing place.
        QTest::newRow("completed") << "m2"
                                   << "status"
                                   << "completed" << place;
        QTest::newRow("cancelled") << "m2"
                                   << "status"
                                   << "cancelled" << place;
        QTest::newRow("invitation pending") << "m2"
                                            << "myStatus"
                                            << "pending" << member;
        QTest::newRow("declined") << "m2"
                                  << "myStatus"
                                  << "declined" << member;
        // An empty status leaves the user out of the member list, which is refused like an
        // invitation not accepted.
        QTest::newRow("not a participant") << "m2"
                                           << "myStatus"
                                           << "" << member;
    }

    void startIsRefusedWithoutDisturbingTheRunningShare() {
        QFETCH(QString, meetingId);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        MeetingShape other;
        other.id = "m2";
        if (field == "confirmed")
            other.confirmed = false;
        else if (field == "status")
            other.status = value;
        else if (field == "myStatus")
            other.myStatus = value;
        Rig f({MeetingShape{}, other});
        f.store->startLiveSharing("m1");
        QTRY_COMPARE(f.store->sharingStatus(), near);

        try {
            f.store->startLiveSharing(meetingId);
            QFAIL("started");
        } catch (const APIError& error) {
            QCOMPARE(error.message(), message);
        }
        QCOMPARE(f.store->sharingMeetingID(), QString("m1"));
        f.tick();
        QCOMPARE(f.device().locationRequests, 2); // the loop of m1 still runs
    }

    void aMeetingThatEndsOrAMemberWhoLeavesEndsTheShare_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("myStatus");
        QTest::newRow("completed") << "completed"
                                   << "accepted";
        QTest::newRow("cancelled") << "cancelled"
                                   << "accepted";
        QTest::newRow("declined") << "confirmed"
                                  << "declined";
    }

    void aMeetingThatEndsOrAMemberWhoLeavesEndsTheShare() {
        QFETCH(QString, status);
        QFETCH(QString, myStatus);
        Rig f;
        f.store->startLiveSharing("m1");
        QTRY_COMPARE(f.store->sharingStatus(), near);
        // The place stays confirmed, so the changed status or membership alone has to end the
        // share.
        MeetingShape changed;
        changed.status = status;
        changed.myStatus = myStatus;
        f.serve({changed});
        QVERIFY(await(f.store->refresh(false)).value);
        // On waking, the loop meets the refreshed snapshot, ends the share and does not go back to
        // sleep.
        f.tick();
        QCOMPARE(f.store->sharingMeetingID(), QString());
        QCOMPARE(f.store->sharingStatus(), QString());
        QCOMPARE(f.count(removal), 0); // the server's share stays
        QCOMPARE(f.loopWaits(), std::size_t(0));
    }

    void locationFailuresShowAndAreRetriedEveryTick() {
        Rig f;
        // Takes away the automatic answer as well as the permission, so no position can arrive
        // until both are restored.
        f.location.answerWith(std::nullopt);
        f.device().status = LocationAuthorization::Denied;
        f.store->startLiveSharing("m1");
        QCOMPARE(f.store->sharingStatus(), LocationService::accessOffMessage());
        f.tick();
        f.tick();
        // A failure to get a position changes the status text but does not end the share.
        QCOMPARE(f.store->sharingMeetingID(), QString("m1"));
        QCOMPARE(f.count(post), 0);

        f.device().status = LocationAuthorization::AuthorizedWhenInUse;
        f.location.answerWith(Position{destination.lat, destination.lng});
        f.tick(); // the failed ticks did not count: this one still posts
        QTRY_COMPARE(f.count(post), 1);
    }

    void stoppingAnotherMeetingLeavesThisShareRunning() {
        MeetingShape other;
        other.id = "m2";
        Rig f({MeetingShape{}, other});
        f.store->startLiveSharing("m2");
        QTRY_COMPARE(f.store->sharingStatus(), near);
        // The removal is sent for the meeting named, although the running share belongs to
        // another, whose loop is left alone.
        QVERIFY(await(f.store->stopLiveSharing("m1")).value);
        QCOMPARE(f.count(removal), 1);
        QCOMPARE(f.store->sharingMeetingID(), QString("m2"));
        QCOMPARE(f.loopWaits(), std::size_t(1));
    }

    void twoQuickStartsLeaveOneLoopForTheSecond() {
        MeetingShape other;
        other.id = "m2";
        Rig f({MeetingShape{}, other});
        f.location.answerWith(std::nullopt); // the first request stays open
        f.store->startLiveSharing("m1");
        // Replaces the first share while its location request is still open. The position
        // delivered next must serve m2 alone: one post for it, none for m1, and a single loop
        // asleep.
        f.store->startLiveSharing("m2");
        QCOMPARE(f.store->sharingMeetingID(), QString("m2"));
        f.device().deliver({{destination.lat, destination.lng}});
        QTRY_COMPARE(f.count("PATCH /api/rondevo/meetings/m2/location-share"), 1);
        QTRY_COMPARE(f.loopWaits(), std::size_t(1));
        QCOMPARE(f.count(post), 0);
    }

    void signingOutStopsSharingAndItsLocationRequest() {
        Rig f;
        f.location.answerWith(std::nullopt);
        f.store->startLiveSharing("m1");
        QCOMPARE(f.device().locationRequests, 1);
        f.store->clearSession();
        QCOMPARE(f.store->sharingMeetingID(), QString());
        QCOMPARE(f.store->sharingStatus(), QString());
        // The session's expiry timer is gone too, so the clock is read directly instead of through
        // loopWaits.
        QCOMPARE(f.clock.sleepers(), std::size_t(0)); // the watchdog went with the request
        // A position arriving after signing out must not start the share again or be posted.
        f.device().deliver({{destination.lat, destination.lng}});
        f.tick();
        QCOMPARE(f.count(post), 0);
    }
};

// A core application is enough here: the tests need an event loop but draw nothing.
QTEST_GUILESS_MAIN(TestLiveSharing)
#include "tst_livesharing.moc"
