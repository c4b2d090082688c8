/*
 * Tests the API client end to end over real TLS: a typical test starts its own scripted server,
 * queues replies, sends a request through a client built by clientFor() and checks both sides, the
 * outcome and what the server recorded. The outcome separates a decoded value, an API error, a
 * transport error and a cancellation, and an API error with status 0 is one the client raised
 * itself. Slots ending in _data supply the rows for the slot of the same name. The test CA has to
 * be trusted before the first request.
 */
#include "api/APIClient.h"
#include "api/Cancellation.h"
#include "api/TranslatedAPIError.h"
#include "records/Account.h"
#include "records/Replies.h"
#include "support/Await.h"
#include "support/ScriptedHttpsServer.h"

#include <QJsonArray>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUuid>
#include <QtTest>

#include <limits>

using namespace rondevo;
using rondevo::test::await;
using rondevo::test::ScriptedHttpsServer;
using rondevo::test::ScriptedReply;

namespace {

// Status, message and key of the APIError a request ends with, read from the error as thrown:
// a copy of it would lose what a translated error adds.
QCoro::Task<QStringList> failureOf(QCoro::Task<OKResponse> request) {
    // The catch is by reference, so keyOf() sees the object that was thrown. A request that
    // succeeds gives an empty list, which matches no expected triple, and an exception of another
    // type passes on to the caller.
    try {
        co_await std::move(request);
    } catch (const APIError& error) {
        co_return QStringList{QString::number(error.status()), error.message(),
                              TranslatedAPIError::keyOf(error)};
    }
    co_return QStringList();
}

} // namespace

// Qt Test runs the private slots in order of declaration, a slot with data once per row. One
// network manager is shared by the clients, while a server is created inside the test that needs
// it, so its queue, log and port start fresh each time.
class TestAPIClient : public QObject {
    Q_OBJECT

    QNetworkAccessManager network;

    APIClient clientFor(const ScriptedHttpsServer& server, const QString& basePath = QString()) {
        return APIClient(server.baseUrl(basePath), &network);
    }

private slots:
    // Runs once before the tests. It also creates the certificates, so a problem with the openssl
    // tool shows here, not in the middle of a test.
    void initTestCase() { ScriptedHttpsServer::trustTestCa(); }

    void absolutePathsReplaceTheBasePath() {
        ScriptedHttpsServer server;
        server.enqueue({200, R"({"ok":true})"});
        // The leading slash makes the path absolute, so the base's own path is replaced: the
        // target is /api/auth/session, not /base/api/auth/session.
        const auto outcome =
            await(clientFor(server, "/base/").request<OKResponse>("/api/auth/session", "GET"));
        QVERIFY(outcome.value);
        QCOMPARE(server.requests().value(0).target, QByteArray("/api/auth/session"));
    }

    void pathsLeavingTheOriginAreRefusedUnsent_data() {
        QTest::addColumn<QString>("path"); // %1: the server's port
        QTest::newRow("another host") << "https://example.com/api/auth/session";
        // With the server's port filled in, this row differs from the origin in its scheme alone;
        // the protocol-relative row keeps scheme and port and differs in the host.
        QTest::newRow("another scheme") << "http://localhost:%1/api/auth/session";
        QTest::newRow("another port") << "https://localhost:1/api/auth/session";
        QTest::newRow("protocol-relative") << "//127.0.0.1:%1/api";
        // The bracket of the IPv6 host is not closed, so this does not parse as a URL.
        QTest::newRow("not a URL reference") << "https://[::1/api";
    }

    void pathsLeavingTheOriginAreRefusedUnsent() {
        QFETCH(QString, path);
        ScriptedHttpsServer server;
        const APIClient client = clientFor(server);
        const QString target = path.contains("%1") ? path.arg(client.baseURL().port()) : path;

        const auto outcome = await(client.request<OKResponse>(target, "GET", {}, QString("tok")));
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->status(), 0);
        QCOMPARE(outcome.apiError->message(), QString("Invalid API URL"));
        QVERIFY(server.requests().isEmpty());
    }

    void headersFollowTokenAndBody() {
        ScriptedHttpsServer server;
        server.setFallback([](const auto&) { return ScriptedReply{200, R"({"ok":true})"}; });
        const APIClient client = clientFor(server);

        // The interface language sets the default locale; the server is asked for it.
        const QLocale before;
        // The region is dropped on the way: vi_VN as the default locale is expected as plain "vi"
        // in Accept-Language. The earlier locale is put back straight after the request, as the
        // setting holds for the whole process.
        QLocale::setDefault(QLocale(QLocale::Vietnamese, QLocale::Vietnam));
        QVERIFY(await(client.request<OKResponse>("/api/a", "GET", {}, QString("secret"))).value);
        QLocale::setDefault(before);
        QVERIFY(await(client.request<OKResponse>("/api/b", "PATCH", QByteArray(R"({"x":1})"), {},
                                                 "multipart/form-data; boundary=B"))
                    .value);

        const auto& get = server.requests().at(0);
        QCOMPARE(get.method, QByteArray("GET"));
        QCOMPARE(get.header("Accept"), std::optional<QByteArray>("application/json"));
        QCOMPARE(get.header("Accept-Language"), std::optional<QByteArray>("vi"));
        QCOMPARE(get.header("Authorization"), std::optional<QByteArray>("Bearer secret"));
        // A request without a body names no content type, and the PATCH below, sent without a
        // token, has no Authorization.
        QVERIFY(!get.header("Content-Type"));

        const auto& patch = server.requests().at(1);
        QCOMPARE(patch.method, QByteArray("PATCH"));
        QVERIFY(!patch.header("Authorization"));
        QCOMPARE(patch.header("Content-Type"),
                 std::optional<QByteArray>("multipart/form-data; boundary=B"));
        QCOMPARE(patch.body, QByteArray(R"({"x":1})"));
    }

    // A message the server translated keeps its English text as the key the app recognises it
    // by; an untranslated one is its own key.
    void translatedMessagesKeepTheirKey() {
        // The replies are taken in order, the first for /api/a and the second for /api/b.
        // failureOf() returns status, message and key, so the first must give the Vietnamese text
        // with the English key, and the second, which has no errorKey, "Not here" twice.
        ScriptedHttpsServer server;
        server.enqueue({401,
                        QByteArray(R"({"error":"Email hoặc mật khẩu không đúng",)"
                                   R"("errorKey":"Invalid email or password"})"),
                        "application/json"});
        server.enqueue({404, QByteArray(R"({"error":"Not here"})"), "application/json"});
        const APIClient client = clientFor(server);
        const auto translated = await(failureOf(client.request<OKResponse>("/api/a", "GET")));
        const auto plain = await(failureOf(client.request<OKResponse>("/api/b", "GET")));
        QCOMPARE(translated.value,
                 std::optional<QStringList>(
                     {"401", "Email hoặc mật khẩu không đúng", "Invalid email or password"}));
        QCOMPARE(plain.value, std::optional<QStringList>({"404", "Not here", "Not here"}));
    }

    void repliesBecomeRecordsOrErrors_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        // 0 marks a 2xx reply the client cannot use; from 401 up it is the HTTP status passed
        // through.
        QTest::addColumn<int>("errorStatus"); // -1: success
        QTest::addColumn<QString>("message");

        const QString unexpected = APIClient::unexpectedResponse();
        // The record needs ok to be there, not to be true: false decodes, while the empty object
        // in a later row is an unexpected response.
        QTest::newRow("ok false is success")
            << 200 << QByteArray(R"({"ok":false})") << QByteArray("application/json") << -1 << "";
        QTest::newRow("201 is success")
            << 201 << QByteArray(R"({"ok":true})") << QByteArray("application/json") << -1 << "";
        QTest::newRow("204 without body") << 204 << QByteArray() << QByteArray() << 0 << unexpected;
        QTest::newRow("200 without ok")
            << 200 << QByteArray("{}") << QByteArray("application/json") << 0 << unexpected;
        QTest::newRow("200 with HTML")
            << 200 << QByteArray("<html></html>") << QByteArray("text/html") << 0 << unexpected;
        QTest::newRow("failure body")
            << 422 << QByteArray(R"({"error":"Title is required"})")
            << QByteArray("application/json") << 422 << "Title is required";
        // An empty error text is still a text and is kept. The generic "Request failed" with the
        // status is for rows where no string can be read: HTML, no body, or a number in its place.
        QTest::newRow("empty failure text kept")
            << 401 << QByteArray(R"({"error":""})") << QByteArray("application/json") << 401 << "";
        QTest::newRow("HTML failure") << 500 << QByteArray("<html>oops</html>")
                                      << QByteArray("text/html") << 500 << "Request failed (500)";
        QTest::newRow("empty failure")
            << 502 << QByteArray() << QByteArray() << 502 << "Request failed (502)";
        QTest::newRow("failure body of wrong type")
            << 403 << QByteArray(R"({"error":7})") << QByteArray("application/json") << 403
            << "Request failed (403)";
    }

    void repliesBecomeRecordsOrErrors() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(int, errorStatus);
        QFETCH(QString, message);

        ScriptedHttpsServer server;
        // An empty content type makes the server leave the header out, so the 204 and 502 rows
        // arrive without one.
        server.enqueue({status, body, contentType});
        const auto outcome =
            await(clientFor(server).request<OKResponse>("/api/x", "POST", QByteArray("{}")));
        if (errorStatus < 0) {
            QVERIFY(outcome.value);
            return;
        }
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->status(), errorStatus);
        QCOMPARE(outcome.apiError->message(), message);
    }

    void transportFailuresPassThroughInTheAppsWords() {
        QTcpServer closed; // a port that was just free: nothing listens there any more
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();

        const APIClient client(QUrl(QStringLiteral("https://localhost:%1").arg(port)), &network);
        const auto outcome = await(client.request<OKResponse>("/api/x", "GET"));
        QVERIFY(outcome.transportError);
        QCOMPARE(outcome.transportError->code(), QNetworkReply::ConnectionRefusedError);
        // In this app's words, which the tables translate, not the network stack's English.
        QCOMPARE(outcome.transportError->message(), QString("The server refused the connection."));
    }

    void silentServerTimesOut() {
        ScriptedHttpsServer server;
        server.enqueue(ScriptedReply::hanging());
        APIClient client = clientFor(server);
        // Short, so the test does not wait long: the server reads the request and writes nothing,
        // so the time-out is what ends it. It counts as a transport error and is kept apart from a
        // cancellation.
        client.setTimeout(std::chrono::milliseconds(300));
        const auto outcome = await(client.request<OKResponse>("/api/x", "GET"));
        QVERIFY(outcome.transportError);
        QCOMPARE(outcome.transportError->code(), QNetworkReply::TimeoutError);
        QVERIFY(!outcome.cancelled);
    }

    void cancellationEndsTheRequestQuietly() {
        ScriptedHttpsServer server;
        server.enqueue(ScriptedReply::hanging());
        Cancellation cancellation;
        // The server emits this once the request is recorded, before it would answer, and the
        // reply hangs, so the cancellation meets a request in flight.
        connect(&server, &ScriptedHttpsServer::requestReceived, &cancellation,
                &Cancellation::cancel);
        const auto outcome = await(clientFor(server).request<OKResponse>(
            "/api/x", "GET", {}, {}, "application/json", &cancellation));
        QVERIFY(outcome.cancelled);
        QVERIFY(!outcome.apiError && !outcome.transportError);

        // The handle stays cancelled: this request ends the same way, though the queue is empty
        // and the server would have answered it with 404 at once.
        const auto again = await(clientFor(server).request<OKResponse>(
            "/api/y", "GET", {}, {}, "application/json", &cancellation));
        QVERIFY(again.cancelled);
        QCOMPARE(server.requests().size(), 1); // a cancelled handle sends nothing more
    }

    // A redirect is followed only within the origin; anywhere else it ends the request and
    // neither the token nor the body reaches the other server.
    void redirectsStayWithinTheOrigin_data() {
        QTest::addColumn<QString>("location"); // %1: the API server's port, %2: the other's
        QTest::addColumn<bool>("followed");
        QTest::newRow("another port") << "https://localhost:%2/api/x" << false;
        // The same server under another name, which its certificate also covers, so TLS would
        // succeed; what counts is the host as written.
        QTest::newRow("another host name") << "https://127.0.0.1:%1/api/x" << false;
        QTest::newRow("another scheme") << "http://localhost:%1/api/x" << false;
        QTest::newRow("same origin") << "/api/moved" << true;
    }

    void redirectsStayWithinTheOrigin() {
        QFETCH(QString, location);
        QFETCH(bool, followed);
        ScriptedHttpsServer api;
        ScriptedHttpsServer other;
        other.setFallback([](const auto&) { return ScriptedReply{200, R"({"ok":true})"}; });
        const APIClient client = clientFor(api);
        const QByteArray target = QString(location)
                                      .replace("%1", QString::number(api.baseUrl().port()))
                                      .replace("%2", QString::number(other.baseUrl().port()))
                                      .toUtf8();
        // A 307 keeps method and body, so the followed row shows a second POST. The reply queued
        // after it is for that second request; in the other rows it stays in the queue.
        api.enqueue({307, {}, {}, false, {{"Location", target}}});
        api.enqueue({200, R"({"ok":true})"});

        const auto outcome = await(client.request<OKResponse>(
            "/api/x", "POST", QByteArray(R"({"vote":1})"), QString("secret")));
        // The other server would answer 200 to anything, so a redirect followed to it could not go
        // unnoticed.
        QVERIFY(other.requests().isEmpty());
        if (followed) {
            QVERIFY(outcome.value);
            QCOMPARE(api.log(), (QStringList{"POST /api/x", "POST /api/moved"}));
            return;
        }
        QVERIFY(outcome.transportError);
        QCOMPARE(outcome.transportError->code(), QNetworkReply::InsecureRedirectError);
        QCOMPARE(api.requests().size(), 1);
    }

    // The network stack re-sends a request whose connection closed before any reply; the key
    // stays the same, so the server can apply the write once and answer the repeat with the
    // first reply.
    void writesCarryOneIdempotencyKeyAcrossResends() {
        ScriptedHttpsServer server;
        QSet<QByteArray> applied;
        // Only requests that reach the fallback count as applied. The first one meets the queued
        // drop instead, so its key is entered when the resend arrives.
        server.setFallback([&applied](const test::RecordedRequest& request) {
            if (const auto key = request.header("Idempotency-Key"))
                applied.insert(*key);
            return ScriptedReply{200, R"({"ok":true})"};
        });
        server.enqueue(ScriptedReply::dropped());
        const APIClient client = clientFor(server);

        QVERIFY(await(client.request<OKResponse>("/api/vote", "POST", QByteArray("{}"))).value);
        QVERIFY(await(client.request<OKResponse>("/api/vote", "POST", QByteArray("{}"))).value);
        QVERIFY(await(client.request<OKResponse>("/api/data", "GET")).value);

        // In order: the first write and its resend, the second write, the GET. Equal keys at 0 and
        // 1 but a new one at 2 tell a resend from a new vote, and the GET has none, so the set
        // holds two keys.
        const auto& requests = server.requests();
        QCOMPARE(requests.size(), 4); // the first write was sent twice
        const auto key = [&](int i) { return requests.at(i).header("Idempotency-Key"); };
        QVERIFY(key(0) && !QUuid::fromString(QString::fromLatin1(*key(0))).isNull());
        QCOMPARE(key(1), key(0));
        QVERIFY(key(2) && key(2) != key(0));
        QVERIFY(!key(3));
        QCOMPARE(applied.size(), 2);
    }

    void bodilessWritesAnnounceAnEmptyBody() {
        ScriptedHttpsServer server;
        server.setFallback([](const auto&) { return ScriptedReply{200, R"({"ok":true})"}; });
        // No body is passed. The length of 0 still has to be announced, as a server may refuse a
        // POST without one, while a content type would describe nothing.
        QVERIFY(await(clientFor(server).request<OKResponse>("/api/auth/logout", "POST")).value);
        const auto& post = server.requests().at(0);
        QCOMPARE(post.header("Content-Length"), std::optional<QByteArray>("0"));
        QVERIFY(!post.header("Content-Type"));
    }

    // The time-out is for a connection that stops moving, not for a long exchange.
    void replyArrivingSlowlyButSteadilyCompletes() {
        ScriptedHttpsServer server;
        ScriptedReply slow{200, "{\"ok\":true,\"padding\":\"" + QByteArray(400, 'x') + "\"}"};
        // The body is 22 + 400 + 2 = 424 bytes, so 53 go out every 150 ms. No gap comes near the
        // 500 ms limit, though the whole reply takes more than twice as long.
        slow.trickleChunks = 8;
        slow.trickleEvery = std::chrono::milliseconds(150);
        server.enqueue(slow);
        APIClient client = clientFor(server);
        client.setTimeout(std::chrono::milliseconds(500)); // the whole reply takes 1.2 s
        const auto outcome = await(client.request<OKResponse>("/api/x", "GET"));
        QVERIFY(outcome.value);
    }

    void oversizedRepliesAreCutOff_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<int>("errorStatus");
        QTest::addColumn<QString>("message");
        const QString tooLarge = APIClient::replyTooLarge();
        // Here Content-Length gives the size away before the body; in the next row only counting
        // the bytes as they come can find it.
        QTest::newRow("announced") << 200 << 5000 << true << 0 << tooLarge;
        QTest::newRow("unannounced") << 200 << 5000 << false << 0 << tooLarge;
        QTest::newRow("within the limit") << 200 << 900 << false << -1 << QString();
        // A failure over the limit keeps its HTTP status. Its error text is cut off with the body,
        // so the generic message is expected and not the one about size.
        QTest::newRow("huge error page")
            << 500 << 100'000 << false << 500 << "Request failed (500)";
    }

    void oversizedRepliesAreCutOff() {
        QFETCH(int, status);
        QFETCH(int, bytes);
        QFETCH(bool, announced);
        QFETCH(int, errorStatus);
        QFETCH(QString, message);
        ScriptedHttpsServer server;
        const QByteArray prefix = status == 200 ? "{\"ok\":true,\"pad\":\"" : "{\"error\":\"";
        // Pads the JSON to exactly the size asked for: for 900 bytes the prefix has 18, the
        // closing quote and brace 2, which leaves 880 for x.
        ScriptedReply reply{status, prefix + QByteArray(bytes - prefix.size() - 2, 'x') + "\"}"};
        reply.announceLength = announced;
        server.enqueue(reply);
        APIClient client = clientFor(server);
        client.setReplyLimit(1000);

        const auto outcome = await(client.request<OKResponse>("/api/x", "GET"));
        if (errorStatus < 0) {
            QVERIFY(outcome.value);
            return;
        }
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->status(), errorStatus);
        QCOMPARE(outcome.apiError->message(), message);
    }

    // Past a few kilobytes a reply is decoded on a worker thread; the result is the same.
    void largeRepliesDecodeTheSame_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        // Twice the threshold, so both rows lie above it whatever its value; the second lacks ok
        // and has to fail as a small reply would.
        const QByteArray padding(APIClient::offThreadDecodeFrom * 2, 'x');
        QTest::newRow("valid") << QByteArray("{\"ok\":true,\"p\":\"" + padding + "\"}") << true;
        QTest::newRow("invalid") << QByteArray("{\"p\":\"" + padding + "\"}") << false;
    }

    void largeRepliesDecodeTheSame() {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        ScriptedHttpsServer server;
        server.enqueue({200, body});
        const auto outcome = await(clientFor(server).request<OKResponse>("/api/x", "GET"));
        QCOMPARE(bool(outcome.value), decodes);
        if (!decodes)
            QCOMPARE(outcome.apiError->message(), APIClient::unexpectedResponse());
    }

    // Whoever owns the client goes away: requests in flight end instead of waiting for ever.
    void shutdownEndsRequestsInFlight() {
        ScriptedHttpsServer server;
        server.enqueue(ScriptedReply::hanging());
        // Unlike the handle passed to one request, this one covers whatever the client sends.
        // Declared before the client, so it is destroyed after it.
        auto shutdown = std::make_unique<Cancellation>();
        APIClient client = clientFor(server);
        client.setShutdown(shutdown.get());
        connect(&server, &ScriptedHttpsServer::requestReceived, shutdown.get(),
                &Cancellation::cancel);
        QVERIFY(await(client.request<OKResponse>("/api/x", "GET")).cancelled);
        QVERIFY(await(client.request<OKResponse>("/api/y", "GET")).cancelled);
        QCOMPARE(server.requests().size(), 1);
    }

    void jsonIsCompactAndRefusesNonFiniteNumbers() {
        const QJsonObject map{{"email", "a@b.c"},
                              {"n", 1.5},
                              {"list", QJsonArray{1, "x"}},
                              {"nested", QJsonObject{{"flag", true}}},
                              {"none", QJsonValue()}};
        const QByteArray text = APIClient::json(map);
        // No value in the map holds a space, so one in the text could only come from indentation
        // or separators.
        QVERIFY(!text.contains(' ') && !text.contains('\n'));
        QCOMPARE(QJsonDocument::fromJson(text).object(), map);

        // Nested, so the check has to go below the top level. Qt's own writer would put null in
        // place of the infinity, and the server would get a value nobody sent.
        const QJsonObject bad{
            {"nested", QJsonObject{{"x", std::numeric_limits<double>::infinity()}}}};
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, APIClient::json(bad));
    }

    void segmentEscapesEverythingButUnreserved_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        // Escaped from UTF-8: ç is the two bytes C3 A7, and the slash becomes %2F so it cannot
        // split the segment.
        QTest::newRow("space slash cedilla") << QString("a b/ç") << "a%20b%2F%C3%A7";
        QTest::newRow("unreserved") << QString("AZaz09-._~") << "AZaz09-._~";
        QTest::newRow("reserved") << QString("?#%&+") << "%3F%23%25%26%2B";
        // Half a surrogate pair has no UTF-8 form; the result is empty instead of a replacement
        // character.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << "";
        // A dot is unreserved and stays as it is inside other text, but a segment of just one or
        // two dots is a path instruction, so these two are escaped. Three dots have no special
        // meaning.
        QTest::newRow("dot") << QString(".") << "%2E";
        QTest::newRow("dot dot") << QString("..") << "%2E%2E";
        QTest::newRow("three dots") << QString("...") << "...";
    }

    void segmentEscapesEverythingButUnreserved() {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(APIClient::segment(text), escaped);
    }

    // Ids fill the table's route one segment each; text that is not valid UTF-16 leaves its
    // segment empty, which no route takes.
    void pathFillsTheRouteWithEscapedIds_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << QString("m1") << "/api/rondevo/meetings/m1/respond";
        // Unescaped, the slash would add a segment and the question mark would start the query,
        // leaving /respond outside the path.
        QTest::newRow("slash and query")
            << QString("a/b?c") << "/api/rondevo/meetings/a%2Fb%3Fc/respond";
        QTest::newRow("Vietnamese")
            << QString("Đà") << "/api/rondevo/meetings/%C4%90%C3%A0/respond";
        QTest::newRow("lone surrogate")
            << QString(QChar(0xD800)) << "/api/rondevo/meetings//respond";
    }
    void pathFillsTheRouteWithEscapedIds() {
        QFETCH(QString, id);
        QFETCH(QString, path);
        QCOMPARE(APIClient::path(rondevo::api::Route::respondToMeeting, {id}), path);
    }

    // A value from outside never reaches a header as it is: a line break in a token would end
    // the Authorization header and start headers, or a second request, of its own.
    void headerValuesWithControlCharactersAreRefusedUnsent_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("contentType");
        // A bad token gives 401, the status a server uses for a rejected one; a bad content type
        // gives 0.
        QTest::addColumn<int>("status");
        const QString json = "application/json";
        QTest::newRow("CR LF in the token") << QString("tok\r\nX-Smuggled: 1") << json << 401;
        QTest::newRow("a second request in the token")
            << QString("tok\r\n\r\nPOST /api/rondevo/smuggled HTTP/1.1\r\nHost: x") << json << 401;
        QTest::newRow("LF alone") << QString("tok\nX: 1") << json << 401;
        // The length is given because the NUL would otherwise end the string after "tok".
        QTest::newRow("NUL") << QString::fromLatin1("tok\0x", 5) << json << 401;
        QTest::newRow("tab") << QString("tok\tx") << json << 401;
        QTest::newRow("DEL") << QString("tok\x7fx") << json << 401;
        QTest::newRow("space") << QString("tok x") << json << 401;
        QTest::newRow("not ASCII") << QString("tokén") << json << 401;
        // An empty string is still a token that was passed, unlike no token at all, so it is
        // refused instead of sent without Authorization.
        QTest::newRow("empty") << QString("") << json << 401;
        QTest::newRow("CR LF in the content type")
            << QString("tok") << QString("text/plain\r\nX-Smuggled: 1") << 0;
    }

    void headerValuesWithControlCharactersAreRefusedUnsent() {
        QFETCH(QString, token);
        QFETCH(QString, contentType);
        QFETCH(int, status);
        ScriptedHttpsServer server;
        server.setFallback([](const auto&) { return ScriptedReply{200, R"({"ok":true})"}; });
        const auto outcome = await(clientFor(server).request<OKResponse>(
            "/api/x", "POST", QByteArray("{}"), token, contentType));
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->status(), status);
        QTRY_VERIFY_WITH_TIMEOUT(server.requests().isEmpty(), 200);
        QVERIFY(server.requests().isEmpty());
    }

    void tokensThatCanBeSent_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("usable");
        QTest::newRow("hex") << QString("0123abcdef") << true;
        // The punctuation of base64 and base64url, with = as padding, has to pass; whitespace,
        // control characters and an empty token do not.
        QTest::newRow("base64url and padding") << QString("a-b_c.d~e+f/g==") << true;
        QTest::newRow("CR") << QString("a\rb") << false;
        QTest::newRow("space") << QString("a b") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void tokensThatCanBeSent() {
        QFETCH(QString, token);
        QFETCH(bool, usable);
        QCOMPARE(APIClient::isUsableToken(token.toStdString()), usable);
    }

    // "." and ".." would be dot segments, which resolution removes: an id ".." would send the
    // request to the route above. Escaped, they are dot segments still (the URL parser
    // decodes an escaped dot), so such a path is refused before anything is sent.
    void dotSegmentsNeverLeaveTheirPlace_data() {
        QTest::addColumn<QString>("path");
        // segment("..") gives %2E%2E, so the first rows test the escaped form the app itself would
        // produce, and the later ones a path written by hand, with raw dots, mixed case or a query
        // right behind the dot.
        QTest::newRow("id ..") << "/api/rondevo/notifications/" + APIClient::segment("..") +
                                      "/read";
        QTest::newRow("id .") << "/api/rondevo/notifications/" + APIClient::segment(".") + "/read";
        QTest::newRow("two ids ..") << "/api/rondevo/profiles/" + APIClient::segment("..") + "/" +
                                           APIClient::segment("..") + "/avatar";
        QTest::newRow("raw ..") << QString("/api/rondevo/notifications/../read");
        QTest::newRow("escaped lower case") << QString("/api/rondevo/%2e%2E/read");
        QTest::newRow("escaped, before a query") << QString("/api/rondevo/%2E?x=1");
    }

    void dotSegmentsNeverLeaveTheirPlace() {
        QFETCH(QString, path);
        ScriptedHttpsServer server;
        server.setFallback([](const auto&) { return ScriptedReply{200, R"({"ok":true})"}; });
        const auto outcome = await(
            clientFor(server).request<OKResponse>(path, "PATCH", QByteArray("{}"), QString("t")));
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->message(), QString("Invalid API URL"));
        QVERIFY(server.requests().isEmpty());
    }

    void dotsInsideIdsStayAsTheyAre() {
        ScriptedHttpsServer server;
        server.setFallback([](const auto&) { return ScriptedReply{200, R"({"ok":true})"}; });
        // Only whole segments of one or two dots are special. These three pass through segment()
        // unchanged and reach the server as written.
        const QString path = "/api/x/" + APIClient::segment("...") + "/" +
                             APIClient::segment("a.b") + "/" + APIClient::segment(".x");
        QVERIFY(await(clientFor(server).request<OKResponse>(path, "GET")).value);
        QCOMPARE(server.log(), QStringList{"GET /api/x/.../a.b/.x"});
    }

    // A write follows only a redirect that keeps its method, within the origin, a couple of
    // times: the network stack would turn a vote into a GET after a 302 or 303, and the GET's
    // answer would pass for the vote's.
    void writesNeverFollowARedirectThatChangesTheMethod_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("loop");
        // The exact log the server should end with, so a redirect followed wrongly shows as an
        // extra line even if its reply was a success.
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<int>("errorStatus"); // -1: a transport error
        QTest::addColumn<QString>("message");
        const QString unexpected = APIClient::unexpectedResponse();
        const QString tooMany = "The server redirected the request too many times.";
        const QStringList once{"POST /api/vote"};
        QTest::newRow("POST 301") << QByteArray("POST") << 301 << false << once << 0 << unexpected;
        QTest::newRow("POST 302") << QByteArray("POST") << 302 << false << once << 0 << unexpected;
        QTest::newRow("POST 303") << QByteArray("POST") << 303 << false << once << 0 << unexpected;
        QTest::newRow("PATCH 303") << QByteArray("PATCH") << 303 << false
                                   << QStringList{"PATCH /api/vote"} << 0 << unexpected;
        QTest::newRow("DELETE 302") << QByteArray("DELETE") << 302 << false
                                    << QStringList{"DELETE /api/vote"} << 0 << unexpected;
        QTest::newRow("POST 308 followed")
            << QByteArray("POST") << 308 << false
            << QStringList{"POST /api/vote", "POST /api/moved"} << 200 << QString();
        // The original and two follow-ups make three; a read in the last row is allowed five
        // follow-ups, which makes six.
        QTest::newRow("POST 307 loop")
            << QByteArray("POST") << 307 << true
            << QStringList{"POST /api/vote", "POST /api/vote", "POST /api/vote"} << -1 << tooMany;
        QTest::newRow("GET 302 loop")
            << QByteArray("GET") << 302 << true << QStringList(6, "GET /api/vote") << -1 << tooMany;
    }

    void writesNeverFollowARedirectThatChangesTheMethod() {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(bool, loop);
        QFETCH(QStringList, sent);
        QFETCH(int, errorStatus);
        QFETCH(QString, message);
        ScriptedHttpsServer server;
        // The redirects keep the connection open: the network stack sends a request again when
        // the connection it went out on closes under it, which would blur the count.
        ScriptedReply redirect{
            status, {}, {}, false, {{"Location", loop ? "/api/vote" : "/api/moved"}}};
        redirect.keepAlive = true;
        // In a loop, /api/vote redirects to itself each time. Otherwise the one queued redirect
        // answers first and this takes over with 200 for whatever follows, so a vote turned into a
        // GET would look like a success.
        server.setFallback([&](const test::RecordedRequest& request) {
            if (loop && request.target == "/api/vote")
                return redirect;
            return ScriptedReply{200, R"({"ok":true})"};
        });
        if (!loop)
            server.enqueue(redirect);
        const QByteArray body = method == "GET" ? QByteArray() : QByteArray(R"({"vote":1})");
        const auto outcome = await(clientFor(server).request<OKResponse>(
            "/api/vote", method, method == "GET" ? std::nullopt : std::optional(body),
            QString("secret")));
        QCOMPARE(server.log(), sent);
        // A 308 keeps the method: body and key must be the same on both hops, so that the server
        // can recognise the write.
        if (errorStatus == 200) {
            QVERIFY(outcome.value);
            QCOMPARE(server.requests().last().body, body);
            QCOMPARE(server.requests().last().header("Idempotency-Key"),
                     server.requests().first().header("Idempotency-Key"));
        } else if (errorStatus < 0) {
            QVERIFY(outcome.transportError);
            QCOMPARE(outcome.transportError->code(), QNetworkReply::TooManyRedirectsError);
            QCOMPARE(outcome.transportError->message(), message);
        } else {
            QVERIFY(outcome.apiError);
            QCOMPARE(outcome.apiError->status(), errorStatus);
            QCOMPARE(outcome.apiError->message(), message);
        }
    }

    // Too many headers or too large ones end the request as soon as they are in, however long
    // the time-out is.
    void headerFloodsFailPromptly_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("keepAlive"); // the flood first, and the connection left open
        QTest::newRow("101 headers") << 101 << 10 << false;
        QTest::newRow("1000 headers") << 1000 << 10 << false;
        // 80 KiB in a single header and, in the next row, 20 times 4 KiB: the same total, so the
        // bound is on the sum and not just on one line.
        QTest::newRow("one of 80 KiB") << 1 << (80 << 10) << false;
        QTest::newRow("twenty of 4 KiB") << 20 << (4 << 10) << false;
        QTest::newRow("one of 8 MiB") << 1 << (8 << 20) << false;
        // Left open, the connection gives no end to react to, so the client must judge the headers
        // as they come.
        QTest::newRow("101 headers, kept alive") << 101 << 10 << true;
        QTest::newRow("one of 8 MiB, kept alive") << 1 << (8 << 20) << true;
    }

    void headerFloodsFailPromptly() {
        QFETCH(int, count);
        QFETCH(int, size);
        QFETCH(bool, keepAlive);
        ScriptedHttpsServer server;
        ScriptedReply flood{200, R"({"ok":true})"};
        for (int i = 0; i < count; ++i)
            flood.headers.append({"X-Flood-" + QByteArray::number(i), QByteArray(size, 'a')});
        flood.keepAlive = keepAlive;
        flood.headersFirst = keepAlive;
        server.enqueue(flood);
        APIClient client = clientFor(server);
        // Long enough that only a prompt refusal can end the request in time.
        client.setTimeout(std::chrono::seconds(20));
        const auto outcome = await(client.request<OKResponse>("/api/x", "GET"));
        // A time-out would be a transport error, so an API error here shows that the headers
        // themselves were refused.
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->message(), APIClient::unexpectedResponse());
    }

    void headersWithinTheBoundsPass() {
        ScriptedHttpsServer server;
        ScriptedReply many{200, R"({"ok":true})"};
        // 90 headers of 500 bytes come to 45,000 bytes before their names, so both count and size
        // stay below the rows refused above.
        for (int i = 0; i < 90; ++i)
            many.headers.append({"X-Header-" + QByteArray::number(i), QByteArray(500, 'a')});
        server.enqueue(many);
        QVERIFY(await(clientFor(server).request<OKResponse>("/api/x", "GET")).value);
    }

    // A reply that keeps moving, but too slowly, ends with the time-out all the same: below the
    // rate floor once its headers are in, or at its deadline.
    void replyTooSlowTimesOut_data() {
        QTest::addColumn<int>("chunks");
        QTest::addColumn<int>("every");    // ms between chunks
        QTest::addColumn<int>("floor");    // bytes per window
        QTest::addColumn<int>("deadline"); // ms
        QTest::addColumn<bool>("completes");
        // 400 bytes, a byte every 20 ms: never idle for the 1 s time-out.
        QTest::newRow("dripping below the floor") << 400 << 20 << 100 << 60'000 << false;
        // 8 pieces at 100 ms are done in 800 ms, with around 300 bytes in a 600 ms window against
        // a floor of 20. The next row would pass the floor as well but needs 1200 ms, twice its
        // deadline.
        QTest::newRow("steady over the floor") << 8 << 100 << 20 << 60'000 << true;
        QTest::newRow("steady past the deadline") << 8 << 150 << 20 << 600 << false;
    }

    void replyTooSlowTimesOut() {
        QFETCH(int, chunks);
        QFETCH(int, every);
        QFETCH(int, floor);
        QFETCH(int, deadline);
        QFETCH(bool, completes);
        ScriptedHttpsServer server;
        ScriptedReply slow{200, "{\"ok\":true,\"padding\":\"" + QByteArray(380, 'x') + "\"}"};
        // The body is 404 bytes. In 400 chunks the server rounds up to 2 bytes each, so a 600 ms
        // window holds about 60, under the floor of 100, while the 20 ms gaps stay far from the
        // idle time-out.
        slow.trickleChunks = chunks;
        slow.trickleEvery = std::chrono::milliseconds(every);
        server.enqueue(slow);
        APIClient client = clientFor(server);
        client.setTimeout(std::chrono::milliseconds(1000));
        client.setRateFloor(floor, std::chrono::milliseconds(600));
        client.setDeadlines(std::chrono::milliseconds(deadline),
                            std::chrono::milliseconds(deadline));
        const auto outcome = await(client.request<OKResponse>("/api/x", "GET"));
        if (completes) {
            QVERIFY(outcome.value);
            return;
        }
        QVERIFY(outcome.transportError);
        QCOMPARE(outcome.transportError->code(), QNetworkReply::TimeoutError);
        QCOMPARE(outcome.transportError->message(), APIClient::timedOut());
    }

    // The deadline is the request's, not each hop's: two redirects that each stay within it
    // do not add up to more.
    void deadlineSpansRedirects() {
        ScriptedHttpsServer server;
        ScriptedReply first{
            302, QByteArray(80, ' '), "text/plain", false, {{"Location", "/api/b"}}};
        // Each reply takes 8 × 50 = 400 ms, within the 600 ms deadline, but one after the other
        // they take 800. A deadline started anew for each hop would let the request complete.
        first.trickleChunks = 8;
        first.trickleEvery = std::chrono::milliseconds(50);
        ScriptedReply second{200, "{\"ok\":true,\"p\":\"" + QByteArray(80, 'x') + "\"}"};
        second.trickleChunks = 8;
        second.trickleEvery = std::chrono::milliseconds(50);
        server.enqueue(first);
        server.enqueue(second);
        APIClient client = clientFor(server);
        client.setDeadlines(std::chrono::milliseconds(600), std::chrono::milliseconds(600));
        const auto outcome = await(client.request<OKResponse>("/api/a", "GET"));
        QCOMPARE(server.log(), (QStringList{"GET /api/a", "GET /api/b"}));
        QVERIFY(outcome.transportError);
        QCOMPARE(outcome.transportError->code(), QNetworkReply::TimeoutError);
    }

    // The server compresses every larger JSON reply. The client asks for gzip by name, so the
    // network stack leaves the body as it came and the client inflates it on a worker thread,
    // within the reply limit.
    void compressedRepliesAreInflatedWithinTheLimit_data() {
        QTest::addColumn<QByteArray>("body"); // sent compressed unless `raw`
        QTest::addColumn<bool>("raw");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("outcome"); // empty: decoded
        const QByteArray padding(APIClient::offThreadDecodeFrom * 2, 'x');
        QTest::newRow("small") << QByteArray(R"({"ok":true})") << false << 200 << QString();
        QTest::newRow("large") << QByteArray("{\"ok\":true,\"p\":\"" + padding + "\"}") << false
                               << 200 << QString();
        // About 3 MiB of one letter compress to a few kilobytes, well under the 1 MiB limit set
        // below, so the limit has to be applied to the inflated bytes.
        QTest::newRow("inflates past the limit")
            << QByteArray("{\"ok\":true,\"p\":\"" + QByteArray(3 << 20, 'x') + "\"}") << false
            << 200 << APIClient::replyTooLarge();
        // Plain JSON labelled as gzip. It would decode if taken as it is, so the label alone makes
        // it fail.
        QTest::newRow("not gzip") << QByteArray("{\"ok\":true}") << true << 200
                                  << APIClient::unexpectedResponse();
        // A gzip stream ends in 8 bytes of checksum and length. Without the last 6 the data is all
        // there but its end is not, and that must not pass for a whole reply.
        QTest::newRow("cut short")
            << ScriptedReply::gzipped("{\"ok\":true,\"p\":\"" + padding + "\"}").chopped(6) << true
            << 200 << APIClient::unexpectedResponse();
        // Error bodies are inflated too, or the message could not be read.
        QTest::newRow("failure body") << QByteArray(R"({"error":"Title is required"})") << false
                                      << 422 << "Title is required";
    }

    void compressedRepliesAreInflatedWithinTheLimit() {
        QFETCH(QByteArray, body);
        QFETCH(bool, raw);
        QFETCH(int, status);
        QFETCH(QString, outcome);
        ScriptedHttpsServer server;
        ScriptedReply reply{status, body};
        // Raw bodies get just the label, as they are either not gzip or already compressed; for
        // the others the server compresses and labels.
        if (raw)
            reply.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
        else
            reply.gzip = true;
        server.enqueue(reply);
        APIClient client = clientFor(server);
        client.setReplyLimit(1 << 20);
        const auto result = await(client.request<OKResponse>("/api/x", "GET"));
        QCOMPARE(server.requests().value(0).header("Accept-Encoding"),
                 std::optional<QByteArray>("gzip"));
        if (outcome.isEmpty()) {
            QVERIFY(result.value);
            return;
        }
        QVERIFY(result.apiError);
        QCOMPARE(result.apiError->message(), outcome);
    }

    void encodingsNotAskedForAreRefused() {
        ScriptedHttpsServer server;
        // The body is plain valid JSON, so only the Content-Encoding line can cause the refusal.
        server.enqueue(
            {200, R"({"ok":true})", "application/json", false, {{"Content-Encoding", "br"}}});
        const auto outcome = await(clientFor(server).request<OKResponse>("/api/x", "GET"));
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->message(), APIClient::unexpectedResponse());
    }

    void multipartBodyIsByteExact() {
        // Holds a NUL and a CR LF, as image data may, so text handling would cut or change it. The
        // length of 8 is given because the literal would otherwise stop at the NUL.
        const QByteArray jpeg("\xFF\xD8\xFF\x00\r\n\xFF\xD9", 8);
        const QByteArray expected =
            "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"avatar.jpg\"\r\n"
            "Content-Type: image/jpeg\r\n\r\n" +
            jpeg + "\r\n--B--\r\n";
        // A fixed boundary makes the comparison possible byte by byte: --B opens the part and
        // --B-- closes the body.
        QCOMPARE(APIClient::multipartJPEG(jpeg, "B"), expected);
    }
};

// Runs on a QCoreApplication, without a display. The moc output is included because the Q_OBJECT
// class is declared in a source file.
QTEST_GUILESS_MAIN(TestAPIClient)
#include "tst_apiclient.moc"
