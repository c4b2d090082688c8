/*
 * Runs table-driven checks against one real server, started once with small limits and shared by
 * the test functions below. Most tests write raw request bytes to a connection of their own, so
 * that malformed framing reaches the server exactly as typed, and then read the replies back in
 * order. What happens to the connection afterwards is checked as carefully as the status: a second
 * request or a further read shows whether it still answers. The _data functions fill the tables,
 * and the test of the same name runs once for each row.
 */
#include "support/TestServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Lets std::string serve as a column type in addColumn and QFETCH. The macro has to stand at
// global scope, ahead of those uses.
Q_DECLARE_METATYPE(std::string)

using namespace rondevo::server::testing;
using namespace std::chrono_literals;

namespace {

// Builds a chunked body from whole chunks of 1000 bytes, so the total is rounded up: 9000 gives
// nine chunks, 9500 would give ten, and 0 gives the terminator alone. The size line "3e8" is 1000
// in hexadecimal and must change together with the chunk length.
std::string chunked(std::size_t total) {
    std::string body;
    const std::string chunk(1000, 'x');
    for (std::size_t sent = 0; sent < total; sent += chunk.size())
        body += "3e8\r\n" + chunk + "\r\n";
    return body + "0\r\n\r\n";
}

// Returns the request as bytes without sending it, so that a table row can hold it or a test can
// append it to other requests.
std::string post(const std::string& target, const std::string& body,
                 const std::string& method = "POST") {
    return HttpsConnection::formatRequest(method, target, body, {});
}

// A complete request, blank line included. Tests send it after another request to learn whether
// the connection still answers, and where the next reply begins.
const std::string health = "GET /api/health HTTP/1.1\r\nHost: localhost\r\n\r\n";

} // namespace

// The listener's answers to broken, oversized, slow and misrouted requests: each gets its
// status with the {"error": …} body, and the server goes on serving.
class HttpTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The limits are set before start() and kept low so that short inputs can cross them. The
        // rows depend on their order: 4096 for headers, 8192 for JSON, 65536 for avatars. The
        // timeout must stay well below the 5 s the tests wait for a reply, or the 408 rows would
        // give up first.
        server.options().maxHeaderBytes = 4096;
        server.options().maxJsonBodyBytes = 8192;
        server.options().maxAvatarBytes = 64 * 1024;
        server.options().requestTimeout = 700ms;
        server.start();
    }

    void answersBadInputAndKeepsServing_data() {
        // Values in a row must follow this order and these types. Qt Test stores a bare string
        // literal as a QString, which suits the error column, but literal request bytes need the
        // std::string(...) wrapper.
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error"); // empty: any message
        QTest::addColumn<bool>("connectionStays");

        const std::string login = "/api/auth/login";
        const std::string avatar = "/api/rondevo/profiles/someone/avatar";

        QTest::newRow("garbage request line")
            << std::string("HELLO WORLD\r\n\r\n") << 400 << "Malformed request" << false;
        QTest::newRow("request line without version")
            << std::string("GET /api/health\r\n\r\n") << 400 << "Malformed request" << false;
        QTest::newRow("header line without colon")
            << std::string("GET /api/health HTTP/1.1\r\nHost localhost\r\n\r\n") << 400
            << "Malformed request" << false;
        QTest::newRow("two different lengths")
            << "POST " + login +
                   " HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2\r\nContent-Length: "
                   "3\r\n\r\n{}"
            << 400 << "Malformed request" << false;
        QTest::newRow("chunk size that is not hexadecimal")
            << "POST " + login +
                   " HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n"
                   "0\r\n\r\n"
            << 400 << "Malformed request" << false;
        // Framing a proxy could read otherwise: the rest would run as a second request.
        const std::string smuggled = "GET /api/health HTTP/1.1\r\nHost: localhost\r\n\r\n";
        // Each row carries a complete health request behind the refused header. If the server ran
        // it, a second reply would arrive and the connectionStays check would fail. Even "gzip,
        // chunked", which does end in chunked, is expected to be refused.
        for (const char* coding :
             {"xchunked", "gzip", "chunked, identity", "identity", "gzip, chunked"})
            QTest::newRow(("Transfer-Encoding: " + std::string(coding)).c_str())
                << "POST " + login +
                       " HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: " + coding + "\r\n\r\n" +
                       smuggled
                << 400 << "Malformed request" << false;
        QTest::newRow("Transfer-Encoding twice")
            << "POST " + login +
                   " HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n"
                   "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
                   smuggled
            << 400 << "Malformed request" << false;
        // The chunked body "0\r\n\r\n" is exactly 5 bytes, so both headers agree on where it ends.
        // The request is still refused: having both is enough.
        QTest::newRow("Content-Length and Transfer-Encoding")
            << "POST " + login +
                   " HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5\r\n"
                   "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
                   smuggled
            << 400 << "Malformed request" << false;
        QTest::newRow("HTTP/1.1 without Host") << std::string("GET /api/health HTTP/1.1\r\n\r\n")
                                               << 400 << "Malformed request" << false;
        QTest::newRow("two Host headers")
            << std::string("GET /api/health HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n") << 400
            << "Malformed request" << false;

        // Decoded, a%2Fb would become a/b and read as two segments. The header itself is well
        // framed, so the connection goes on.
        QTest::newRow("encoded slash inside a path segment")
            << std::string("GET /api/rondevo/profiles/a%2Fb/avatar HTTP/1.1\r\nHost: x\r\n\r\n")
            << 400 << "Malformed request target" << true;

        QTest::newRow("header over the limit")
            << "GET /api/health HTTP/1.1\r\nHost: localhost\r\nX-Filler: " +
                   std::string(5000, 'a') + "\r\n\r\n"
            << 413 << "Request header too large" << false;
        // 9000 spaces are not JSON either, so expecting 413 rather than 400 shows that the size
        // decides first.
        QTest::newRow("JSON body over the limit")
            << post(login, std::string(9000, ' ')) << 413 << "Request body too large" << false;
        // No length is announced here, so the excess shows only as chunks arrive: eight hold 8000
        // bytes, and the ninth passes 8192.
        QTest::newRow("chunked JSON body over the limit")
            << "POST " + login +
                   " HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n" +
                   chunked(9000)
            << 413 << "Request body too large" << false;
        // 71680 bytes against a limit of 65536. The next row uses the same route and gets 401, so
        // an oversized body is refused for its size before the missing sign-in counts.
        QTest::newRow("avatar over the avatar limit")
            << post(avatar, std::string(70 * 1024, 'j'), "PATCH") << 413 << "Request body too large"
            << false;
        // Over the JSON limit, within the avatar limit: the route takes it from a signed-in
        // user only, and says so before reading it (so the connection ends, mid-request).
        QTest::newRow("avatar over the JSON limit is fine")
            << post(avatar, std::string(20 * 1024, 'j'), "PATCH") << 401 << "" << false;
        // The bytes FF and FE cannot occur in UTF-8. The body has been read to its end by then, so
        // the connection stays usable.
        QTest::newRow("JSON body that is not UTF-8")
            << post(login, "{\"email\":\"a\xff\xfe@b.c\",\"password\":\"x\"}") << 400
            << "Request body must be UTF-8 text" << true;
        QTest::newRow("path that is not UTF-8")
            << std::string("GET /api/rondevo/meetings/%FF%FE HTTP/1.1\r\nHost: x\r\n\r\n") << 404
            << "Not found" << true;
        // C3 opens a two-byte sequence that 28 cannot continue. The answer matches the row above,
        // but this request has a body, and here the connection is expected to end.
        QTest::newRow("path that is not UTF-8, with a body")
            << post("/api/rondevo/meetings/%C3%28/respond", R"({"status":"accepted"})", "PATCH")
            << 404 << "Not found" << false;
        QTest::newRow("query that is not UTF-8")
            << std::string("GET /api/geocode/search?q=%FF HTTP/1.1\r\nHost: x\r\n\r\n") << 400
            << "Malformed request target" << true;

        // Announces 100 bytes and sends 9, so the server waits until its 700 ms run out.
        QTest::newRow("body shorter than its Content-Length")
            << "POST " + login +
                   " HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
                   "Content-Length: 100\r\n\r\n{\"email\":"
            << 408 << "Request timed out" << false;
        // The blank line that would end the header is missing, which leaves the server waiting for
        // more until the timeout.
        QTest::newRow("header never finished")
            << std::string("GET /api/health HTTP/1.1\r\nHost: localhost\r\n") << 408
            << "Request timed out" << false;

        QTest::newRow("unknown route")
            << std::string("GET /api/nothing HTTP/1.1\r\nHost: x\r\n\r\n") << 404 << "Not found"
            << true;
        QTest::newRow("wrong method")
            << std::string("DELETE /api/health HTTP/1.1\r\nHost: x\r\n\r\n") << 405
            << "Method not allowed" << true;
        // The empty error accepts any wording, though the test still demands a message that is not
        // empty.
        QTest::newRow("wrong JSON types on a real route")
            << post(login, R"({"email":5,"password":true})") << 400 << "" << true;
        QTest::newRow("body that is not JSON")
            << post(login, R"({"email":"a@b.c","password")") << 400 << "" << true;
    }
    void answersBadInputAndKeepsServing() {
        QFETCH(std::string, bytes);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(bool, connectionStays);

        // A fresh connection for each row, because many rows end theirs.
        const auto connection = server.connect();
        connection->send(bytes);
        const std::optional<Reply> reply = connection->receive(5s);
        QVERIFY(reply);
        QCOMPARE(reply->status, status);
        QCOMPARE(QString::fromStdString(reply->headers.at("content-type")),
                 QString("application/json"));
        const QJsonObject body =
            QJsonDocument::fromJson(QByteArray::fromStdString(reply->body)).object();
        // Exactly one key is allowed. A body that is not a JSON object parses to an empty one and
        // fails here too.
        QCOMPARE(body.keys(), QStringList{"error"});
        QVERIFY(!body.value("error").toString().isEmpty());
        if (!error.isEmpty())
            QCOMPARE(body.value("error").toString(), error);

        // A failure inside a well-framed request leaves the connection usable; a request whose
        // framing or size went wrong ends it, since the next request's start is unknown.
        connection->send(health);
        // Silence for 3 s counts as an ended connection, so rows with connectionStays false pass
        // only when no second reply comes.
        const std::optional<Reply> next = connection->receive(3s);
        QCOMPARE(next.has_value(), connectionStays);
        if (next)
            QCOMPARE(next->status, 200);

        // Asked apart from this row's connection, so it must succeed even where that one has
        // ended.
        QCOMPARE(server.request("GET", "/api/health").status, 200);
    }

    void wrongMethodNamesTheAllowedOnes_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("allowed");
        QTest::newRow("POST route") << "PUT"
                                    << "/api/auth/login"
                                    << "POST";
        QTest::newRow("GET route") << "DELETE"
                                   << "/api/health"
                                   << "GET, HEAD";
    }
    // Compares the Allow header as exact text, so order and spacing count. A GET route must list
    // HEAD as well.
    void wrongMethodNamesTheAllowedOnes() {
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(QString, allowed);
        const Reply reply = server.request(method.toStdString(), target.toStdString(), "{}");
        QCOMPARE(reply.status, 405);
        QCOMPARE(QString::fromStdString(reply.headers.at("allow")), allowed);
    }

    // A route that wants a signed-in user answers 401 on the header alone: a client without a
    // token never gets to make the server read (and hold) its body, however large.
    void refusesABodyFromAnUnknownCallerBeforeReadingIt_data() {
        QTest::addColumn<bool>("expectContinue");
        QTest::newRow("body follows at once") << false;
        QTest::newRow("waits for 100 Continue") << true;
    }
    // The announced 60000 bytes lie below the avatar limit of 65536, so size cannot be the reason
    // for refusal. A server that waited for the body would answer 408 after 700 ms, and one that
    // invited it would answer 100; both fail the 401 check.
    void refusesABodyFromAnUnknownCallerBeforeReadingIt() {
        QFETCH(bool, expectContinue);
        const auto connection = server.connect();
        connection->send("PATCH /api/rondevo/profiles/someone/avatar HTTP/1.1\r\n"
                         "Host: localhost\r\nContent-Type: image/jpeg\r\n"
                         "Authorization: Bearer not-a-token\r\n" +
                         std::string(expectContinue ? "Expect: 100-continue\r\n" : "") +
                         "Content-Length: 60000\r\n\r\n");
        // Nothing of the body has been sent: the answer comes from the header.
        const auto reply = connection->receive(5s);
        QVERIFY(reply);
        QCOMPARE(reply->status, 401);
        QCOMPARE(QString::fromStdString(reply->headers.at("connection")), QString("close"));
        // Nothing may follow the 401, neither a late 100 nor a timeout reply.
        QVERIFY(!connection->receive(3s));
    }

    // HEAD is answered wherever GET is, with the GET's status and headers (its length among
    // them) and no body: the next reply on the connection starts right after the header.
    void answersHeadAsGetWithoutTheBody_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::newRow("health") << "/api/health" << 200;
        QTest::newRow("signed-in route without a token") << "/api/rondevo/app-data" << 401;
        QTest::newRow("missing avatar") << "/avatars/nothing.jpg" << 404;
        QTest::newRow("unknown route") << "/api/nothing" << 404;
    }
    void answersHeadAsGetWithoutTheBody() {
        QFETCH(QString, target);
        QFETCH(int, status);
        const auto connection = server.connect();
        connection->send("GET " + target.toStdString() + " HTTP/1.1\r\nHost: x\r\n\r\n");
        const auto get = connection->receive();
        QVERIFY(get);
        QCOMPARE(get->status, status);

        // Both requests go out together. Body bytes wrongly sent for HEAD would stand where the
        // health reply should start and spoil the checks on it.
        connection->send("HEAD " + target.toStdString() + " HTTP/1.1\r\nHost: x\r\n\r\n" + health);
        // Reads the header alone: content-length gives the GET's size, and waiting for that many
        // bytes would swallow the next reply.
        const auto head = connection->receiveHead();
        QVERIFY(head);
        QCOMPARE(head->status, status);
        QCOMPARE(head->headers.at("content-length"), std::to_string(get->body.size()));
        QCOMPARE(head->headers.at("content-type"), get->headers.at("content-type"));
        const auto next = connection->receive();
        QVERIFY(next);
        QCOMPARE(next->status, 200);
        QCOMPARE(next->body, std::string(R"({"ok":true})"));
    }

    // The three requests leave in one send and expect three different statuses, so a swapped or
    // dropped reply shows. The 404 in front must not end the connection.
    void answersPipelinedRequestsInOrder() {
        const auto connection = server.connect();
        connection->send("GET /api/nothing HTTP/1.1\r\nHost: x\r\n\r\n" + health +
                         post("/api/auth/login", R"({"email":1})"));
        QCOMPARE(connection->receive()->status, 404);
        QCOMPARE(connection->receive()->status, 200);
        QCOMPARE(connection->receive()->status, 400);
    }

    // curl and other clients ask before sending a large body.
    void letsAClientWaitForContinueBeforeTheBody() {
        const std::string body = R"({"email":"nobody@example.com","password":"not-the-password"})";
        const auto connection = server.connect();
        connection->send("POST /api/auth/login HTTP/1.1\r\nHost: localhost\r\n"
                         "Content-Type: application/json\r\nExpect: 100-continue\r\n"
                         "Content-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n");
        // The interim 100 arrives as a reply of its own and has to be read before the body is
        // sent. The 401 that follows is the verdict on the credentials in that body.
        QCOMPARE(connection->receive()->status, 100);
        connection->send(body);
        QCOMPARE(connection->receive()->status, 401);
    }

    // HTTP/1.1 keeps connections open by default, so the close must come from the request's
    // header. The reply has to announce it, and no further reply may follow.
    void closesWhenTheClientAsksTo() {
        const auto connection = server.connect();
        connection->send("GET /api/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        const auto reply = connection->receive();
        QCOMPARE(reply->status, 200);
        QCOMPARE(QString::fromStdString(reply->headers.at("connection")), QString("close"));
        QVERIFY(!connection->receive(2s));
    }

private:
    // One instance serves the whole run, so limits set in initTestCase hold for every test, and a
    // request that stopped the server would make later tests fail.
    TestServer server;
};

// Needs no display, as nothing here uses a GUI. The moc output is included below because the
// Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(HttpTest)
#include "tst_http.moc"
