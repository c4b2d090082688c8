/*
 * Checks what a server writes to its request log: the text of request and failure lines, the JSON
 * form of an entry, timestamps, level names and sinks. Formatting tests call the log functions
 * directly with fixed input. The others start a server, send it a request over a connection and
 * pick the logged lines out by the id in the reply's x-request-id header, or by position. Those
 * tests rely on order: a request's failure line is written before its request line. Qt Test feeds
 * each slot the rows of the slot with the same name plus "_data".
 */
#include "RondevoHarness.h"
#include "base/Clock.h"
#include "http/Deferred.h"
#include "http/HttpError.h"
#include "http/HttpServer.h"
#include "http/RequestLog.h"
#include "http/Router.h"
#include "storage/Database.h"
#include "support/TestServer.h"
#include "tls/ServerTlsContext.h"
#include "tls/TlsFiles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <mutex>
#include <stdexcept>

using namespace rondevo::server;
using namespace rondevo::server::testing;
using namespace std::chrono_literals;

namespace {

// The request id and the client address at the start of a request line.
constexpr std::string_view someId = "0123456789abcdef";
constexpr std::string_view someAddress = "192.0.2.7";

// A request line without its id and client address.
std::string_view withoutIdAndAddress(std::string_view line) {
    for (int word = 0; word < 2; ++word)
        line.remove_prefix(std::min(line.find(' ') + 1, line.size()));
    return line;
}

// The lines that name a request id.
std::vector<std::string> linesOf(const std::vector<std::string>& lines, const std::string& id) {
    std::vector<std::string> found;
    // The space after the id makes the whole first word match, not just its beginning. Log order
    // is kept, which callers need when they tell the failure line from the request line by
    // position.
    for (const std::string& line : lines)
        if (line.starts_with(id + " "))
            found.push_back(line);
    return found;
}

// An HTTPS server whose routes fail in each of the ways a route can, with its log lines.
class FailingRoutes {
public:
    // The routes and the header check are registered before the server is built on the router, and
    // the server is running when the constructor returns, so get() can be called at once.
    FailingRoutes() {
        const TlsFiles tls = TlsFiles::ensureIn(directory_.path().toStdString());
        ca_ = tls.caCertificate;
        const auto add = [this](const char* path, Handler handler) {
            router_.add("GET", path, std::move(handler));
        };
        add("/fine", [](const Request&, const RouteParams&) { return Response::ok(); });
        // The return type has to be spelled out: a lambda that only throws would be deduced to
        // return void and would not fit a Handler.
        add("/throws", [](const Request&, const RouteParams&) -> Response {
            throw std::runtime_error("disk on fire");
        });
        // The exception carries a status, a text and a separate cause. The tests expect 502 in the
        // reply and "upstream answered 503" in the log.
        add("/mapped", [](const Request&, const RouteParams&) -> Response {
            throw HttpError(502, "Upstream down", "upstream answered 503");
        });
        // This one returns its 500 instead of throwing, so there is no exception to take a cause
        // from.
        add("/bare-500", [](const Request&, const RouteParams&) {
            return Response::error(500, "Internal server error");
        });
        add("/later", [](const Request&, const RouteParams&) {
            return deferredResponse([]() -> boost::asio::awaitable<Response> {
                throw std::runtime_error("the answer never came");
                // Never reached, but a co_return in the body is what makes this lambda a
                // coroutine. Without it the throw would happen in a plain call rather than while
                // the awaitable runs.
                co_return Response::ok();
            });
        });
        // The failure is reported through the request while the answer stays 200, so a failure
        // line does not depend on an error status.
        add("/swallowed", [](const Request& request, const RouteParams&) {
            request.logFailure("clean-up skipped");
            return Response::ok();
        });
        add("/checked", [](const Request&, const RouteParams&) { return Response::ok(); });
        // The handler under this path answers ok, so a 500 from it can come only from the check.
        router_.checkHeadersUnder(
            "/checked", [](const Request&) { throw std::runtime_error("the check broke"); });
        HttpSettings settings;
        // Port 0 lets the system pick a free port, so that test runs do not collide; get() asks
        // the server which one it got.
        settings.listenPort = 0;
        settings.threads = 1;
        http_ = std::make_unique<HttpServer>(settings, router_, serverTlsContext(tls),
                                             [this](std::string_view line) {
                                                 // The server may log from its own thread while a
                                                 // test reads the lines, so both sides take the
                                                 // mutex. The text is copied into a string because
                                                 // the view need not outlast the call.
                                                 const std::lock_guard lock(mutex_);
                                                 lines_.emplace_back(line);
                                             });
        http_->bind();
        http_->start();
    }
    // The server is stopped before any member goes away, since its sink writes to lines_ under
    // mutex_.
    ~FailingRoutes() { http_->stop(); }

    Reply get(const std::string& path) {
        HttpsConnection connection(http_->port(), ca_);
        connection.send(HttpsConnection::formatRequest("GET", path, {}, {}));
        // When no reply arrives, the caller gets a default Reply and its own status check has to
        // notice.
        return connection.receive().value_or(Reply{});
    }
    std::vector<std::string> lines() {
        // A copy is returned, so the caller can go through the lines without holding the lock.
        const std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    QTemporaryDir directory_;
    std::filesystem::path ca_;
    Router router_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
    // Declared last and therefore destroyed first, while the router, the mutex and the lines it
    // refers to still exist.
    std::unique_ptr<HttpServer> http_;
};

} // namespace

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
        // A key that came without "=", such as flag, is written with one, just like the keys whose
        // values were dropped.
        QTest::newRow("query values dropped, keys kept")
            << "GET"
            << "/api/auth/google/callback?code=123456&state=abc&flag" << 302
            << "GET /api/auth/google/callback?code=&state=&flag= 302 1.5 ms";
        QTest::newRow("encoded values dropped too")
            << "GET"
            << "/api/auth/dev/outbox?email=a%40b.example" << 200
            << "GET /api/auth/dev/outbox?email= 200 1.5 ms";
        // Carriage return, line feed and space each turn into one "?", so the whole target stays a
        // single word and the real status, 404, still follows it.
        QTest::newRow("line breaks and spaces cannot forge lines")
            << "GET"
            << "/x\r\nPOST /api/auth/login 200 1 ms" << 404
            << "GET /x??POST?/api/auth/login?200?1?ms 404 1.5 ms";
        // The entire last path segment, ".ics" included, becomes "-", while the query after it is
        // treated as usual.
        QTest::newRow("a calendar feed's token is withheld")
            << "GET"
            << "/api/rondevo/calendar/"
               "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef.ics?x=1"
            << 200 << "GET /api/rondevo/calendar/-?x= 200 1.5 ms";
        // An empty method and an empty target are each written as "-", which keeps the number of
        // words in the line the same.
        QTest::newRow("request that never got a header") << ""
                                                         << "" << 400 << "- - 400 1.5 ms";
    }
    void formatsOneLine() {
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QString, line);
        // The id and address are put in front here, so the rows hold only the rest of the line.
        // The duration is fixed at 1500 microseconds, hence "1.5 ms" in every row.
        QCOMPARE(
            QString::fromStdString(requestLogLine(someId, someAddress, method.toStdString(),
                                                  target.toStdString(), status, 1500us)),
            QString::fromStdString(std::string(someId) + " " + std::string(someAddress) + " ") +
                line);
    }

    // A cause tells what went wrong, never whom it concerned or what secret it held.
    void formatsOneFailure_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << "no such table: squads"
                               << "0123456789abcdef failed: no such table: squads";
        // The second line of the cause is left out, and the two spaces after "ERROR:" shrink to
        // one.
        QTest::newRow("detail lines dropped")
            << "ERROR:  duplicate key value violates unique constraint \"users_email_key\"\n"
               "DETAIL:  Key (email)=(mai@example.com) already exists."
            << "0123456789abcdef failed: ERROR: duplicate key value violates unique constraint "
               "\"users_email_key\"";
        // The brackets around the address disappear along with it.
        QTest::newRow("e-mail address hidden")
            << "no account for (mai@example.com)"
            << "0123456789abcdef failed: no account for [hidden]";
        // The six digits of 917364 are hidden but their label stays; 3 and 8443 are short enough
        // to be kept.
        QTest::newRow("codes hidden, short numbers kept")
            << "code=917364 rejected after 3 tries on port 8443"
            << "0123456789abcdef failed: code=[hidden] rejected after 3 tries on port 8443";
        QTest::newRow("tokens hidden") << "token 0f1e2d3c4b5a69788796a5b4c3d2e1f0 expired"
                                       << "0123456789abcdef failed: token [hidden] expired";
        // The tab and the escape byte each become "?". The "[31m" after the escape is printable
        // text and stays.
        QTest::newRow("control bytes cannot forge lines")
            << "bad\tbyte\x1b[31m"
            << "0123456789abcdef failed: bad?byte?[31m";
        QTest::newRow("no cause given") << ""
                                        << "0123456789abcdef failed: no cause given";
    }
    void formatsOneFailure() {
        QFETCH(QString, cause);
        QFETCH(QString, line);
        QCOMPARE(QString::fromStdString(failureLogLine(someId, cause.toStdString())), line);
    }

    // Every reply carries its request's id; a failed one finds its cause in the log under that
    // id, and a failure the reply does not show is logged there too.
    void failuresAreLoggedUnderTheRequestId_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("cause"); // empty: no failure line
        QTest::newRow("fine") << "/fine" << 200 << "";
        QTest::newRow("route throws") << "/throws" << 500 << "disk on fire";
        QTest::newRow("failure answered as another status")
            << "/mapped" << 502 << "upstream answered 503";
        QTest::newRow("500 without a cause") << "/bare-500" << 500 << "no cause given";
        QTest::newRow("deferred answer throws") << "/later" << 500 << "the answer never came";
        QTest::newRow("header check throws") << "/checked" << 500 << "the check broke";
        QTest::newRow("swallowed by the route") << "/swallowed" << 200 << "clean-up skipped";
    }
    void failuresAreLoggedUnderTheRequestId() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, cause);
        // A fresh server for each row, so its log holds nothing from the rows before.
        FailingRoutes server;
        Reply reply = server.get(path.toStdString());
        QCOMPARE(reply.status, status);
        const std::string id = reply.headers["x-request-id"];
        QCOMPARE(id.size(), std::size_t(16));
        QVERIFY(reply.body.find(id) == std::string::npos); // the cause stays on the server

        const std::vector<std::string> lines = linesOf(server.lines(), id);
        // The trailing space ends the status as a word. The duration after it varies from run to
        // run and is not compared.
        const std::string requestLine =
            "127.0.0.1 GET " + path.toStdString() + " " + std::to_string(status) + " ";
        // Must come before lines.back(), which is undefined on an empty vector.
        QVERIFY(!lines.empty());
        QVERIFY2(lines.back().substr(id.size() + 1).starts_with(requestLine), lines.back().c_str());
        if (cause.isEmpty()) {
            QCOMPARE(lines.size(), std::size_t(1));
        } else {
            QCOMPARE(lines.size(), std::size_t(2));
            // The cause is compared in full and has to be in the first of the two lines, ahead of
            // the request line.
            QCOMPARE(QString::fromStdString(lines.front()),
                     QString::fromStdString(id + " failed: ") + cause);
        }
    }

    // The real server: a route whose storage breaks underneath answers 500, and the log holds
    // the database's reason under the id the reply carries.
    void aBrokenStoreIsLoggedWithTheRequestId() {
        RondevoHarness harness;
        const RondevoHarness::Account mai = harness.signIn("mai");
        // Renamed only after the sign-in, so the account and its token are already there and it is
        // the squads request that meets the missing table.
        harness.server().application().database().lock().exec(
            "ALTER TABLE squads RENAME TO squads_gone");
        Reply reply = harness.call("GET", "/api/rondevo/squads", mai.token);
        QCOMPARE(reply.status, 500);
        const std::string id = reply.headers["x-request-id"];
        QCOMPARE(id.size(), std::size_t(16));
        const std::vector<std::string> lines = linesOf(harness.server().logLines(), id);
        QCOMPARE(lines.size(), std::size_t(2));
        QVERIFY2(lines[0].starts_with(id + " failed: ") &&
                     lines[0].find("squads") != std::string::npos,
                 lines[0].c_str());
        QVERIFY2(lines[1].starts_with(id + " 127.0.0.1 GET /api/rondevo/squads 500 "),
                 lines[1].c_str());
        // The request was made with this token, so the failure line must not repeat it.
        QVERIFY(lines[0].find(mai.token) == std::string::npos);
    }

    // Every line starts with the time, in UTC to the millisecond, at any date.
    void stampsTheTime_data() {
        using namespace std::chrono;
        QTest::addColumn<qint64>("millisecondsSinceEpoch");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("epoch") << qint64(0) << "1970-01-01T00:00:00.000Z";
        // The 7 milliseconds at the end must come out as "007", and the month, day and hour with
        // two digits.
        QTest::newRow("padded fields") << qint64(1772416800007) << "2026-03-02T02:00:00.007Z";
        // Subtracting milliseconds from a day count gives a time point in milliseconds, so count()
        // below is already in the column's unit.
        const auto lastOf9999 = sys_days(year(10000) / 1 / 1) - 1ms;
        QTest::newRow("last of four digits")
            << qint64(lastOf9999.time_since_epoch().count()) << "9999-12-31T23:59:59.999Z";
        // One millisecond later the year needs a fifth digit, and it must not be cut or wrapped.
        QTest::newRow("five digits")
            << qint64((lastOf9999 + 1ms).time_since_epoch().count()) << "10000-01-01T00:00:00.000Z";
        // Needs rounding down to the earlier second: -1 ms is second -1 plus 999 ms. Rounding
        // toward zero would land in 1970.
        QTest::newRow("before the epoch") << qint64(-1) << "1969-12-31T23:59:59.999Z";
    }
    void stampsTheTime() {
        QFETCH(qint64, millisecondsSinceEpoch);
        QFETCH(QString, stamp);
        const rondevo::Instant instant{std::chrono::milliseconds(millisecondsSinceEpoch)};
        QCOMPARE(QString::fromStdString(formatTimestamp(instant)), stamp);
    }

    // Whatever a message holds, its JSON line parses back to the same text; text that is not
    // UTF-8 keeps its ASCII.
    void writesJsonThatParses_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("parsed");
        QTest::newRow("plain") << QByteArray("Stopping") << "Stopping";
        QTest::newRow("quotes and backslashes")
            << QByteArray(R"(unknown option "a\b")") << R"(unknown option "a\b")";
        // The length counts all 16 bytes of the literal, including the two control bytes at its
        // end.
        QTest::newRow("control characters")
            << QByteArray("one\ntwo\r\tthree\x01\x7f", 16) << "one\ntwo\r\tthree\x01\x7f";
        QTest::newRow("UTF-8") << QByteArray("Máy chủ đang bận") << "Máy chủ đang bận";
        // The byte 0xE9 would start a three-byte UTF-8 sequence, but a space follows it, so it
        // becomes "?" and the quotes around it survive.
        QTest::newRow("not UTF-8") << QByteArray("caf\xe9 \"x\"") << "caf? \"x\"";
    }
    void writesJsonThatParses() {
        QFETCH(QByteArray, message);
        QFETCH(QString, parsed);
        LogEntry entry;
        entry.level = LogLevel::warn;
        entry.message = std::string_view(message.constData(), std::size_t(message.size()));
        const std::string line =
            formattedLogLine(entry, LogFormat::json, "2026-03-02T02:00:00.000Z");
        // A log entry takes up one line, so a line break inside the message has to be escaped.
        QVERIFY(line.find('\n') == std::string::npos);
        QJsonParseError error;
        const QJsonObject object =
            QJsonDocument::fromJson(QByteArray::fromStdString(line), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, line.c_str());
        QCOMPARE(object.value("message").toString(), parsed);
        QCOMPARE(object.value("level").toString(), QString("warn"));
        QCOMPARE(object.value("time").toString(), QString("2026-03-02T02:00:00.000Z"));
        // The three are message, level and time; request fields that were not set are left out
        // rather than written empty.
        QCOMPARE(object.keys().size(), 3); // no request fields on the server's own lines
    }

    void writesARequestsFields() {
        LogEntry entry;
        // This text and the fields below deliberately name different paths: text format prints the
        // stamp and the message alone, while JSON takes the route from its own field.
        entry.message = "0123456789abcdef 192.0.2.7 GET /api/health 200 1.5 ms";
        entry.requestId = someId;
        entry.clientAddress = someAddress;
        entry.method = "GET";
        entry.route = "/api/rondevo/meetings/{id}";
        entry.status = 200;
        entry.duration = 1500us;
        QCOMPARE(formattedLogLine(entry, LogFormat::text, "2026-03-02T02:00:00.000Z"),
                 "2026-03-02T02:00:00.000Z " + std::string(entry.message));
        const QJsonObject object =
            QJsonDocument::fromJson(QByteArray::fromStdString(formattedLogLine(
                                        entry, LogFormat::json, "2026-03-02T02:00:00.000Z")))
                .object();
        // No level was set on this entry, so this also pins info as the default.
        QCOMPARE(object.value("level").toString(), QString("info"));
        QCOMPARE(object.value("requestId").toString(), QString("0123456789abcdef"));
        QCOMPARE(object.value("clientAddress").toString(), QString("192.0.2.7"));
        QCOMPARE(object.value("method").toString(), QString("GET"));
        QCOMPARE(object.value("route").toString(), QString("/api/rondevo/meetings/{id}"));
        QCOMPARE(object.value("status").toInt(), 200);
        // The 1500 microseconds are written as a number of milliseconds with its fraction, not as
        // text.
        QCOMPARE(object.value("durationMs").toDouble(), 1.5);
    }

    // A sink made of a function of the text hears each message; one made of an empty
    // function is empty and logs nothing, as the empty function did.
    void sinksFromFunctionsOfTheText() {
        std::vector<std::string> heard;
        // The function takes just the text, so whether the sink is called with a level or with a
        // whole entry, only the message reaches it.
        const LogSink sink = [&](std::string_view line) { heard.emplace_back(line); };
        sink("Stopping", LogLevel::warn);
        LogEntry entry;
        entry.message = "a request's line";
        entry.status = 200;
        sink(entry);
        QCOMPARE(heard, (std::vector<std::string>{"Stopping", "a request's line"}));

        const LogSink empty{std::function<void(std::string_view)>()};
        QVERIFY(!empty);
        // The call itself is the check: an empty std::function would throw std::bad_function_call
        // here, the sink must return quietly.
        empty("nobody hears this");
    }

    void namesTheLevels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("level"); // -1: no level of that name
        QTest::newRow("error") << "error" << int(LogLevel::error);
        QTest::newRow("warn") << "warn" << int(LogLevel::warn);
        QTest::newRow("info") << "info" << int(LogLevel::info);
        QTest::newRow("debug") << "debug" << int(LogLevel::debug);
        // Names match exactly, so neither another case nor a longer spelling finds a level.
        QTest::newRow("capitals") << "INFO" << -1;
        QTest::newRow("warning") << "warning" << -1;
    }
    void namesTheLevels() {
        QFETCH(QString, name);
        QFETCH(int, level);
        const auto found = logLevelNamed(name.toStdString());
        QCOMPARE(found ? int(*found) : -1, level);
        // A name that was found must also translate back to itself, which keeps the two lookups in
        // step.
        if (found)
            QCOMPARE(QString::fromUtf8(logLevelName(*found)), name);
    }

    // A code that could not be mailed leaves the reply as it is (it tells nobody whether the
    // address has an account) and the log says so under the request's id, without the address.
    void anUnsentCodeIsLoggedWithTheRequestId() {
        TestServer server;
        // Set before start(), so that mail already fails when the sign-up arrives.
        server.options().failMail = true;
        server.start();
        Reply reply = server.request(
            "POST", "/api/auth/signup",
            R"({"fullName":"Mai","email":"mai@example.com","password":"correct horse"})");
        QCOMPARE(reply.status, 200);
        const std::string id = reply.headers["x-request-id"];
        const std::vector<std::string> lines = linesOf(server.logLines(), id);
        QCOMPARE(lines.size(), std::size_t(2));
        QVERIFY2(lines[0].starts_with(id + " failed: mail: a verify message could not be sent"),
                 lines[0].c_str());
        // Part of the address is enough to search for, so a shortened one would be found as well.
        QVERIFY(lines[0].find("mai@example") == std::string::npos);
    }

    void keepsSecretsOutOfTheLog() {
        TestServer server;
        server.start();
        const std::string token = "tok3n-that-must-not-leak";
        const std::string password = "pa55word-that-must-not-leak";
        const std::string code = "917364";

        // The secrets travel by different ways: here as the request's token, then in a body and a
        // cookie, then in query values, and last in a raw header and the bytes after it.
        server.json("GET", "/api/rondevo/app-data?includeLocations=false", token);
        server.request("POST", "/api/auth/login",
                       R"({"email":"who@example.com","password":")" + password + R"("})",
                       {{"Cookie", "session=" + token}});
        server.request("GET", "/api/auth/session?access_token=" + token + "&code=" + code);
        // The declared length is far larger than what is sent. The expected 413 is therefore
        // decided from the header, without waiting for the rest of the body.
        server.raw("POST /api/auth/login HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " +
                   token + "\r\nContent-Length: 99999999\r\n\r\n" + password);

        const std::vector<std::string> lines = server.logLines();
        // One line for each of the four requests, in the order sent. Being refused adds no failure
        // line, and the indexes below depend on that.
        QCOMPARE(lines.size(), std::size_t(4));
        for (const std::string& line : lines) {
            for (const std::string& secret : {token, password, code, std::string("who@example")})
                QVERIFY2(line.find(secret) == std::string::npos, line.c_str());
        }
        QVERIFY(withoutIdAndAddress(lines[0]).starts_with(
            "GET /api/rondevo/app-data?includeLocations= 401 "));
        QVERIFY(withoutIdAndAddress(lines[2]).starts_with(
            "GET /api/auth/session?access_token=&code= 401 "));
        QVERIFY(withoutIdAndAddress(lines[3]).starts_with("POST /api/auth/login 413 "));
        // The address starts at 17, after the 16 characters of the id and one space.
        for (const std::string& line : lines)
            QVERIFY2(line.substr(17).starts_with("127.0.0.1 "), line.c_str());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(HttpLogTest)
#include "tst_http_log.moc"
