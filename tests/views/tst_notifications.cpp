/*
 * Checks how notifications become list rows and how marking them read reaches the server. The text
 * and age rules are tested directly as static functions; the other tests load a snapshot into the
 * store, attach the view model and read its rows. Marking something read does not alter the row
 * itself: the write goes to the server, the store reloads, and the new snapshot changes the rows.
 * Failed writes surface through the store's error and leave the rows as they were.
 */
#include "ViewFixture.h"
#include "home/HomeViewModel.h"
#include "notifications/NotificationsViewModel.h"
#include "notifications/RelativeAge.h"

#include <QtTest>

using namespace rondevo;
using namespace rondevo::test;

namespace {

// The fixture's clock starts at 2025-03-01T00:00:00Z; ages are measured from there.
const QString start = "2025-03-01T00:00:00Z";

// Negative values give moments before the fixture's start, so at(-60) is one minute earlier than
// at(0).
Instant at(std::int64_t secondsAfterStart) {
    return Instant(std::chrono::seconds(PlatformDoubles::startSeconds + secondsAfterStart));
}

} // namespace

class TestNotifications : public QObject {
    Q_OBJECT

private slots:
    // Underscores become blanks, and each word gets a capital first letter with the rest in lower
    // case. Nothing is collapsed: "a__b" has an empty word in the middle and so keeps two blanks.
    void typeLineSpellsTheTypeOut_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("line");
        QTest::newRow("snake case") << "meeting_invite"
                                    << "Meeting Invite";
        QTest::newRow("upper case") << "POLL_CLOSED"
                                    << "Poll Closed";
        QTest::newRow("one word, mixed case") << "rEMINDER"
                                              << "Reminder";
        QTest::newRow("doubled underscore keeps both blanks") << "a__b"
                                                              << "A  B";
        QTest::newRow("letters beyond ASCII") << "đã_xem"
                                              << "Đã Xem";
        QTest::newRow("empty") << ""
                               << "";
    }

    void typeLineSpellsTheTypeOut() {
        QFETCH(QString, type);
        QFETCH(QString, line);
        // toStdString() yields UTF-8, where "đ" takes two bytes. The row beyond ASCII therefore
        // fails if letters are changed byte by byte.
        QCOMPARE(NotificationListModel::typeLine(type.toStdString()), line);
    }

    // The count is rounded down in the largest unit that fits: 9000 s is 2.5 hours and gives 2
    // hours, and 45 days give 1 month. Under a minute in either direction the result is "now" with
    // count 0, and the future flag stays false.
    void ageIsTheLargestWholeUnit_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("future");
        QTest::newRow("same instant") << qint64(0) << "now" << qint64(0) << false;
        QTest::newRow("59 s ago") << qint64(59) << "now" << qint64(0) << false;
        QTest::newRow("59 s ahead is still now") << qint64(-59) << "now" << qint64(0) << false;
        QTest::newRow("one minute") << qint64(60) << "minute" << qint64(1) << false;
        QTest::newRow("59 min 59 s") << qint64(3599) << "minute" << qint64(59) << false;
        QTest::newRow("2 h 30 min") << qint64(9000) << "hour" << qint64(2) << false;
        QTest::newRow("one day") << qint64(86400) << "day" << qint64(1) << false;
        QTest::newRow("6 days 23 h") << qint64(6 * 86400 + 82800) << "day" << qint64(6) << false;
        QTest::newRow("two weeks") << qint64(14 * 86400) << "week" << qint64(2) << false;
        QTest::newRow("45 days") << qint64(45 * 86400) << "month" << qint64(1) << false;
        QTest::newRow("400 days") << qint64(400 * 86400) << "year" << qint64(1) << false;
        QTest::newRow("3 minutes ahead") << qint64(-180) << "minute" << qint64(3) << true;
    }

    void ageIsTheLargestWholeUnit() {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, unit);
        QFETCH(qint64, count);
        QFETCH(bool, future);
        // The sign is turned round because the rows say how long ago something was. The row with
        // -180 thus becomes at(180), three minutes after the present at(0).
        const RelativeAge age = RelativeAge::between(at(-secondsAgo), at(0));
        QCOMPARE(age, (RelativeAge{unit, count, future}));
    }

    // The rows follow the snapshot and are not sorted by time: n3 is newer than n2 and still comes
    // last. The three entries also cover a null, a set and an empty read time, and an unreadable
    // creation time.
    void rowsInSnapshotOrder() {
        ViewFixture f;
        f.setNotifications(
            {notificationJson("n2", "poll_closed", "2025-02-28T23:00:00Z", QJsonValue()),
             notificationJson("n1", "meeting_invite", "not a time", start, "m1"),
             notificationJson("n3", "reminder", "2025-02-28T23:58:00+00:00", "")});
        f.load();
        NotificationsViewModel model;
        // Fixes the present at the fixture's start, so the ages do not depend on when the test
        // runs. 23:00 the evening before is then one hour ago and 23:58 is two minutes ago.
        model.setClock([] { return at(0); });
        model.setStore(f.store.get());

        QCOMPARE(model.notifications()->ids(), (QStringList{"n2", "n1", "n3"}));
        const QVariantMap first = model.notifications()->get(0);
        QCOMPARE(first.value("title").toString(), QString("Title n2"));
        QCOMPARE(first.value("unread").toBool(), true);
        QCOMPARE(first.value("typeLine").toString(), QString("Poll Closed"));
        QCOMPARE(first.value("hasMeeting").toBool(), false);
        QCOMPARE(first.value("hasTime").toBool(), true);
        QCOMPARE(first.value("timeUnit").toString(), QString("hour"));
        QCOMPARE(first.value("timeCount").toLongLong(), 1);

        // The unreadable time drops the age from this row but not the row itself. Its meeting id
        // and read state are still there.
        const QVariantMap second = model.notifications()->get(1);
        QCOMPARE(second.value("unread").toBool(), false);
        QCOMPARE(second.value("meetingId").toString(), QString("m1"));
        QCOMPARE(second.value("hasMeeting").toBool(), true);
        QCOMPARE(second.value("hasTime").toBool(), false); // not a valid timestamp: no line

        const QVariantMap third = model.notifications()->get(2);
        QCOMPARE(third.value("unread").toBool(), true); // an empty readAt is unread
        QCOMPARE(third.value("timeUnit").toString(), QString("minute"));
        QCOMPARE(third.value("timeCount").toLongLong(), 2);
        QVERIFY(!model.isEmpty());
    }

    // The default title stands in when the payload has no title key. A title that is present but
    // is not text gives an empty string instead, so the two cases must stay apart.
    void titleComesFromThePayload() {
        ViewFixture f;
        QJsonObject noTitle = notificationJson("n1", "x", start, QJsonValue());
        noTitle["payload"] = QJsonObject{};
        QJsonObject numberTitle = notificationJson("n2", "x", start, QJsonValue());
        numberTitle["payload"] = QJsonObject{{"meeting_title", 5}};
        f.setNotifications({noTitle, numberTitle});
        f.load();
        NotificationsViewModel model;
        model.setStore(f.store.get());
        QCOMPARE(model.notifications()->get(0).value("title").toString(), QString("Rondevo"));
        QCOMPARE(model.notifications()->get(1).value("title").toString(), QString());
    }

    // The fixture's own snapshot has no notifications, so loading it unchanged gives the empty
    // state.
    void emptyList() {
        ViewFixture f;
        f.load();
        NotificationsViewModel model;
        model.setStore(f.store.get());
        QVERIFY(model.isEmpty());
    }

    void readMarksOneOnTheServerThenReloads() {
        ViewFixture f;
        // The slash and the blank in the id must be percent-encoded in the path, as %2F and %20. A
        // bare slash would split the id into two path segments and miss the route.
        f.setNotifications({notificationJson("a/b c", "x", start, QJsonValue())});
        f.load();
        NotificationsViewModel model;
        model.setStore(f.store.get());
        // A second view model on the same store shows that the reloaded snapshot reaches its other
        // users too, here the unread mark on the home screen.
        HomeViewModel home;
        home.setStore(f.store.get());
        QVERIFY(home.hasUnread());

        const QString path = "PATCH /api/rondevo/notifications/a%2Fb%20c/read";
        f.routes[path] = {200, "{\"ok\":true}"};
        // The server marks it read; the rows change only with the reloaded snapshot.
        f.setNotifications({notificationJson("a/b c", "x", start, start)});
        // The count is taken just before the action, so the check below asks for exactly one
        // further reload whatever happened earlier.
        const int loads = f.count("GET /api/rondevo/app-data?includeLocations=false");
        QVERIFY(await(model.runRead("a/b c")).value);

        QCOMPARE(f.count(path), 1);
        // The position in the log serves as index into the recorded requests, which relies on both
        // lists having the same order.
        QCOMPARE(f.server.requests().at(f.server.log().indexOf(path)).body, QByteArray("{}"));
        QCOMPARE(f.count("GET /api/rondevo/app-data?includeLocations=false"), loads + 1);
        QCOMPARE(model.notifications()->get(0).value("unread").toBool(), false);
        QVERIFY(!home.hasUnread());
        QVERIFY(!f.store->hasError());
    }

    void failedWritesGoToTheAlert_data() {
        QTest::addColumn<bool>("all");
        QTest::newRow("read") << false;
        QTest::newRow("read all") << true;
    }

    // One body serves both rows: the flag picks the single or the collective write, and both
    // routes answer with the same failure.
    void failedWritesGoToTheAlert() {
        QFETCH(bool, all);
        ViewFixture f;
        f.setNotifications({notificationJson("n1", "x", start, QJsonValue())});
        f.load();
        NotificationsViewModel model;
        model.setStore(f.store.get());
        f.routes["PATCH /api/rondevo/notifications/n1/read"] = {500, "{\"error\":\"Boom\"}"};
        f.routes["PATCH /api/rondevo/notifications/read-all"] = {500, "{\"error\":\"Boom\"}"};

        // The awaited value holds although the server answers 500. The failure has to be read from
        // the store, whose message is the error text in the reply's body.
        QVERIFY(await(all ? model.runReadAll() : model.runRead("n1")).value);
        QCOMPARE(f.store->error(), QString("Boom"));
        QCOMPARE(model.notifications()->get(0).value("unread").toBool(), true);
    }

    void readAllSendsEveryTap() {
        ViewFixture f;
        f.load();
        NotificationsViewModel model;
        model.setStore(f.store.get());
        f.routes["PATCH /api/rondevo/notifications/read-all"] = {200, "{\"ok\":true}"};
        // Two calls with no wait between them. The second must not be dropped or merged while the
        // first is still in flight, so two requests are expected.
        model.readAll();
        model.readAll();
        QTRY_COMPARE(f.count("PATCH /api/rondevo/notifications/read-all"), 2);
        QCOMPARE(f.server.requests()
                     .at(f.server.log().indexOf("PATCH /api/rondevo/notifications/read-all"))
                     .body,
                 QByteArray("{}"));
        // Each read is followed by a refresh; let both end before the store goes.
        QTRY_COMPARE(f.count("GET /api/rondevo/app-data?includeLocations=false"), 2);
        QTRY_VERIFY(!f.store->refreshing());
    }

    // A null read time means unread, so opening sends one request. With a time set, opening must
    // not write again.
    void openingReadsOnlyWhatIsUnread_data() {
        QTest::addColumn<QJsonValue>("readAt");
        QTest::addColumn<int>("requests");
        QTest::newRow("unread: marked read") << QJsonValue() << 1;
        QTest::newRow("already read: nothing sent") << QJsonValue(start) << 0;
    }

    void openingReadsOnlyWhatIsUnread() {
        QFETCH(QJsonValue, readAt);
        QFETCH(int, requests);
        ViewFixture f;
        f.setNotifications({notificationJson("n1", "x", start, readAt)});
        f.load();
        NotificationsViewModel model;
        model.setStore(f.store.get());
        f.routes["PATCH /api/rondevo/notifications/n1/read"] = {200, "{\"ok\":true}"};
        QVERIFY(await(model.runOpened("n1")).value);
        // An id without a row completes normally and sends nothing.
        QVERIFY(await(model.runOpened("unknown")).value);
        QCOMPARE(f.count("PATCH /api/rondevo/notifications/n1/read"), requests);
        // The filter matches every logged path containing "/read", so a request sent for the
        // unknown id or to read-all would raise the count as well.
        QCOMPARE(f.server.log().filter("/read").size(), requests);
    }
};

QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
