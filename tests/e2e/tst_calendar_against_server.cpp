#include "calendar/MeetingCalendarExport.h"
#include "config/ApiConfiguration.h"
#include "support/Await.h"
#include "support/PlatformDoubles.h"
#include "support/RunningServer.h"

#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace rondevo;
using rondevo::test::await;

namespace {

struct Fetched {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// A plain GET without a session, as a calendar application subscribed to the address makes it.
Fetched fetch(QNetworkAccessManager& network, const QString& url) {
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    finished.wait(10000);
    Fetched fetched{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                    reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                    reply->readAll()};
    reply->deleteLater();
    return fetched;
}

// Runs the independent parser on the file; empty when it accepts it, its complaint otherwise.
QString independentCheck(const QString& file, const QString& uid, const QString& summary,
                         const QString& start, const QString& location) {
    QProcess python;
    python.start(RONDEVO_SYSTEM_PYTHON, {RONDEVO_CHECK_ICS, file, uid, summary, start, location});
    if (!python.waitForFinished(30000))
        return QStringLiteral("the checker did not finish");
    if (python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0)
        return {};
    return QString::fromUtf8(python.readAllStandardError() + python.readAllStandardOutput());
}

} // namespace

// A meet planned in the app reaches calendars two ways: the file the app writes, and the feed
// the server serves; a parser written apart from ours reads both alike.
class TestCalendarAgainstServer : public QObject {
    Q_OBJECT

private slots:
    void fileAndFeedReadByAnotherParser() {
        test::RunningServer server;
        QVERIFY2(!server.baseUrl.isEmpty(), "rondevo-server did not start");
        QCOMPARE(trustCertificateAuthorities(server.caFile), std::nullopt);

        test::PlatformDoubles f;
        f.clock.setNow(currentInstant());
        AppState store(ApiConfiguration::fromText(server.baseUrl), f.platform());
        const QString email =
            "calendar-" + QString::number(QDateTime::currentMSecsSinceEpoch()) + "@rondevo.test";
        QVERIFY(await(store.authAction("/api/auth/signup", {{"fullName", "Mai Trần"},
                                                            {"email", email},
                                                            {"password", "correct horse"}}))
                    .value);
        QVERIFY(
            await(store.verify(email, test::mailedCode(f.network, server.baseUrl, email))).value);
        QVERIFY(store.signedIn());

        // Long enough to be folded, with the characters that need escaping.
        const QString title = "Họp mặt cuối năm của cả nhóm: lẩu nướng, cà phê; rồi đi dạo hồ";
        const QString venue = "Nhà hàng Ngon";
        const QString address = "160 Pasteur, Bến Nghé; Quận 1";
        const NewMeeting meeting(title.toStdString(), "Mang quà,\nđến sớm", "2031-05-01", "19:30",
                                 "🎉", "private", venue.toStdString(), address.toStdString(), 0, {});
        const auto meetingId = await(store.createMeeting(meeting));
        QVERIFY(meetingId.value);
        const QString uid = *meetingId.value + "@rondevo";
        const QString start = "20310501T123000Z"; // 19:30 in Vietnam
        const QString location = venue + ", " + address;

        QTemporaryDir folder;
        // The file the app writes for "Add to calendar".
        MeetingCalendarExport exporter;
        exporter.setStore(&store);
        exporter.setMeetingID(*meetingId.value);
        QVERIFY(exporter.available());
        const QString saved = folder.filePath(exporter.fileName());
        QVERIFY(exporter.saveTo(QUrl::fromLocalFile(saved)));
        QCOMPARE(independentCheck(saved, uid, title, start, location), QString());

        // The feed, as a subscribed calendar fetches it.
        const auto url = await(store.calendarFeed(true));
        QVERIFY(url.value && url.value->startsWith(server.baseUrl + "/api/rondevo/calendar/"));
        const Fetched feed = fetch(f.network, *url.value);
        QCOMPARE(feed.status, 200);
        QCOMPARE(feed.contentType, QByteArray("text/calendar; charset=utf-8"));
        QFile feedFile(folder.filePath("feed.ics"));
        QVERIFY(feedFile.open(QIODevice::WriteOnly));
        feedFile.write(feed.body);
        feedFile.close();
        QCOMPARE(independentCheck(feedFile.fileName(), uid, title, start, location), QString());

        // Revoked, the address answers nothing; a new one works.
        QVERIFY(await(store.revokeCalendarFeed()).value);
        QCOMPARE(fetch(f.network, *url.value).status, 404);
        QCOMPARE(await(store.calendarFeed(false)).value, QString());
        const auto renewed = await(store.calendarFeed(true));
        QVERIFY(renewed.value && *renewed.value != *url.value);
        QCOMPARE(fetch(f.network, *renewed.value).status, 200);
    }
};

QTEST_MAIN(TestCalendarAgainstServer)
#include "tst_calendar_against_server.moc"
