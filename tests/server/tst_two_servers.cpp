/*
 * Starts two harnesses on the same database and data directory and sends related requests to both,
 * to check that what is done through one holds on the other. It covers cached snapshots, event
 * streams, login limits, sessions, one-time codes and repeated writes. Each test gets a new pair
 * from init. Most first make the second server look at the old state or open a stream there, then
 * change something through the first and look again.
 */
#include "RondevoHarness.h"
#include "records/Snapshot.h"
#include "records/Squad.h"
#include "support/EventStreamClient.h"

#include <QtTest>

#include <thread>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;

namespace {

// One constant for the repeated requests, so that a retry carries exactly the same body as the
// write it repeats.
const std::string squadBody =
    R"({"name":"Saturday coffee","emoji":"☕","description":"","color":"#7C3AED","memberIds":[]})";

} // namespace

// Two servers on one PostgreSQL database and one data directory, as a load balancer would put
// them, act as one server: nothing one of them knows is kept from the other.
class TwoServers : public QObject {
    Q_OBJECT

    std::unique_ptr<RondevoHarness> first_;
    std::unique_ptr<RondevoHarness> second_;

private slots:
    void init() {
        first_ = std::make_unique<RondevoHarness>();
        // The first harness must exist already, because the second takes its database and data
        // directory from the first one's options.
        second_ = std::make_unique<RondevoHarness>([this](Options& options) {
            options.database = first_->options().database;
            options.dataDirectory = first_->options().dataDirectory;
        });
    }
    void cleanup() {
        // The second goes first, since it works on the database and directory that belong to the
        // first.
        second_.reset();
        first_.reset();
    }

    // The second server has already built and kept the snapshot when the first one writes.
    void aWriteThroughOneIsReadThroughTheOther() {
        const auto mai = first_->signIn("mai");
        const Reply before = second_->call("GET", "/api/rondevo/app-data", mai.token);
        QCOMPARE(before.status, 200);
        QVERIFY(before.body.find("Mai Tran") == std::string::npos);

        QCOMPARE(first_
                     ->call("PATCH", "/api/rondevo/profiles/" + mai.id + "/name", mai.token,
                            R"({"fullName":"Mai Tran"})")
                     .status,
                 200);
        const Reply after = second_->call("GET", "/api/rondevo/app-data", mai.token);
        QCOMPARE(after.status, 200);
        QVERIFY(after.body.find("Mai Tran") != std::string::npos);
        // If the etag stayed the same, a client asking with the old one could be told that nothing
        // had changed.
        QVERIFY(after.headers.at("etag") != before.headers.at("etag"));
    }

    // Push: a stream on one server hears of writes through the other, and of a sign-out there.
    void aWriteThroughOneReachesAStreamOnTheOther() {
        const auto mai = first_->signIn("mai");
        const auto minh = first_->signIn("minh");
        const Reply created =
            first_->call("POST", "/api/rondevo/squads", mai.token,
                         R"({"name":"Crew","emoji":"☕","description":"","color":"#7C3AED",)"
                         R"("memberIds":[")" +
                             minh.id + R"("]})");
        QCOMPARE(created.status, 200);
        const std::string key = "\"squadId\":\"";
        // Cuts the id out of the raw JSON. In {"squadId":"s1"} the key is found at 1 and is 11
        // characters long, so the id starts at 12, the next quote is at 14 and two characters are
        // taken.
        const std::size_t at = created.body.find(key) + key.size();
        const std::string squad = created.body.substr(at, created.body.find('"', at) - at);
        EventStreamClient stream(second_->server().connect(),
                                 {{"Authorization", "Bearer " + minh.token}});
        QCOMPARE(stream.status(), 200);
        // Waiting for "ready" makes sure that the stream is listening before the message is
        // written.
        QCOMPARE(stream.nextEvent()->event, std::string("ready"));

        QCOMPARE(first_
                     ->call("POST", "/api/rondevo/squads/" + squad + "/messages/text", mai.token,
                            R"({"content":"on my way"})")
                     .status,
                 200);
        const auto heard = stream.nextEvent();
        QVERIFY(heard);
        QCOMPARE(heard->event, std::string("squad"));
        // The event names the squad and the kind of change but does not carry the message text.
        QCOMPARE(heard->data, "{\"squad\":\"" + squad + "\",\"what\":\"message\"}");

        // Signing out the token that opened the stream must send one last event and then end the
        // stream in an orderly way.
        QCOMPARE(first_->call("POST", "/api/auth/logout", minh.token).status, 200);
        const auto signedOut = stream.nextEvent();
        QVERIFY(signedOut);
        QCOMPARE(signedOut->event, std::string("signedOut"));
        QVERIFY(!stream.next());
        QVERIFY(stream.endedCleanly());
    }

    void aRateLimitCountsAcrossBoth() {
        const std::string wrong = R"({"email":"mai@example.test","password":"not her password"})";
        // Even attempts go to the first server and odd ones to the second, five each. Counted
        // separately, neither would have reached ten and the next attempt would get 401; both
        // answer 429 because the count is shared.
        for (int attempt = 0; attempt < 10; ++attempt) {
            RondevoHarness& server = attempt % 2 ? *second_ : *first_;
            QCOMPARE(server.call("POST", "/api/auth/login", "", wrong).status, 401);
        }
        QCOMPARE(first_->call("POST", "/api/auth/login", "", wrong).status, 429);
        QCOMPARE(second_->call("POST", "/api/auth/login", "", wrong).status, 429);
    }

    void aSessionSignedOutOnOneIsRefusedByTheOther() {
        const auto mai = first_->signIn("mai");
        // The second server accepts the session once before the sign-out, so the later 401 shows
        // that it does not go on relying on that earlier answer.
        QCOMPARE(second_->call("GET", "/api/auth/session", mai.token).status, 200);
        QCOMPARE(first_->call("POST", "/api/auth/logout", mai.token).status, 200);
        QCOMPARE(second_->call("GET", "/api/auth/session", mai.token).status, 401);
        QCOMPARE(first_->call("GET", "/api/auth/session", mai.token).status, 401);
    }

    // A code mailed by one server is taken by the other, and only once.
    void aOneTimeCodeIsSharedAndUsedOnce() {
        QCOMPARE(first_
                     ->call("POST", "/api/auth/signup", "",
                            R"({"fullName":"Mai","email":"mai@example.test",)"
                            R"("password":"correct horse"})")
                     .status,
                 200);
        const std::string code = first_->auth().outbox().messages("mai@example.test").at(0).code;
        const std::string verify = "{\"email\":\"mai@example.test\",\"token\":\"" + code + "\"}";
        QCOMPARE(second_->call("POST", "/api/auth/verify", "", verify).status, 200);
        QCOMPARE(first_->call("POST", "/api/auth/verify", "", verify).status, 400);
    }

    // A client that retries on the other server, while the first is still applying the write
    // or after it, gets the first reply, and the write is applied once.
    void aRepeatedWriteIsAppliedOnceWhicheverServerItReaches() {
        const auto mai = first_->signIn("mai");
        const std::map<std::string, std::string> key{{"Idempotency-Key", "retry-1"}};
        Reply first;
        Reply racing;
        // Each thread fills its own reply, read only after the joins. The checks wait until then
        // too: a failing QCOMPARE returns from the function it is in, which would leave a thread
        // unjoined or end just the lambda.
        std::thread a([&] {
            first = first_->call("POST", "/api/rondevo/squads", mai.token, squadBody,
                                 "application/json", key);
        });
        std::thread b([&] {
            racing = second_->call("POST", "/api/rondevo/squads", mai.token, squadBody,
                                   "application/json", key);
        });
        a.join();
        b.join();
        const Reply later = second_->call("POST", "/api/rondevo/squads", mai.token, squadBody,
                                          "application/json", key);
        QCOMPARE(first.status, 200);
        QCOMPARE(racing.body, first.body);
        QCOMPARE(later.body, first.body);
        const Reply squads = first_->call("GET", "/api/rondevo/squads", mai.token);
        // Equal replies alone would not show that the write happened once, so the stored squads
        // are counted as well.
        QCOMPARE(SquadData::fromJson(squads.body).squads.size(), std::size_t(1));
    }
};

QTEST_GUILESS_MAIN(TwoServers)
#include "tst_two_servers.moc"
