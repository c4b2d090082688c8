/*
 * Drives the store's push channel against a scripted server and a hand-moved clock, and checks
 * which refreshes the events cause. Frames written on the open reply reach the store through the
 * event loop in real time, while the delay before a refresh runs on the fixture's clock. Tests
 * therefore alternate short real waits, for bytes to arrive, with clock advances, for the window
 * to run out. Results are read mostly by counting requests per route, so many tests first call
 * `open()` to get the sign-in and catch-up requests out of the way.
 */
#include "store/LiveUpdates.h"
#include "support/StoreFixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace rondevo;
using namespace std::chrono_literals;
using rondevo::test::ScriptedReply;
using rondevo::test::StoreFixture;

namespace {

const QString events = "GET /api/events";
const QString full = "GET /api/rondevo/app-data";
const QString partial = "GET /api/rondevo/app-data?includeLocations=false";
const QString squads = "GET /api/rondevo/squads";
// The stream's first bytes: a reconnection delay, which the event-stream format gives in
// milliseconds, then the event that makes the store catch up.
const QByteArray ready = "retry: 5000\n\nevent: ready\ndata: {}\n\n";

// The blank line at the end is what completes an event in the stream format. Without it the client
// would keep waiting for more fields, and two frames joined with + would run together.
QByteArray frame(const QByteArray& kind, const QByteArray& data) {
    return "event: " + kind + "\ndata: " + data + "\n\n";
}

// A signed-in store with the push channel open and its catch-up refresh done.
struct Live : StoreFixture {
    // Turning live updates on sends nothing yet, since the channel waits for a session. A test can
    // still replace the events route between construction and sign-in.
    Live() {
        routes.insert(events, ScriptedReply::eventStream(ready));
        store->setLiveUpdates(true);
    }
    // Leaves a known starting point: one full and one partial app-data request and two squads
    // requests. The wait for `live()` must come before the clock moves, because the catch-up is
    // only scheduled once the ready event has been read, and an earlier advance would not count
    // towards its window.
    bool open() {
        signIn();
        if (!QTest::qWaitFor([&] { return store->live(); }))
            return false;
        QTest::qWait(50); // the stream's first frames, read as they arrive
        clock.advance(LiveUpdates::coalesceWindow);
        return QTest::qWaitFor([&] { return count(partial) == 1 && !store->refreshing(); });
    }
};

} // namespace

class TestLiveUpdates : public QObject {
    Q_OBJECT

private slots:
    void theChannelOpensWithTheSessionAndReadyCatchesUp() {
        Live f;
        QCOMPARE(f.count(events), 0);
        QVERIFY(f.open());
        QCOMPARE(f.count(events), 1);
        QCOMPARE(f.count(full), 1); // the sign-in's own
        QCOMPARE(f.count(squads), 2);
        // The log and the request list run in parallel, so the index found in one picks the same
        // request in the other.
        QCOMPARE(f.server.requests().at(f.server.log().indexOf(events)).header("Authorization"),
                 std::optional<QByteArray>("Bearer token-1"));
    }

    // Rows: the frames of one burst, and the refresh it makes (one, whatever their number):
    // the squads, and the app data unless every frame touched only a conversation.
    void aBurstOfEventsMakesOneRefresh_data() {
        QTest::addColumn<QByteArray>("burst");
        QTest::addColumn<QString>("refresh"); // of the app data; empty: none
        QTest::newRow("a message")
            << frame("squad", R"({"squad":"s1","what":"message"})") << QString();
        // Three frames about two squads still make one squads request and none for app data.
        QTest::newRow("a conversation's changes")
            << frame("squad", R"({"squad":"s1","what":"bill"})") +
                   frame("squad", R"({"squad":"s2","what":"settlement"})") +
                   frame("squad", R"({"squad":"s1","what":"read"})")
            << QString();
        QTest::newRow("a squad's members")
            << frame("squad", R"({"squad":"s1","what":"members"})") << partial;
        QTest::newRow("every kind") << frame("squad", R"({"squad":"s1","what":"bill"})") +
                                           frame("meeting", R"({"meeting":"m1","what":"poll"})") +
                                           frame("position", R"({"meeting":"m1","user":"u2"})") +
                                           frame("notification", "{}") + frame("profile", "{}")
                                    << partial;
        QTest::newRow("a what this client does not know")
            << frame("squad", R"({"squad":"s1","what":"sticker"})") << partial;
        // The unknown kind widens the refresh for the whole burst: the message alone would need no
        // app data, but the weather frame makes it the full request.
        QTest::newRow("a kind this client does not know: everything")
            << frame("squad", R"({"squad":"s1","what":"message"})") + frame("weather", "{}")
            << full;
    }

    // Writes the row's burst, then one conversation-only frame, and lets the window pass in two
    // steps. The late reaction must join the same refresh and must not narrow it: a burst that
    // asked for partial app data still gets it.
    void aBurstOfEventsMakesOneRefresh() {
        QFETCH(QByteArray, burst);
        QFETCH(QString, refresh);
        Live f;
        QVERIFY(f.open());
        // Counts and the signal spy start after `open()`, so the sign-in and the catch-up are not
        // mistaken for the burst's refresh.
        const int fullBefore = f.count(full);
        const int partialBefore = f.count(partial);
        const int squadsBefore = f.count(squads);
        QSignalSpy data(f.store.get(), &AppState::dataChanged);
        f.server.writeOnOpenReply(burst);
        QTest::qWait(50);
        f.server.writeOnOpenReply(frame("squad", R"({"squad":"s1","what":"reaction"})"));
        QTest::qWait(50);
        // One millisecond short of the window nothing may have been sent. The real wait after it
        // gives a premature request time to show up before the count is checked.
        f.clock.advance(LiveUpdates::coalesceWindow - 1ms);
        QTest::qWait(20);
        QCOMPARE(f.count(squads), squadsBefore);
        f.clock.advance(1ms);
        QTRY_VERIFY(f.count(squads) == squadsBefore + 1 && !f.store->refreshing());
        QCOMPARE(f.count(full), fullBefore + (refresh == full ? 1 : 0));
        QCOMPARE(f.count(partial), partialBefore + (refresh == partial ? 1 : 0));
        // A refresh of the squads alone does not announce changed app data.
        QCOMPARE(data.count(), refresh.isEmpty() ? 0 : 1);
        // Another second on the clock shows that the burst left no second refresh queued.
        f.clock.advance(1s);
        QTest::qWait(20);
        QCOMPARE(f.count(squads), squadsBefore + 1);
    }

    // Rows: the meetings whose map is on screen, and whether a move in m1 refreshes.
    void aMoveRefreshesOnlyForAMapOnScreen_data() {
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("no map") << QStringList{} << false;
        QTest::newRow("another meeting's map") << QStringList{"m2"} << false;
        QTest::newRow("its map") << QStringList{"m2", "m1"} << true;
        // Openings are counted for each meeting: two shown and one closed leaves one map on
        // screen, so the move still refreshes.
        QTest::newRow("its map twice, one closed") << QStringList{"m1", "m1", "-m1"} << true;
        QTest::newRow("its map, closed") << QStringList{"m1", "-m1"} << false;
    }

    void aMoveRefreshesOnlyForAMapOnScreen() {
        QFETCH(QStringList, shown);
        QFETCH(bool, refreshes);
        Live f;
        QVERIFY(f.open());
        // A leading minus marks a map being closed. It is cut off to get the meeting's id, so
        // "-m1" becomes a call with "m1" and false.
        for (const QString& map : shown)
            f.store->showingMeetingMap(map.startsWith('-') ? map.mid(1) : map,
                                       !map.startsWith('-'));
        f.server.writeOnOpenReply(frame("position", R"({"meeting":"m1","user":"u2"})"));
        QTest::qWait(50);
        f.clock.advance(LiveUpdates::coalesceWindow);
        // A refresh that has not started yet also looks like one that is finished, so it gets real
        // time to begin before `refreshing()` is polled.
        QTest::qWait(50);
        QTRY_VERIFY(!f.store->refreshing());
        // One partial request is the catch-up's from `open()`; a second can only come from the
        // move.
        QCOMPARE(f.count(partial), refreshes ? 2 : 1);
    }

    void inTheBackgroundEventsWaitForTheApp() {
        Live f;
        QVERIFY(f.open());
        f.store->setForeground(false);
        f.server.writeOnOpenReply(frame("squad", R"({"squad":"s1","what":"message"})"));
        QTest::qWait(50);
        // Ten seconds on the clock sends nothing while in the background. The event is kept, and
        // its refresh comes within one window of the app's return.
        f.clock.advance(10s);
        QTest::qWait(20);
        QCOMPARE(f.count(squads), 2); // the sign-in's and the catch-up's
        f.store->setForeground(true);
        f.clock.advance(LiveUpdates::coalesceWindow);
        QTRY_COMPARE(f.count(squads), 3);
    }

    // Rows: how the server says the session is over. Either signs out as a 401 anywhere does.
    void theServerEndingTheSessionSignsOut_data() {
        QTest::addColumn<bool>("signedOutEvent");
        QTest::newRow("signedOut on the stream") << true;
        QTest::newRow("401 to the stream") << false;
    }

    void theServerEndingTheSessionSignsOut() {
        QFETCH(bool, signedOutEvent);
        Live f;
        // The route has to change before sign-in, as signing in is what opens the stream.
        if (!signedOutEvent)
            f.routes[events] = {401, R"({"error":"Please sign in again."})"};
        f.signIn();
        if (signedOutEvent) {
            QTRY_VERIFY(f.store->live());
            f.server.writeOnOpenReply(frame("signedOut", "{}"));
        }
        QTRY_VERIFY(!f.store->signedIn());
        QVERIFY(!f.storedSession());
        QVERIFY(!f.store->live());
        // An hour is far beyond the 5 s retry the stream announced, so a reconnect still pending
        // would show up as a second events request.
        f.clock.advance(std::chrono::hours(1));
        QTest::qWait(50);
        QCOMPARE(f.count(events), 1);
    }

    void signingOutClosesTheChannel() {
        Live f;
        QVERIFY(f.open());
        f.store->clearSession();
        QVERIFY(!f.store->live());
        // The store drops its live state at once, but the server learns of the closed connection
        // only through the event loop, hence the polling here.
        QTRY_VERIFY(!f.server.hasOpenReply());
        f.clock.advance(std::chrono::hours(1));
        QTest::qWait(50);
        QCOMPARE(f.count(events), 1);
    }

    void withoutTheAppTurningItOnThereIsNoChannel() {
        StoreFixture f;
        f.routes.insert(events, ScriptedReply::eventStream(ready));
        f.signIn();
        QTest::qWait(50);
        QCOMPARE(f.count(events), 0);
        QVERIFY(!f.store->live());
    }

    // Rows: whether the channel is open, seconds since the loop's last reload (-1: none yet),
    // and whether it reloads now.
    void reloadLoopsRelaxOnlyWhileTheChannelIsOpen_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("since");
        QTest::addColumn<bool>("due");
        QTest::newRow("closed, just reloaded") << false << 0 << true;
        QTest::newRow("open, never reloaded") << true << -1 << true;
        QTest::newRow("open, 5 s ago") << true << 5 << false;
        QTest::newRow("open, 59 s ago") << true << 59 << false;
        QTest::newRow("open, 60 s ago") << true << 60 << true;
        QTest::newRow("open, clock went back") << true << -30 << true;
    }

    void reloadLoopsRelaxOnlyWhileTheChannelIsOpen() {
        QFETCH(bool, open);
        QFETCH(int, since);
        QFETCH(bool, due);
        Live f;
        if (!open)
            f.routes[events] = {404, R"({"error":"No such route"})"};
        f.signIn();
        // Waits for the attempt itself first. Before it, `live()` is false anyway, and the closed
        // row would pass without the server having answered.
        QTRY_COMPARE(f.count(events), 1);
        QTRY_COMPARE(f.store->live(), open);
        // -1 stands for no reload yet, so it cannot mean a second in the future. A since of -30
        // puts the last reload 30 s ahead of the clock, as if the clock had been set back, and
        // that counts as due.
        const std::optional<Instant> last =
            since == -1 ? std::nullopt : std::optional(f.clock.now() - std::chrono::seconds(since));
        QCOMPARE(f.store->pollDue(last), due);
    }
};

QTEST_GUILESS_MAIN(TestLiveUpdates)
#include "tst_liveupdates.moc"
