/*
 * Drives the meeting map's view model through a store that talks to a scripted server, with a
 * hand-moved clock and a scripted source of positions. A test edits the JSON held by MapFixture,
 * calls open() to publish and load it, then reads the model's rows, markers, pins and camera, or
 * counts the requests it caused. Later edits to the meeting reach the model through setMeetings()
 * and reload(). Intervals and timeouts pass on the fixture's clock, while the QTRY macros and
 * short qWait calls give network traffic real time to arrive.
 */
#include "ViewFixture.h"
#include "location/LocationService.h"
#include "meetingmap/MeetingMapViewModel.h"
#include "store/LiveUpdates.h"

#include <QtTest>

#include <GeographicLib/Geodesic.hpp>

using namespace rondevo;
using namespace rondevo::test;
using namespace std::chrono_literals;

namespace {

// Both the position of place p1 and the origin of the distances in the status and estimate tests,
// so an offset from here is a distance to the meeting place.
const GeoPoint destination{10.7769, 106.7009};
// The request line of a reload as the server logs it. Tests count its occurrences to tell how many
// times the map has asked for fresh data.
const QString partial = "GET /api/rondevo/app-data?includeLocations=false";

QJsonObject placeJson(const QString& id, double lat, double lng) {
    return {{"id", id},
            {"name", "Place " + id},
            {"address", "1 Lê Lợi"},
            {"category", "cafe"},
            {"lat", lat},
            {"lng", lng},
            {"image", ""},
            {"rating", 4.5},
            {"avgDistance", "1 km"}};
}

// The default time is the one updatedTimeOnlyForAReadableSharedAt expects back as 01:30 UTC. The
// estimate test passes its own times, because there the age and spacing of the shares matter.
QJsonObject shareJson(double lat, double lng, const QString& sharedAt = "2025-03-01T01:30:00Z") {
    return {{"lat", lat}, {"lng", lng}, {"label", "Live location"}, {"sharedAt", sharedAt}};
}

// Due north of the destination, `metres` away along the ellipsoid.
GeoPoint northOfDestination(double metres) {
    // Direct() solves for the end point of a line from a start, an azimuth and a length. Azimuth 0
    // is north, and the result comes back through the last two reference arguments.
    GeoPoint point;
    GeographicLib::Geodesic::WGS84().Direct(destination.lat, destination.lng, 0, metres, point.lat,
                                            point.lng);
    return point;
}

// The signed-in user u1 and u2 in meeting m1, whose place p1 is in the catalogue.
struct MapFixture : ViewFixture {
    QJsonObject meeting = meetingJson("m1", "Meet", "2025-03-07", "19:30", "confirmed");
    QJsonArray places{placeJson("p1", destination.lat, destination.lng)};
    MeetingMapViewModel model;

    MapFixture() {
        meeting["confirmedLocationId"] = "p1";
        meeting["members"] = QJsonArray{memberJson("u1", "accepted"), memberJson("u2", "accepted")};
        // Both share endpoints succeed by default, so a test that posts or withdraws a position
        // needs no routes of its own.
        routes.insert("PATCH /api/rondevo/meetings/m1/location-share", {200, R"({"ok":true})"});
        routes.insert("DELETE /api/rondevo/meetings/m1/location-share", {200, R"({"ok":true})"});
    }
    // Overwrites the given keys in one member's row and keeps the others. Qt's JSON values are
    // copied on access, so the changed row has to be put back into the array and the array back
    // into the meeting. The index must exist: 0 is u1 and 1 is u2 unless a test has replaced the
    // list.
    void member(int index, const QJsonObject& fields) {
        QJsonArray members = meeting["members"].toArray();
        QJsonObject row = members[index].toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            row[it.key()] = it.value();
        members[index] = row;
        meeting["members"] = members;
    }
    // The order counts: the catalogue and meeting must be in place before load() fetches them, and
    // the store must be loaded before the model is attached and told which meeting to show.
    void open() {
        appData["locations"] = places;
        setMeetings({meeting});
        load();
        model.setStore(store.get());
        model.setMeetingID("m1");
    }
    // Gives an empty string for a key the row lacks, so a misspelt key fails a comparison with
    // real text.
    QString row(int index, const char* key) const {
        return model.members()->rows().at(index).value(key).toString();
    }
};

} // namespace

// Qt Test calls the function ending in _data first and then runs its partner once per row. Each
// run builds its own fixture, so no row sees another's server log, clock or shares.
class TestMeetingMap : public QObject {
    Q_OBJECT

private slots:
    void memberStatusFollowsTheGeodesicDistance_data() {
        QTest::addColumn<double>("metres"); // negative: no share
        QTest::addColumn<bool>("destinationInCatalogue");
        QTest::addColumn<bool>("markedArrived");
        QTest::addColumn<QString>("status");
        QTest::newRow("at the place") << 0.0 << true << false << "Arrived";
        // Taking off a millionth of a metre keeps rounding in the geodesic calculation from
        // putting the point just past the limit. The 151 m row then shows the status on the other
        // side; 800 and 801 m work the same way.
        QTest::newRow("150 m") << 150.0 - 1e-6 << true << false << "Arrived";
        QTest::newRow("151 m") << 151.0 << true << false << "Nearby";
        QTest::newRow("800 m") << 800.0 - 1e-6 << true << false << "Nearby";
        QTest::newRow("801 m") << 801.0 << true << false << "On the way";
        QTest::newRow("no share") << -1.0 << true << false << "Not sharing";
        // Without a destination there is no distance to judge, so the member is reported as
        // sharing and nothing more.
        QTest::newRow("share, place not in the catalogue")
            << 20.0 << false << false << "Location shared";
        // The last post from 254 m was marked as arrived by the sharer's device.
        QTest::newRow("254 m, marked arrived") << 254.0 << true << true << "Arrived";
        QTest::newRow("marked arrived, place not in the catalogue")
            << 254.0 << false << true << "Arrived";
    }

    void memberStatusFollowsTheGeodesicDistance() {
        QFETCH(double, metres);
        QFETCH(bool, destinationInCatalogue);
        QFETCH(bool, markedArrived);
        QFETCH(QString, status);
        MapFixture f;
        // A negative distance leaves the member without a locationShare key at all, which is what
        // "Not sharing" stands for.
        if (metres >= 0) {
            const GeoPoint at = northOfDestination(metres);
            QJsonObject share = shareJson(at.lat, at.lng);
            if (markedArrived)
                share["arrived"] = true;
            f.member(1, {{"locationShare", share}});
        }
        // The meeting still names p1 as its confirmed place, but the id no longer resolves to a
        // catalogue entry, so the model has no destination.
        if (!destinationInCatalogue)
            f.places = {};
        f.open();
        QCOMPARE(f.row(1, "status"), status);
        QCOMPARE(f.model.hasDestination(), destinationInCatalogue);
        // 1 km north: the flat-earth formula elsewhere in the app would be off by metres here.
        QVERIFY(
            std::abs(MeetingMapViewModel::geodesicMetres(destination, northOfDestination(1000)) -
                     1000) < 1e-6);
    }

    // The estimate comes from the positions the screen saw the member share, one per reload.
    void arrivalEstimateFollowsTheRecentSpeed_data() {
        QTest::addColumn<QList<double>>("metres"); // north of the place, 10 s apart
        QTest::addColumn<bool>("markedArrived");
        QTest::addColumn<int>("etaMinutes");
        // 958 m at 1.4 m/s is 684 s: 12 minutes, rounded up.
        QTest::newRow("walking") << QList<double>{1000, 986, 972, 958} << false << 12;
        QTest::newRow("too few positions") << QList<double>{1000, 986} << false << -1;
        QTest::newRow("standing still") << QList<double>{1000, 1000, 1000, 1000} << false << -1;
        // The positions move by up to 21 m between reloads, yet the last is 8 m farther away than
        // the first. Movement without progress towards the place must not give an estimate.
        QTest::newRow("jitter in place") << QList<double>{1000, 1012, 991, 1008} << false << -1;
        // The same positions as in the walking row, so the arrival mark alone accounts for the
        // missing estimate.
        QTest::newRow("arrived") << QList<double>{1000, 986, 972, 958} << true << -1;
    }
    void arrivalEstimateFollowsTheRecentSpeed() {
        QFETCH(QList<double>, metres);
        QFETCH(bool, markedArrived);
        QFETCH(int, etaMinutes);
        MapFixture f;
        const QDateTime start(QDate(2025, 3, 1), QTime(0, 10), Qt::UTC); // within the session
        for (int i = 0; i < metres.size(); ++i) {
            const QDateTime at = start.addSecs(10 * i);
            // Turning metres into degrees with one constant factor scales the distance and the
            // speed alike. The estimate is their quotient, so the expected minutes do not depend
            // on how exact the factor is.
            QJsonObject share = shareJson(destination.lat + metres[i] / geo::metresPerDegree,
                                          destination.lng, at.toString(Qt::ISODate));
            if (markedArrived && i == metres.size() - 1)
                share["arrived"] = true;
            f.member(1, {{"locationShare", share}});
            // Puts the present five seconds after the share was posted, so each position is fresh
            // when the model sees it. The clock has to be set before the load that delivers the
            // position.
            f.clock.setNow(Instant(std::chrono::milliseconds(at.toMSecsSinceEpoch() + 5000)));
            // The first position arrives with the initial load and the others by reload. The model
            // must stay attached throughout, since it gathers the positions from one load to the
            // next.
            if (i == 0) {
                f.open();
            } else {
                f.setMeetings({f.meeting});
                f.reload();
            }
        }
        // A missing key would read as 0 here, so the -1 rows also prove that the model fills in
        // the value.
        QCOMPARE(f.model.members()->rows().at(1).value("etaMinutes").toInt(), etaMinutes);
        QCOMPARE(f.model.members()->rows().at(0).value("etaMinutes").toInt(), -1); // not sharing
    }

    void updatedTimeOnlyForAReadableSharedAt_data() {
        QTest::addColumn<QString>("sharedAt");
        QTest::addColumn<bool>("valid");
        QTest::newRow("RFC 3339") << "2025-03-01T01:30:00Z" << true;
        QTest::newRow("unreadable") << "yesterday" << false;
    }

    void updatedTimeOnlyForAReadableSharedAt() {
        QFETCH(QString, sharedAt);
        QFETCH(bool, valid);
        MapFixture f;
        f.member(1, {{"locationShare", shareJson(10.78, 106.70, sharedAt)}});
        f.open();
        // An absent or unreadable time comes back as an invalid QDateTime, which the validity
        // check compares with the row's expectation.
        const QDateTime updated = f.model.members()->rows().at(1).value("updatedAt").toDateTime();
        QCOMPARE(updated.isValid(), valid);
        if (valid)
            QCOMPARE(updated.toUTC(), QDateTime(QDate(2025, 3, 1), QTime(1, 30), Qt::UTC));
    }

    void shareButtonFollowsTheUsersMembership_data() {
        QTest::addColumn<QString>("meetingStatus");
        QTest::addColumn<QString>("myStatus"); // empty: not a participant
        QTest::addColumn<bool>("hasShare");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("sharing");
        QTest::newRow("accepted") << "confirmed"
                                  << "accepted" << false << true << false;
        QTest::newRow("accepted, shared") << "confirmed"
                                          << "accepted" << true << true << true;
        QTest::newRow("pending") << "confirmed"
                                 << "pending" << false << false << false;
        QTest::newRow("declined") << "confirmed"
                                  << "declined" << false << false << false;
        // A share that is still in the data counts as sharing even when the meeting is over, while
        // the button is disabled. The two properties therefore have to be checked apart.
        QTest::newRow("completed") << "completed"
                                   << "accepted" << true << false << true;
        QTest::newRow("not a participant") << "confirmed"
                                           << "" << false << false << false;
    }

    void shareButtonFollowsTheUsersMembership() {
        QFETCH(QString, meetingStatus);
        QFETCH(QString, myStatus);
        QFETCH(bool, hasShare);
        QFETCH(bool, enabled);
        QFETCH(bool, sharing);
        MapFixture f;
        f.meeting["status"] = meetingStatus;
        // Replacing the list moves u2 to index 0. The row that does this has no share, so the next
        // step does not give u2 a position by mistake.
        if (myStatus.isEmpty())
            f.meeting["members"] = QJsonArray{memberJson("u2", "accepted")};
        else
            f.member(0, {{"status", myStatus}});
        if (hasShare)
            f.member(0, {{"locationShare", shareJson(10.78, 106.70)}});
        f.open();
        QCOMPARE(f.model.shareEnabled(), enabled);
        QCOMPARE(f.model.sharing(), sharing);
    }

    void anUnusableShareAddsNothingToTheMidpoint() {
        MapFixture f;
        // Coordinates of 0, 0 count as no position. What remains is u2's share, so the midpoint
        // falls exactly on it, with a radius of 250 m and a single marker.
        f.member(0, {{"locationShare", shareJson(0, 0)}}); // u1's home is usable, yet not used
        f.member(1, {{"locationShare", shareJson(10.80, 106.72)}});
        f.open();
        QVERIFY(f.model.hasMidpoint());
        QCOMPARE(f.model.midpointLat(), 10.80);
        QCOMPARE(f.model.midpointLng(), 106.72);
        QCOMPARE(f.model.midpointRadius(), 250.0);
        QCOMPARE(f.model.markers()->count(), 1);

        f.model.setMeetingID("gone"); // no meeting: no positions, no midpoint
        QVERIFY(!f.model.hasMidpoint());
        QVERIFY(!f.model.shareEnabled());
        QCOMPARE(f.model.members()->count(), 0);
    }

    // At most 150 pins are shown, while the total counts the places in view beyond that: 400 in
    // view give 150 shown of 400. In the row with none, p1 is in view and still adds nothing.
    void pinsLeaveTheDestinationOutAndCountWhatIsInView_data() {
        QTest::addColumn<int>("inView");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("total");
        QTest::newRow("400") << 400 << 150 << 400;
        QTest::newRow("12") << 12 << 12 << 12;
        QTest::newRow("none") << 0 << 0 << 0;
    }

    void pinsLeaveTheDestinationOutAndCountWhatIsInView() {
        QFETCH(int, inView);
        QFETCH(int, shown);
        QFETCH(int, total);
        MapFixture f;
        // Steps of 1e-5 degrees are about a metre, so 400 places reach some 440 m north and stay
        // in view. q0 lies exactly on the destination and is still counted, so p1 is left out by
        // its id and not by its position.
        for (int i = 0; i < inView; ++i)
            f.places.append(
                placeJson("q" + QString::number(i), destination.lat + i * 1e-5, destination.lng));
        f.places.append(placeJson("far", 11.5, 107.5));
        f.open();
        f.model.appeared(); // the camera goes to the destination
        QCOMPARE(f.model.shownCount(), shown);
        QCOMPARE(f.model.totalCount(), total);
        QCOMPARE(f.model.pins()->indexOf("p1"), -1);
        // Ends the reload loop that appeared() started, before the fixture is torn down.
        f.model.disappeared();
    }

    void theDestinationIsNearTheMidpointButNeverAPin() {
        MapFixture f;
        // With both members at the place, the midpoint coincides with it. That brings p1 into the
        // nearby list, which is filled while the midpoint is switched on.
        f.member(0, {{"locationShare", shareJson(destination.lat, destination.lng)}});
        f.member(1, {{"locationShare", shareJson(destination.lat, destination.lng)}});
        f.open();
        f.model.setShowMidpoint(true);
        QCOMPARE(f.model.nearby()->ids(), QStringList{"p1"});
        QCOMPARE(f.model.pins()->indexOf("p1"), -1);
        f.model.setShowMidpoint(false);
        QCOMPARE(f.model.nearby()->count(), 0);
    }

    // With the midpoint off, the camera falls back in order to the destination, the user's home
    // and the city. Each row takes away one more of these to reach the next.
    void midpointSwitchMovesTheCamera_data() {
        QTest::addColumn<bool>("destination");
        QTest::addColumn<bool>("home");
        QTest::addColumn<double>("offLat");
        QTest::addColumn<double>("offLng");
        QTest::newRow("around the destination")
            << true << true << destination.lat << destination.lng;
        QTest::newRow("around the home") << false << true << 10.77 << 106.7;
        QTest::newRow("around the city") << false << false << 10.7769 << 106.7009;
    }

    void midpointSwitchMovesTheCamera() {
        QFETCH(bool, destination);
        QFETCH(bool, home);
        QFETCH(double, offLat);
        QFETCH(double, offLng);
        MapFixture f;
        f.member(0, {{"locationShare", shareJson(10.80, 106.72)}}); // both at one spot
        f.member(1, {{"locationShare", shareJson(10.80, 106.72)}});
        if (!destination)
            f.places = {};
        if (!home) {
            // A home at 0, 0 is treated as missing. The user object is a copy, so it must be
            // written back before open() loads it.
            QJsonObject me = f.appData["currentUser"].toObject();
            me["location"] = QJsonObject{{"lat", 0}, {"lng", 0}, {"area", ""}};
            f.appData["currentUser"] = me;
        }
        f.open();
        f.model.setShowMidpoint(true); // one position: a radius of 250 m, a 1000 m region
        QCOMPARE(f.model.centerLat(), f.model.midpointLat());
        QCOMPARE(f.model.latitudeDelta(), 1000 / geo::metresPerDegree);
        // Switching off widens the region from 1000 m to 3000 m as well as moving the centre.
        f.model.setShowMidpoint(false);
        QCOMPARE(f.model.centerLat(), offLat);
        QCOMPARE(f.model.centerLng(), offLng);
        QCOMPARE(f.model.latitudeDelta(), 3000 / geo::metresPerDegree);
    }

    // appeared() starts a loop that reloads and then waits on the fixture's clock. Before time is
    // advanced the test waits until the loop is asleep, since a wait that begins after the advance
    // would miss it and the next request would not come.
    void reloadsEveryTenSecondsOnlyInTheForeground() {
        MapFixture f;
        f.open();
        f.model.appeared();
        QTRY_COMPARE(f.count(partial), 1);    // at once
        QTRY_VERIFY(f.clock.sleepers() >= 2); // the expiry timer and the loop's wait
        f.clock.advance(10s);
        QTRY_COMPARE(f.count(partial), 2);

        f.store->setForeground(false);
        QTRY_VERIFY(f.clock.sleepers() >= 2);
        f.clock.advance(10s);
        f.clock.advance(10s);
        QCOMPARE(f.count(partial), 2); // the loop keeps waking, without a request

        // appeared() is not called again: the loop that went on waking in the background sends its
        // request at the next wake-up.
        f.store->setForeground(true);
        f.clock.advance(10s);
        QTRY_COMPARE(f.count(partial), 3);

        // The 30 s that follow would cover three intervals, so an unchanged count shows that the
        // loop has ended.
        f.model.disappeared();
        f.clock.advance(30s);
        QCOMPARE(f.count(partial), 3);
    }

    // With the push channel open the map reloads once a safety interval (its members' moves
    // arrive as events); the moment the channel closes it is back to every 10 seconds.
    void withThePushChannelOpenTheReloadIsOnlyASafetyNet() {
        MapFixture f;
        f.routes.insert("GET /api/events",
                        ScriptedReply::eventStream("event: ready\ndata: {}\n\n"));
        // Live updates are turned on before the load, with the event route already in place, so
        // the stream can be answered when the store connects.
        f.store->setLiveUpdates(true);
        f.open();
        QTRY_VERIFY(f.store->live());
        // The events travel over a real connection. This pause lets them arrive before the clock
        // moves, because the coalescing window must already be running when it is advanced.
        QTest::qWait(50);
        f.clock.advance(LiveUpdates::coalesceWindow); // the stream's catch-up
        // Waiting for the refresh to end, not just for the request, keeps the next trigger from
        // falling into a load that is still under way.
        QTRY_VERIFY(f.count(partial) == 1 && !f.store->refreshing());

        // The server's heartbeat keeps the stream from falling silent while time passes.
        const auto later = [&] {
            f.server.writeOnOpenReply(": ping\n\n");
            QTest::qWait(20);
            f.clock.advance(MeetingMapViewModel::reloadInterval);
        };
        f.model.appeared();
        QTRY_VERIFY(f.count(partial) == 2 && !f.store->refreshing()); // at once, as ever
        // A member of this meeting moved: the map on screen reloads at once.
        f.server.writeOnOpenReply(
            "event: position\ndata: {\"meeting\":\"m1\",\"user\":\"u2\"}\n\n");
        QTest::qWait(50);
        f.clock.advance(LiveUpdates::coalesceWindow);
        QTRY_VERIFY(f.count(partial) == 3 && !f.store->refreshing());
        for (int i = 0; i < 5; ++i)
            later();
        QTest::qWait(20);
        QCOMPARE(f.count(partial), 3);
        later(); // 60 s since the loop's last
        QTRY_VERIFY(f.count(partial) == 4 && !f.store->refreshing());

        // The route must turn to 404 before the stream is closed. Otherwise a reconnection could
        // succeed and the store would be live again.
        f.routes["GET /api/events"] = {404, R"({"error":"No such route"})"};
        f.server.closeOpenReply();
        QTRY_VERIFY(!f.store->live());
        // One ordinary interval is now enough for a request, and the second step shows that this
        // pace holds.
        f.clock.advance(MeetingMapViewModel::reloadInterval);
        QTRY_VERIFY(f.count(partial) == 5 && !f.store->refreshing());
        f.clock.advance(MeetingMapViewModel::reloadInterval);
        QTRY_VERIFY(f.count(partial) == 6 && !f.store->refreshing());
        f.model.disappeared();
    }

    void oneOffShareSendsTheCurrentPositionWithoutStartingLiveSharing() {
        MapFixture f;
        f.location.answerWith(Position{10.78, 106.71});
        f.open();
        QVERIFY(await(f.model.runShare()).value);
        QVERIFY(!f.model.busy());
        // The requests are searched by method, because the loads made by open() are in the same
        // list.
        const auto& requests = f.server.requests();
        const auto patch =
            std::find_if(requests.begin(), requests.end(),
                         [](const RecordedRequest& r) { return r.method == "PATCH"; });
        QVERIFY(patch != requests.end());
        // The extra parentheses keep the preprocessor from splitting the braced list into several
        // macro arguments at its commas.
        QCOMPARE(bodyOf(*patch),
                 (QJsonObject{{"lat", 10.78}, {"lng", 106.71}, {"label", "Current location"}}));
        QCOMPARE(f.store->sharingMeetingID(), QString());
    }

    void aFailedShareReachesTheAlertAndClearsBusy() {
        MapFixture f;
        f.location.answerWith(std::nullopt); // the position never comes
        f.open();
        // Started without awaiting, since the test has to look at the model while the request for
        // a position is pending. The wait ends when the clock reaches the timeout, and the alert
        // text comes from the store.
        f.model.share();
        QVERIFY(f.model.busy());
        QVERIFY(!f.model.shareEnabled());
        f.clock.advance(LocationService::timeout);
        QTRY_VERIFY(!f.model.busy());
        QCOMPARE(f.store->error(), LocationService::timedOutMessage());
    }

    void liveButtonStartsAndStopsTheStoresShare() {
        MapFixture f;
        f.location.answerWith(Position{destination.lat, destination.lng});
        f.open();
        // Running is reported at once, before a position has come in. The status text follows
        // later, so it is polled.
        f.model.toggleLive();
        QVERIFY(f.model.liveRunning());
        QTRY_COMPARE(f.model.liveStatus(), QStringLiteral("Live \u00B7 near destination"));
        f.model.toggleLive();
        QVERIFY(!f.model.liveRunning());
        QTRY_COMPARE(f.count("DELETE /api/rondevo/meetings/m1/location-share"), 1);
        // Withdrawing the share must be finished before the membership changes, or the refusal
        // below could be mixed up with the stop still in progress.
        QTRY_VERIFY(!f.model.busy());

        f.member(0, {{"status", "pending"}});
        f.setMeetings({f.meeting});
        f.reload();
        f.model.toggleLive(); // refused: shown in the alert, nothing started
        QVERIFY(!f.model.liveRunning());
        QCOMPARE(f.store->error(),
                 QString("Only members who accepted this meeting can share their location."));
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included below it for the program to link.
QTEST_MAIN(TestMeetingMap)
#include "tst_meeting_map.moc"
