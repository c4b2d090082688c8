#include "base/Clock.h"
#include "http/RequestLog.h"
#include "support/TestServer.h"

#include <QTest>

using namespace rondevo::server;
using namespace rondevo::server::testing;
using namespace std::chrono_literals;

// One line per request that tells what happened and never what was said.
class HttpLogTest : public QObject {
    Q_OBJECT

private slots:
    void formatsOneLine_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << "GET"
                               << "/api/rondevo/squads" << 200
                               << "GET /api/rondevo/squads 200 1.5 ms";
        QTest::newRow("query values dropped, keys kept")
            << "GET"
            << "/api/auth/google/callback?code=123456&state=abc&flag" << 302
            << "GET /api/auth/google/callback?code=&state=&flag= 302 1.5 ms";
        QTest::newRow("encoded values dropped too")
            << "GET"
            << "/api/auth/dev/outbox?email=a%40b.example" << 200
            << "GET /api/auth/dev/outbox?email= 200 1.5 ms";
        QTest::newRow("line breaks and spaces cannot forge lines")
            << "GET"
            << "/x\r\nPOST /api/auth/login 200 1 ms" << 404
            << "GET /x??POST?/api/auth/login?200?1?ms 404 1.5 ms";
        QTest::newRow("a calendar feed's token is withheld")
            << "GET"
            << "/api/rondevo/calendar/"
               "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef.ics?x=1"
            << 200 << "GET /api/rondevo/calendar/-?x= 200 1.5 ms";
        QTest::newRow("request that never got a header") << ""
                                                         << "" << 400 << "- - 400 1.5 ms";
    }
    void formatsOneLine() {
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QString, line);
        QCOMPARE(QString::fromStdString(
                     requestLogLine(method.toStdString(), target.toStdString(), status, 1500us)),
                 line);
    }

    // Every line starts with the time, in UTC to the millisecond, at any date.
    void stampsTheTime_data() {
        using namespace std::chrono;
        QTest::addColumn<qint64>("millisecondsSinceEpoch");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("epoch") << qint64(0) << "1970-01-01T00:00:00.000Z";
        QTest::newRow("padded fields") << qint64(1772416800007) << "2026-03-02T02:00:00.007Z";
        const auto lastOf9999 = sys_days(year(10000) / 1 / 1) - 1ms;
        QTest::newRow("last of four digits")
            << qint64(lastOf9999.time_since_epoch().count()) << "9999-12-31T23:59:59.999Z";
        QTest::newRow("five digits")
            << qint64((lastOf9999 + 1ms).time_since_epoch().count()) << "10000-01-01T00:00:00.000Z";
        QTest::newRow("before the epoch") << qint64(-1) << "1969-12-31T23:59:59.999Z";
    }
    void stampsTheTime() {
        QFETCH(qint64, millisecondsSinceEpoch);
        QFETCH(QString, stamp);
        const rondevo::Instant instant{std::chrono::milliseconds(millisecondsSinceEpoch)};
        QCOMPARE(QString::fromStdString(formatTimestamp(instant)), stamp);
    }

    void keepsSecretsOutOfTheLog() {
        TestServer server;
        server.start();
        const std::string token = "tok3n-that-must-not-leak";
        const std::string password = "pa55word-that-must-not-leak";
        const std::string code = "917364";

        server.json("GET", "/api/rondevo/app-data?includeLocations=false", token);
        server.request("POST", "/api/auth/login",
                       R"({"email":"who@example.com","password":")" + password + R"("})",
                       {{"Cookie", "session=" + token}});
        server.request("GET", "/api/auth/session?access_token=" + token + "&code=" + code);
        server.raw("POST /api/auth/login HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " +
                   token + "\r\nContent-Length: 99999999\r\n\r\n" + password);

        const std::vector<std::string> lines = server.logLines();
        QCOMPARE(lines.size(), std::size_t(4));
        for (const std::string& line : lines) {
            for (const std::string& secret : {token, password, code, std::string("who@example")})
                QVERIFY2(line.find(secret) == std::string::npos, line.c_str());
        }
        QVERIFY(lines[0].starts_with("GET /api/rondevo/app-data?includeLocations= 401 "));
        QVERIFY(lines[2].starts_with("GET /api/auth/session?access_token=&code= 401 "));
        QVERIFY(lines[3].starts_with("POST /api/auth/login 413 "));
    }
};

QTEST_GUILESS_MAIN(HttpLogTest)
#include "tst_http_log.moc"
