#include "api/Endpoints.h"
#include "support/TestServer.h"

#include <QTest>

using namespace rondevo;
using namespace rondevo::server::testing;
using namespace std::chrono_literals;

// The server answers the routes of the endpoint table, each with the body limit the table
// gives its kind of body.
class HttpRoutesTest : public QObject {
    Q_OBJECT

    TestServer server; // the operator's defaults, a development outbox, no tile file

private slots:
    void initTestCase() { server.start(); }

    void servesEveryRouteOfTheTable() {
        const server::Router& router = server.application().router();
        for (const api::Endpoint& entry : api::endpoints()) {
            const bool expected = entry.served != api::Served::withTiles;
            QVERIFY2(router.serves(entry) == expected,
                     (std::string(entry.method) + " " + std::string(entry.pattern)).c_str());
        }
    }

    // Decided on the header's Content-Length: no body is sent. A size within its route's limit
    // goes on to the token check, which refuses it; one over the limit is refused for its size.
    void takesEachRouteBodyLimitFromTheTable_data() {
        QTest::addColumn<int>("route");
        QTest::addColumn<qulonglong>("length");
        QTest::addColumn<int>("status");
        const auto avatar = int(api::Route::uploadAvatar);
        const auto rename = int(api::Route::renameProfile);
        QTest::newRow("JSON route, one byte over")
            << rename << qulonglong(api::defaultJsonBodyBytes + 1) << 413;
        QTest::newRow("JSON route, at the limit")
            << rename << qulonglong(api::defaultJsonBodyBytes) << 401;
        QTest::newRow("avatar, over the JSON limit")
            << avatar << qulonglong(api::defaultJsonBodyBytes + 1) << 401;
        QTest::newRow("avatar, at its limit")
            << avatar << qulonglong(api::defaultPictureBodyBytes) << 401;
        QTest::newRow("avatar, one byte over its limit")
            << avatar << qulonglong(api::defaultPictureBodyBytes + 1) << 413;
    }
    void takesEachRouteBodyLimitFromTheTable() {
        QFETCH(int, route);
        QFETCH(qulonglong, length);
        QFETCH(int, status);
        const api::Endpoint& entry = api::endpoint(api::Route(route));
        const auto connection = server.connect();
        connection->send(std::string(entry.method) + " " + api::path(entry.route, {"someone"}) +
                         " HTTP/1.1\r\nHost: localhost\r\nContent-Length: " +
                         std::to_string(length) + "\r\n\r\n");
        const std::optional<Reply> reply = connection->receive(5s);
        QVERIFY(reply);
        QCOMPARE(reply->status, status);
    }
};

QTEST_GUILESS_MAIN(HttpRoutesTest)
#include "tst_http_routes.moc"
