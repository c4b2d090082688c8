/*
 * Checks how the store reads its snapshot: app data and squads are requested together and applied
 * as a pair or not at all. One refresh runs at a time; calls made meanwhile queue, return at once
 * and merge into one follow-up. Tests shape replies through `f.routes`, hold them with pause() and
 * resume(), and move the store's clock by hand to reach the freshness window and the refresh
 * deadline. Further tests cover sign-out during a refresh and the ETags sent back so that
 * unchanged data is neither replaced nor announced.
 */
#include "support/StoreFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace rondevo;
using namespace std::chrono_literals;
using rondevo::test::await;
using rondevo::test::ScriptedReply;
using rondevo::test::StoreFixture;

namespace {

// These are compared as whole log entries. The full target is a prefix of the partial one, so a
// prefix match would count partial reads as full ones.
const QString full = "GET /api/rondevo/app-data";
const QString partial = "GET /api/rondevo/app-data?includeLocations=false";
const QString squads = "GET /api/rondevo/squads";

QStringList placeIds(const AppState& store) {
    QStringList ids;
    for (const Place& place : store.data().locations)
        ids << QString::fromStdString(place.id);
    return ids;
}

// The reply is taken by value, so tagging a route's reply leaves the original alone. An empty etag
// still adds the header, with an empty value, and that is what the "none" row tests.
ScriptedReply tagged(ScriptedReply reply, const QByteArray& etag) {
    reply.headers.append({QByteArray("ETag"), etag});
    return reply;
}

// The If-None-Match of the last request for `target`, or "-" when it sent none.
QByteArray lastIfNoneMatch(const StoreFixture& f, const QString& target) {
    const qsizetype at = f.server.log().lastIndexOf(target);
    // A distinct answer here keeps a test that expects "-" from passing when the request was never
    // made.
    if (at < 0)
        return "never asked";
    return f.server.requests().at(at).header("If-None-Match").value_or("-");
}

} // namespace

// refresh(true) demands the places; refresh(false) lets the store decide by their age. Its awaited
// outcome has a value even when the load failed, so failures have to be looked for in error() or
// hasError().
class TestAppStateRefresh : public QObject {
    Q_OBJECT

private slots:
    void signInLoadsTheFullSnapshot() {
        StoreFixture f;
        f.signIn();
        QStringList requests = f.server.log(); // the two run at once: any order
        requests.sort();
        QCOMPARE(requests, (QStringList{full, squads}));
        QCOMPARE(placeIds(*f.store), (QStringList{"p1", "p2"}));
        QCOMPARE(f.store->squads().squads.at(0).id, std::string("s1"));
        QVERIFY(!f.store->refreshing());
    }

    void catalogueIsReloadedAfterItsFreshnessWindow_data() {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("asksForPlaces");
        // The window is open at its end: an age of 299 seconds is fresh, 300 is not. A negative
        // age says nothing about freshness, so it reloads as well instead of trusting the places
        // until the clock catches up.
        QTest::newRow("299 seconds") << 299 << false;
        QTest::newRow("300 seconds") << 300 << true;
        QTest::newRow("clock went back") << -10 << true;
    }

    void catalogueIsReloadedAfterItsFreshnessWindow() {
        QFETCH(int, age);
        QFETCH(bool, asksForPlaces);
        StoreFixture f;
        f.signIn("t", 86400);
        f.clock.setNow(f.clock.now() + std::chrono::seconds(age));
        QVERIFY(await(f.store->refresh(false)).value);
        // Sign-in already made one full request. A stale catalogue therefore gives 2 full and 0
        // partial, a fresh one 1 and 1.
        QCOMPARE(f.count(full), asksForPlaces ? 2 : 1);
        QCOMPARE(f.count(partial), asksForPlaces ? 0 : 1);
    }

    void partialReplyKeepsTheCatalogueFullReplyReplacesIt() {
        StoreFixture f;
        f.signIn();
        QVERIFY(await(f.store->refresh(false)).value);
        // The partial reply must not be read as "there are no places": the ones from sign-in stay.
        QCOMPARE(placeIds(*f.store), (QStringList{"p1", "p2"}));

        // An empty list in a full reply is real data and wipes the catalogue.
        f.routes[full] = {200, StoreFixture::appData({}, std::nullopt)};
        QVERIFY(await(f.store->refresh(true)).value);
        QVERIFY(placeIds(*f.store).isEmpty()); // an absent flag means the catalogue is real
    }

    void fullRequestAnsweredWithoutPlacesAppliesNothing() {
        StoreFixture f;
        f.signIn();
        // The flag is false although places were asked for, so the reply cannot be used as a
        // catalogue.
        f.routes[full] = {200, StoreFixture::appData({}, false)};
        f.routes[squads] = {200, StoreFixture::squadsData("s2")};
        QVERIFY(await(f.store->refresh(true)).value);
        QCOMPARE(f.store->error(), QString("Unable to load places. Pull to refresh to retry."));
        // The squads reply was good and said s2, yet s1 stays: one unusable half holds back the
        // other, so the two never come from different refreshes.
        QCOMPARE(f.store->squads().squads.at(0).id, std::string("s1"));
        QCOMPARE(placeIds(*f.store), (QStringList{"p1", "p2"}));
    }

    void failingSquadsRequestAppliesNeither_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("with failure text")
            << QByteArray(R"({"error":"Squads are down"})") << "Squads are down";
        // "oops" is not JSON, so there is no error text to show and the message is built from the
        // status instead.
        QTest::newRow("without") << QByteArray("oops") << "Request failed (500)";
    }

    void failingSquadsRequestAppliesNeither() {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        StoreFixture f;
        f.signIn();
        // A perfectly good app reply with p9, there to show that it is thrown away when its
        // partner fails.
        f.routes[full] = {200, StoreFixture::appData({"p9"}, true)};
        f.routes[squads] = {500, body};
        QVERIFY(await(f.store->refresh(true)).value);
        QCOMPARE(f.store->error(), error);
        QCOMPARE(placeIds(*f.store), (QStringList{"p1", "p2"}));
        QCOMPARE(f.store->squads().squads.at(0).id, std::string("s1"));
        QVERIFY(!f.store->refreshing());
    }

    // Rows: the user the snapshot names (none: the record leaves it out), and whether it is
    // applied. Refused, it is reported as any reply that makes no sense, and nothing changes.
    void snapshotOfAnotherUserIsRefused_data() {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("applied");
        QTest::newRow("the session's user") << "u1" << true;
        QTest::newRow("no current user") << "" << true;
        QTest::newRow("another user") << "u2" << false;
        // The trailing space shows that ids are compared exactly, without trimming.
        QTest::newRow("the id with more to it") << "u1 " << false;
    }

    void snapshotOfAnotherUserIsRefused() {
        QFETCH(QString, owner);
        QFETCH(bool, applied);
        StoreFixture f;
        f.signIn();
        QJsonObject snapshot =
            QJsonDocument::fromJson(StoreFixture::appData({"p9"}, true)).object();
        if (owner.isEmpty()) {
            snapshot.remove("currentUser");
        } else {
            // toObject() returns a copy, so the changed user has to be written back into the
            // snapshot or the edit is lost.
            QJsonObject user = snapshot.value("currentUser").toObject();
            user["id"] = owner;
            snapshot["currentUser"] = user;
        }
        f.routes[full] = {200, QJsonDocument(snapshot).toJson(QJsonDocument::Compact)};
        f.routes[squads] = {200, StoreFixture::squadsData("s2")};
        QVERIFY(await(f.store->refresh(true)).value);

        QCOMPARE(f.store->hasError(), !applied);
        if (!applied)
            QCOMPARE(f.store->error(), QString("The server returned an unexpected response."));
        QCOMPARE(placeIds(*f.store), applied ? QStringList{"p9"} : (QStringList{"p1", "p2"}));
        // The squads reply names no other user, but it shares the fate of the app data it came
        // with.
        QCOMPARE(f.store->squads().squads.at(0).id, std::string(applied ? "s2" : "s1"));
        // False only in the row without a user: that snapshot is applied as it stands, and the
        // earlier currentUser is not carried over. In the refused row the old u1 remains.
        QCOMPARE(f.store->data().currentUser.has_value(), !applied || !owner.isEmpty());
        if (!applied)
            QCOMPARE(f.store->data().currentUser->id, std::string("u1"));
        QVERIFY(!f.store->refreshing());
    }

    void requestsWhileRunningCollapseIntoOneFullFollowUp() {
        StoreFixture f;
        f.signIn("t", 86400);
        // Holding the replies keeps the first refresh running while the next three calls are made.
        f.server.pause();
        auto running = f.store->refresh(false);
        QVERIFY(f.store->refreshing());
        QVERIFY(await(f.store->refresh(false)).value); // queued, returns at once
        // One full request among the queued ones is enough to make the merged follow-up full; the
        // partial call after it must not downgrade that.
        QVERIFY(await(f.store->refresh(true)).value);
        QVERIFY(await(f.store->refresh(false)).value);
        f.server.resume();
        QVERIFY(await(std::move(running)).value);

        // Six requests are three pairs: sign-in, the running refresh and one follow-up. Running
        // each queued call separately would give ten. The wait is needed because the follow-up
        // goes on after the first refresh has returned.
        QTRY_COMPARE(f.server.requests().size(), 6);
        QTRY_VERIFY(!f.store->refreshing());
        // One partial refresh, then exactly one follow-up, and it is full.
        QCOMPARE(f.count(partial), 1);
        QCOMPARE(f.count(full), 2);
        QCOMPARE(f.count(squads), 3);
        // lastIndexOf matters here, as sign-in's own full request comes before the partial one.
        QVERIFY(f.server.log().lastIndexOf(full) > f.server.log().indexOf(partial));
    }

    // Rows: whether a refresh with the app data also queued behind the running one next to a
    // squads-only one. The follow-up asks for the app data only if one of them did.
    void aSquadsRefreshQueuesBehindTheRunningOne_data() {
        QTest::addColumn<bool>("withApp");
        QTest::newRow("squads alone") << false;
        QTest::newRow("and the app data") << true;
    }

    void aSquadsRefreshQueuesBehindTheRunningOne() {
        QFETCH(bool, withApp);
        StoreFixture f;
        f.signIn("t", 86400);
        f.server.pause();
        auto running = f.store->refresh(false);
        // The store is still busy with app data and squads, so this call only leaves a note for
        // the follow-up.
        QVERIFY(await(f.store->refreshSquads()).value); // queued, returns at once
        if (withApp)
            QVERIFY(await(f.store->refresh(false)).value);
        f.routes[squads] = {200, StoreFixture::squadsData("s2")};
        f.server.resume();
        QVERIFY(await(std::move(running)).value);
        // The third squads request is the follow-up, after those of sign-in and the running
        // refresh.
        QTRY_VERIFY(f.count(squads) == 3 && !f.store->refreshing());
        // A follow-up for squads alone must not fetch the app data again, so the count stays at
        // the running refresh's 1.
        QCOMPARE(f.count(partial), withApp ? 2 : 1);
        QCOMPARE(f.store->squads().squads.at(0).id, std::string("s2"));
    }

    // A refresh stuck on the way (here a reply that drips) ends at its deadline on the store's
    // clock with the time-out shown, and the refresh queued behind it, the one after a vote, runs.
    void stuckRefreshEndsAtItsDeadlineAndTheQueuedOneRuns_data() {
        QTest::addColumn<int>("beforeVote"); // seconds the stuck refresh ran before the vote
        QTest::addColumn<int>("afterVote");
        QTest::addColumn<bool>("ended");
        // Taken from the store's own constant, so the rows move with it.
        const int deadline = int(AppState::refreshDeadline.count());
        QTest::newRow("before the deadline") << 0 << deadline - 1 << false;
        QTest::newRow("at the deadline") << 0 << deadline << true;
        // Time before and after the vote adds up, so queuing a refresh must not restart the
        // deadline. The two integer halves reach it only if it is an even number of seconds.
        QTest::newRow("half before, half after") << deadline / 2 << deadline / 2 << true;
        QTest::newRow("queued past the deadline") << deadline + 10 << 0 << true;
    }

    void stuckRefreshEndsAtItsDeadlineAndTheQueuedOneRuns() {
        QFETCH(int, beforeVote);
        QFETCH(int, afterVote);
        QFETCH(bool, ended);
        StoreFixture f;
        f.signIn("t", 86400);
        // Kept so that the queued refresh can get a normal reply later.
        const ScriptedReply normal = f.routes[partial];
        // A byte every 50 ms: never idle long enough for the network time-out.
        ScriptedReply drip{200, QByteArray(4000, ' ')};
        drip.trickleChunks = 4000;
        drip.trickleEvery = 50ms;
        f.routes[partial] = drip;
        f.routes["POST /api/rondevo/vote"] = {200, R"({"ok":true})"};
        auto stuck = f.store->refresh(false);
        // The request must have reached the server before the route is put back; otherwise the
        // stuck refresh would get the normal reply.
        QTRY_COMPARE(f.count(partial), 1);
        f.routes[partial] = normal;
        f.clock.advance(std::chrono::seconds(beforeVote));
        QVERIFY(await(f.store->mutate("/api/rondevo/vote")).value); // its refresh queues

        f.clock.advance(std::chrono::seconds(afterVote));
        if (!ended) {
            // A short real wait gives a deadline that fires too early the chance to show itself.
            QTest::qWait(50);
            QVERIFY(f.store->refreshing());
            QCOMPARE(f.count(partial), 1);
            // The one second left out by this row: 0 + (deadline - 1) + 1 reaches the deadline
            // exactly.
            f.clock.advance(std::chrono::seconds(1));
        }
        QVERIFY(await(std::move(stuck)).value);
        // Read as soon as the stuck refresh returns, before waiting for the queued one to finish.
        QCOMPARE(f.store->error(), APIClient::timedOut());
        QTRY_COMPARE(f.count(partial), 2);
        QTRY_VERIFY(!f.store->refreshing());
        QCOMPARE(f.clock.sleepers(), 1u); // the session's expiry: no deadline left waiting
    }

    void finishedRefreshLeavesNoDeadlineWaiting() {
        StoreFixture f;
        f.signIn("t", 86400);
        QVERIFY(await(f.store->refresh(false)).value);
        QCOMPARE(f.clock.sleepers(), 1u); // the session's expiry, nothing else
        // Had the finished refresh left its timer behind, this step would set it off and show a
        // time-out for a load that succeeded.
        f.clock.advance(AppState::refreshDeadline);
        QVERIFY(!f.store->hasError());
    }

    void signingOutDuringARefreshDropsItsResults() {
        StoreFixture f;
        f.signIn();
        f.server.pause();
        auto running = f.store->refresh(true);
        // Two requests from sign-in and two from this refresh: both are at the server before the
        // session goes, so their replies arrive for a user who has left.
        QTRY_COMPARE(f.server.requests().size(), 4);
        f.store->clearSession();
        f.server.resume();
        // The dropped refresh still completes, so whoever awaits it is not left hanging.
        QVERIFY(await(std::move(running)).value);
        QVERIFY(f.store->data().locations.empty() && f.store->squads().squads.empty());
        QVERIFY(!f.store->refreshing() && !f.store->hasError());
    }

    // Rows: the ETag a snapshot came with, and what the next read of it sends back.
    void eachSnapshotReadNamesTheVersionHeld_data() {
        QTest::addColumn<QByteArray>("etag");
        QTest::addColumn<QByteArray>("sentBack");
        QTest::newRow("strong") << QByteArray("\"v1\"") << QByteArray("\"v1\"");
        QTest::newRow("weak") << QByteArray("W/\"v1\"") << QByteArray("W/\"v1\"");
        QTest::newRow("none") << QByteArray() << QByteArray("-");
        // An overlong value is not kept as a version, so the next read goes out without a
        // condition.
        QTest::newRow("too long to be one") << QByteArray(300, 'e') << QByteArray("-");
    }

    void eachSnapshotReadNamesTheVersionHeld() {
        QFETCH(QByteArray, etag);
        QFETCH(QByteArray, sentBack);
        StoreFixture f;
        // The suffixes f, p and s give each target its own version, so sending back the wrong one
        // shows. They land after the closing quote, which means the store must return the value
        // byte for byte without parsing it.
        f.routes[full] = tagged(f.routes[full], etag.isEmpty() ? etag : etag + "f");
        f.routes[partial] = tagged(f.routes[partial], etag.isEmpty() ? etag : etag + "p");
        f.routes[squads] = tagged(f.routes[squads], etag.isEmpty() ? etag : etag + "s");
        f.signIn();
        QCOMPARE(lastIfNoneMatch(f, full), QByteArray("-"));
        QCOMPARE(lastIfNoneMatch(f, squads), QByteArray("-"));
        QVERIFY(await(f.store->refresh(false)).value);
        QCOMPARE(lastIfNoneMatch(f, partial), QByteArray("-")); // another resource
        const QByteArray suffix = sentBack == "-" ? QByteArray() : QByteArray("s");
        // Squads have one target for full and partial refreshes alike, so their version from
        // sign-in is sent back on the very next refresh.
        QCOMPARE(lastIfNoneMatch(f, squads), sentBack + suffix);
        QVERIFY(await(f.store->refresh(false)).value);
        QCOMPARE(lastIfNoneMatch(f, partial), sentBack == "-" ? sentBack : sentBack + "p");
        QVERIFY(await(f.store->refresh(true)).value);
        // The version of the full snapshot dates from sign-in and has outlived two partial
        // refreshes.
        QCOMPARE(lastIfNoneMatch(f, full), sentBack == "-" ? sentBack : sentBack + "f");
    }

    // Rows: which snapshot the server says is unchanged. That one keeps its data and emits
    // nothing; the other is applied as usual.
    void notModifiedKeepsTheDataAndPublishesNothing_data() {
        QTest::addColumn<bool>("appUnchanged");
        QTest::addColumn<bool>("squadsUnchanged");
        QTest::newRow("both") << true << true;
        QTest::newRow("app data") << true << false;
        QTest::newRow("squads") << false << true;
    }

    void notModifiedKeepsTheDataAndPublishesNothing() {
        QFETCH(bool, appUnchanged);
        QFETCH(bool, squadsUnchanged);
        StoreFixture f;
        f.routes[full] = tagged(f.routes[full], "\"a1\"");
        f.routes[squads] = tagged(f.routes[squads], "\"s1\"");
        f.signIn("t", 86400);
        // The 304 has no body, so the store has to keep what it holds rather than parse the reply.
        // The other branch sends new data under a new tag.
        f.routes[full] = appUnchanged
                             ? tagged({304, "", ""}, "\"a1\"")
                             : tagged({200, StoreFixture::appData({"p9"}, true)}, "\"a2\"");
        f.routes[squads] = squadsUnchanged
                               ? tagged({304, "", ""}, "\"s1\"")
                               : tagged({200, StoreFixture::squadsData("s2")}, "\"s2\"");
        // The spies are set up after sign-in so that its first load is not counted.
        QSignalSpy data(f.store.get(), &AppState::dataChanged);
        QSignalSpy squadData(f.store.get(), &AppState::squadsChanged);
        const std::size_t catalogue = f.store->catalogue().size();
        QVERIFY(await(f.store->refresh(true)).value);

        QVERIFY(!f.store->hasError());
        // Shows that the read was conditional; a 304 only makes sense as an answer to the version
        // named in the request.
        QCOMPARE(lastIfNoneMatch(f, full), QByteArray("\"a1\""));
        QCOMPARE(data.count(), appUnchanged ? 0 : 1);
        QCOMPARE(squadData.count(), squadsUnchanged ? 0 : 1);
        QCOMPARE(placeIds(*f.store), appUnchanged ? (QStringList{"p1", "p2"}) : QStringList{"p9"});
        // The catalogue is derived from the places: it keeps its size when they are unchanged and
        // shrinks to one entry when p9 alone replaces them.
        QCOMPARE(f.store->catalogue().size(), appUnchanged ? catalogue : std::size_t(1));
        QCOMPARE(f.store->squads().squads.at(0).id, std::string(squadsUnchanged ? "s1" : "s2"));
        // An unchanged full reply still counts as the catalogue being fresh.
        QVERIFY(await(f.store->refresh(false)).value);
        QCOMPARE(f.count(partial), 1);
    }

    void aNewSessionStartsWithoutVersions() {
        StoreFixture f;
        f.routes[full] = tagged(f.routes[full], "\"a1\"");
        f.routes[squads] = tagged(f.routes[squads], "\"s1\"");
        f.signIn();
        // clearSession() empties the snapshot, so the versions must go with it. If one were sent
        // again, a 304 would leave the new session with no data to show.
        f.store->clearSession();
        f.signIn("token-2");
        QCOMPARE(lastIfNoneMatch(f, full), QByteArray("-"));
        QCOMPARE(lastIfNoneMatch(f, squads), QByteArray("-"));
    }

    void unauthorizedRefreshSignsOutQuietly() {
        StoreFixture f;
        f.signIn();
        f.routes[full] = {401, R"({"error":"Token revoked"})"};
        QVERIFY(await(f.store->refresh(true)).value);
        // Unlike the 500 on squads, a 401 ends the session and shows no error, not even the text
        // the server sent.
        QVERIFY(!f.store->signedIn() && !f.store->hasError());
    }
};

// As no GUI is needed, a QCoreApplication runs the tests; its event loop drives the server, the
// client and the queued refreshes.
QTEST_GUILESS_MAIN(TestAppStateRefresh)
#include "tst_appstate_refresh.moc"
