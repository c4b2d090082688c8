/*
 * Exercises saving one meeting as an iCalendar file and managing the address of a calendar feed,
 * on top of a ViewFixture filled with canned JSON. The export cases put meetings in the fixture,
 * load the store, give the exporter that store and a meeting ID, then read its text or save it.
 * The feed cases script a reply per method and path in the fixture's routes before calling the
 * model. Failures are read back from the store, which both objects report into.
 */
#include "ViewFixture.h"
#include "calendar/CalendarFeedModel.h"
#include "calendar/MeetingCalendarExport.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace rondevo;
using namespace rondevo::test;

namespace {

// An unopenable file and an empty one both give an empty array, so a missing export fails the
// content checks. Without the Text flag the bytes arrive untranslated, which the \r\n checks need.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// "Add to calendar" on a meeting, and the profile's calendar feed row.
class TestCalendarExport : public QObject {
    Q_OBJECT

private slots:
    void titlesBecomeSafeFileNames_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("Vietnamese kept") << "Cà phê sáng"
                                         << "Cà phê sáng";
        // Leading dots and slashes vanish, while the inner slash becomes a space so the two words
        // stay apart.
        QTest::newRow("no path separators") << "../../etc/passwd"
                                            << "etc passwd";
        // The colon and the backslash after it together give one space, not two.
        QTest::newRow("backslash and drive colon") << "C:\\Users\\x"
                                                   << "C Users x";
        // The escape character is appended separately because "\x1Bd" in one literal would read
        // the d as another hex digit.
        QTest::newRow("control characters") << QString("a\nb\tc") + QChar(0x1B) + "d"
                                            << "a b c d";
        QTest::newRow("no hidden file") << ".bashrc"
                                        << "bashrc";
        // Once separators, dots and blanks are gone nothing remains, so the fixed fallback name is
        // used.
        QTest::newRow("nothing left") << " / . "
                                      << "Rondevo";
        QTest::newRow("empty") << ""
                               << "Rondevo";
        // The limit is 80 UTF-16 units. In the row after this one, 79 letters plus a two-unit
        // emoji make 81, so the name stops at 79.
        QTest::newRow("long titles are cut") << QString(120, u'x') << QString(80, u'x');
        // An emoji across the cut is left out whole, not halved.
        QTest::newRow("cut before a surrogate pair")
            << QString(79, u'x') + "😀yy" << QString(79, u'x');
    }

    void titlesBecomeSafeFileNames() {
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        QCOMPARE(MeetingCalendarExport::safeFileName(title), fileName);
    }

    void savesTheMeetingWhereTheUserChooses() {
        ViewFixture f;
        QJsonObject meeting = meetingJson("m1", "Phở / tối thứ Sáu", "2025-03-07", "19:30");
        meeting["venueName"] = "Phở Hòa";
        meeting["venueAddress"] = "260C Pasteur, Quận 3";
        f.setMeetings({meeting});
        f.load();
        MeetingCalendarExport exporter;
        exporter.setStore(f.store.get());
        exporter.setMeetingID("m1");
        QVERIFY(exporter.available());
        // The title's " / " shrinks to a single space before the extension is added.
        QCOMPARE(exporter.fileName(), QString("Phở tối thứ Sáu.ics"));
        QVERIFY(exporter.suggestedFile().toLocalFile().endsWith("/Phở tối thứ Sáu.ics"));

        QTemporaryDir folder;
        const QString path = folder.filePath(exporter.fileName());
        // The spy has to be attached before saveTo, or the signal would go uncounted.
        QSignalSpy saved(&exporter, &MeetingCalendarExport::saved);
        QVERIFY(exporter.saveTo(QUrl::fromLocalFile(path)));
        QCOMPARE(saved.count(), 1);
        const QByteArray text = contents(path);
        QVERIFY(text.startsWith("BEGIN:VCALENDAR\r\n"));
        QVERIFY(text.contains("UID:m1@rondevo\r\n"));
        // 19:30 is Vietnam time, UTC+7, so the file holds 12:30 with the Z of UTC.
        QVERIFY(text.contains("DTSTART:20250307T123000Z\r\n"));
        // Name and address are joined by a comma. Commas inside iCalendar text carry a backslash,
        // since a bare one would separate values.
        QVERIFY(text.contains("LOCATION:Phở Hòa\\, 260C Pasteur\\, Quận 3\r\n"));
        QVERIFY(!f.store->hasError());
    }

    void aConfirmedPlaceNamesTheLocation() {
        ViewFixture f;
        QJsonObject meeting = meetingJson("m1", "Phở", "2025-03-07", "19:30", "confirmed");
        meeting["confirmedLocationId"] = "p1";
        f.setMeetings({meeting});
        // The id equals the meeting's confirmedLocationId, which ties the place to the meeting.
        // The list must be in appData before load() fetches it.
        f.appData["locations"] = QJsonArray{QJsonObject{{"id", "p1"},
                                                        {"name", "Chợ Bến Thành"},
                                                        {"address", "Lê Lợi, Quận 1"},
                                                        {"category", "Chợ"},
                                                        {"lat", 10.772},
                                                        {"lng", 106.698},
                                                        {"image", ""},
                                                        {"rating", 4.5},
                                                        {"avgDistance", "1 km"}}};
        f.load();
        MeetingCalendarExport exporter;
        exporter.setStore(f.store.get());
        exporter.setMeetingID("m1");
        QVERIFY(exporter.calendarText().contains("LOCATION:Chợ Bến Thành\\, Lê Lợi\\, Quận 1\r\n"));
    }

    void failuresAreShownAndNothingIsWritten_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<bool>("available");
        // The meeting itself can be exported here, so the failure comes from writing the file
        // alone.
        QTest::newRow("no such folder") << "2025-03-07" << false << true;
        // February 2025 has no 30th, so no start can be formed and the export is unavailable
        // although the folder exists.
        QTest::newRow("meeting without a start") << "2025-02-30" << true << false;
    }

    void failuresAreShownAndNothingIsWritten() {
        QFETCH(QString, date);
        QFETCH(bool, folderExists);
        QFETCH(bool, available);
        ViewFixture f;
        f.setMeetings({meetingJson("m1", "Phở", date, "19:30")});
        f.load();
        MeetingCalendarExport exporter;
        exporter.setStore(f.store.get());
        exporter.setMeetingID("m1");
        QCOMPARE(exporter.available(), available);

        QTemporaryDir folder;
        const QString path = folder.filePath(folderExists ? "Phở.ics" : "missing/Phở.ics");
        QVERIFY(!exporter.saveTo(QUrl::fromLocalFile(path)));
        QVERIFY(f.store->hasError());
        QVERIFY(!QFile::exists(path));
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty()); // no half-written file
    }

    void aFileElsewhereThanThisComputerIsRefused() {
        ViewFixture f;
        f.setMeetings({meetingJson("m1")});
        f.load();
        MeetingCalendarExport exporter;
        exporter.setStore(f.store.get());
        exporter.setMeetingID("m1");
        // An https URL names no local path, so the save returns false and raises an error in the
        // store.
        QVERIFY(!exporter.saveTo(QUrl("https://example.com/m1.ics")));
        QVERIFY(f.store->hasError());
    }

    void feedIsCopiedAndRevoked() {
        ViewFixture f;
        f.load();
        const QString url =
            "https://rondevo.example/api/rondevo/calendar/" + QString(64, u'a') + ".ics";
        // An empty object stands for no feed yet: loading succeeds and the URL stays empty.
        f.routes["GET /api/rondevo/calendar-feed"] = {200, "{}"};
        f.routes["POST /api/rondevo/calendar-feed"] = {200, "{\"url\":\"" + url.toUtf8() + "\"}"};
        f.routes["DELETE /api/rondevo/calendar-feed"] = {200, "{\"ok\":true}"};
        CalendarFeedModel feed;
        feed.setStore(f.store.get());
        QVERIFY(await(feed.runLoad(false)).value);
        QCOMPARE(feed.url(), QString());

        QSignalSpy copied(&feed, &CalendarFeedModel::copied);
        // No URL is known at this point, so copying first obtains one through the POST route and
        // then fills the clipboard.
        QVERIFY(await(feed.runCopy()).value);
        QCOMPARE(feed.url(), url);
        QCOMPARE(copied.count(), 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), url);

        QVERIFY(await(feed.runRevoke()).value);
        QCOMPARE(feed.url(), QString());
    }

    void feedFailureIsShownOnlyForTheUsersAction() {
        ViewFixture f;
        f.load();
        f.routes["GET /api/rondevo/calendar-feed"] = {500, "{\"error\":\"Database is locked\"}"};
        f.routes["POST /api/rondevo/calendar-feed"] = {500, "{\"error\":\"Database is locked\"}"};
        CalendarFeedModel feed;
        feed.setStore(f.store.get());
        // Looking on opening the profile fails quietly; the action the user asked for does not.
        feed.load();
        // The error check must wait for the request to end, or it would pass before the 500 reply
        // arrived.
        QTRY_VERIFY(!feed.busy());
        QVERIFY(!f.store->hasError());
        feed.copy();
        // copy() turns busy before it returns, so the wait below cannot finish ahead of the
        // request.
        QVERIFY(feed.busy());
        QTRY_VERIFY(!feed.busy());
        // The text shown is the "error" value of the server's JSON body.
        QCOMPARE(f.store->error(), QString("Database is locked"));
        QCOMPARE(feed.url(), QString());
    }
};

QTEST_MAIN(TestCalendarExport)
#include "tst_calendar_export.moc"
