/*
 * Sends writes under an Idempotency-Key and checks that the work is done once and that a repeat
 * gets the stored reply. The first tests go through a whole server and mostly count a squad's
 * messages before and after, because the count shows what was really applied. The later ones drive
 * IdempotencyStore and IdempotencyGuard directly over a scratch database, where limits, times and
 * threads can be set by hand. Each test builds its own world, harness or database, so short keys
 * such as "k" can be used again without meeting.
 */
#include "RondevoWorld.h"
#include "idempotency/IdempotencyGuard.h"
#include "idempotency/IdempotencyStore.h"
#include "records/Account.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;
using namespace std::chrono_literals;

namespace {

std::map<std::string, std::string> keyed(const std::string& key) {
    return {{"Idempotency-Key", key}};
}

} // namespace

// Writes carrying an Idempotency-Key are applied at most once; a repeat gets the first reply.
class IdempotencyTest : public QObject {
    Q_OBJECT

    static Reply send(RondevoWorld& world, const RondevoHarness::Account& who,
                      const std::string& method, const std::string& target, const std::string& body,
                      const std::string& key) {
        // The caller's token goes along with the key, so the same key can be sent for different
        // accounts.
        return world.server.call(method, target, who.token, body, "application/json", keyed(key));
    }

private slots:
    void aRepeatedWriteIsAppliedOnceAndAnsweredAlike() {
        RondevoWorld world;
        const std::string messages = world.fill("/api/rondevo/squads/{squad}/messages/text");
        const std::size_t before = world.squadData(world.owner).messages.size();
        const Reply first =
            send(world, world.owner, "POST", messages, R"({"content":"once"})", "key-1");
        const Reply again =
            send(world, world.owner, "POST", messages, R"({"content":"once"})", "key-1");
        QCOMPARE(first.status, 200);
        QCOMPARE(again.status, first.status);
        QCOMPARE(again.body, first.body);
        // Equal replies alone would not prove that the write ran once; the count does, as a second
        // run would give before + 2.
        QCOMPARE(world.squadData(world.owner).messages.size(), before + 1);

        // A refusal is remembered as well: the repeat does not slip through on a second try.
        const std::string vote = world.fill("/api/rondevo/polls/{poll}/vote");
        const Reply refused =
            send(world, world.outsider, "POST", vote, R"({"locationId":"place-1"})", "key-2");
        QCOMPARE(refused.status, 404);
        QCOMPARE(
            send(world, world.outsider, "POST", vote, R"({"locationId":"place-1"})", "key-2").body,
            refused.body);
    }

    // Two users send the same key with the same body to the same squad. Both messages must appear,
    // so a key taken by one user neither blocks another nor hands over the first one's reply.
    void keysBelongToTheirUser() {
        RondevoWorld world;
        const std::string messages = world.fill("/api/rondevo/squads/{squad}/messages/text");
        const std::size_t before = world.squadData(world.owner).messages.size();
        send(world, world.owner, "POST", messages, R"({"content":"hi"})", "shared");
        send(world, world.friendOfOwner, "POST", messages, R"({"content":"hi"})", "shared");
        QCOMPARE(world.squadData(world.owner).messages.size(), before + 2);
    }

    void aKeyReusedForAnotherRequestIsRefused_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("body");
        QTest::newRow("other body") << "POST"
                                    << "/api/rondevo/squads/{squad}/messages/text"
                                    << R"({"content":"two"})";
        QTest::newRow("other path") << "POST"
                                    << "/api/rondevo/squads/{squad}/messages/image"
                                    << R"({"content":"one"})";
        // This row differs in path as well as method; the body is the one sent first.
        QTest::newRow("other method") << "PATCH"
                                      << "/api/rondevo/notifications/read-all"
                                      << R"({"content":"one"})";
    }
    void aKeyReusedForAnotherRequestIsRefused() {
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(QString, body);
        RondevoWorld world;
        const std::size_t before = world.squadData(world.owner).messages.size();
        // The first write has to succeed, so that the key is already bound to this method, path
        // and body when the changed request arrives.
        QCOMPARE(send(world, world.owner, "POST",
                      world.fill("/api/rondevo/squads/{squad}/messages/text"),
                      R"({"content":"one"})", "k")
                     .status,
                 200);
        const Reply reused = send(world, world.owner, method.toStdString(),
                                  world.fill(target.toStdString()), body.toStdString(), "k");
        QCOMPARE(reused.status, 422);
        // The refused request left nothing behind: the one added message is from the first write.
        QCOMPARE(world.squadData(world.owner).messages.size(), before + 1);
    }

    void keysAreBounded_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("status");
        QTest::newRow("uuid") << "0f8e3c1a-6f43-4b53-9bb2-6c1d9f0f7a11" << 200;
        // 128 characters is the longest key taken, and the next row is one past it.
        QTest::newRow("longest") << QString(128, 'k') << 200;
        QTest::newRow("too long") << QString(129, 'k') << 400;
        QTest::newRow("blank inside") << "a b" << 400;
        // Only eight bytes in UTF-8, so it is refused for its characters and not for its length.
        QTest::newRow("not ASCII") << "ключ" << 400;
    }
    void keysAreBounded() {
        QFETCH(QString, key);
        QFETCH(int, status);
        RondevoWorld world;
        QCOMPARE(send(world, world.owner, "POST",
                      world.fill("/api/rondevo/squads/{squad}/messages/text"), R"({"content":"x"})",
                      key.toStdString())
                     .status,
                 status);
    }

    // The second write comes at 23:59 and is answered from the store; the third comes at 24:01 and
    // is applied anew. It also shows that a repeat does not renew the key: counted from the second
    // write, it would be only two minutes old at the third.
    void aKeyIsForgottenAfterADay() {
        RondevoWorld world;
        const std::string messages = world.fill("/api/rondevo/squads/{squad}/messages/text");
        const std::size_t before = world.squadData(world.owner).messages.size();
        send(world, world.owner, "POST", messages, R"({"content":"x"})", "k");
        world.server.advance(23h + 59min);
        send(world, world.owner, "POST", messages, R"({"content":"x"})", "k");
        QCOMPARE(world.squadData(world.owner).messages.size(), before + 1);
        world.server.advance(2min);
        send(world, world.owner, "POST", messages, R"({"content":"x"})", "k");
        QCOMPARE(world.squadData(world.owner).messages.size(), before + 2);
    }

    // Sign-up, sign-in and the other writes without a session are keyed by the key alone. The
    // remembered sign-in holds a bearer token, which must not lie in the database in the clear.
    void writesWithoutASessionAreCoveredAndStoredSealed() {
        RondevoHarness harness;
        TestServer& server = harness.server();
        const std::string signUp =
            R"({"fullName":"Mai","email":"mai@example.test","password":"correct horse"})";
        // No bearer token is passed, so these requests carry nothing but the key to tell them
        // apart.
        const auto post = [&](const std::string& path, const std::string& body,
                              const std::string& key) {
            return server.request("POST", path, body, keyed(key));
        };
        QCOMPARE(post("/api/auth/signup", signUp, "s").status, 200);
        QCOMPARE(post("/api/auth/signup", signUp, "s").status, 200);
        // A single mail shows that the repeated sign-up did not run again and send a second code.
        QCOMPARE(harness.auth().outbox().messages("mai@example.test").size(), std::size_t(1));

        const std::string code = harness.auth().outbox().messages("mai@example.test")[0].code;
        const std::string verify = "{\"email\":\"mai@example.test\",\"token\":\"" + code + "\"}";
        const Reply verified = post("/api/auth/verify", verify, "v");
        QCOMPARE(verified.status, 200);
        // The code works once; the repeat is still answered with the session it made.
        const Reply repeated = post("/api/auth/verify", verify, "v");
        QCOMPARE(repeated.status, 200);
        QCOMPARE(repeated.body, verified.body);
        // Under a new key the same code reaches the real check and is refused, which proves that
        // the 200 above came from the store and not from a code that works twice.
        QCOMPARE(post("/api/auth/verify", verify, "other").status, 400);

        const std::string token = AuthSession::fromJson(verified.body).access_token;
        auto held = server.application().database().lock();
        // Joining the columns into one text lets a single search per row cover them all, so
        // neither the token nor the address from the request may show in any of the four.
        Statement rows = held.prepare("SELECT id || scope || fingerprint || reply "
                                      "FROM idempotent_replies");
        int count = 0;
        while (rows.step()) {
            ++count;
            QVERIFY(rows.text(0).find(token) == std::string::npos);
            QVERIFY(rows.text(0).find("mai@example.test") == std::string::npos);
        }
        QCOMPARE(count, 3); // sign-up, verification, and the refused verification
    }

    // Expired keys leave a few per write, oldest first: a write never pays for the whole store.
    void expiredKeysLeaveAFewPerWrite() {
        // Declared before the database, so it is destroyed after it and the directory is removed
        // only once the database object is gone.
        QTemporaryDir directory;
        TestDatabase database(std::filesystem::path(directory.path().toStdString()) / "t.db");
        IdempotencyStore::Limits limits;
        limits.keepSeconds = 100;
        IdempotencyStore store(*database, limits);
        const IdempotencyStore::Entry entry{"f", Response::json(200, "{}")};
        const std::int64_t start = 1772416800;
        // Integer division puts ten rows on each second: old-0 to old-9 at start, old-30 to old-39
        // at start + 3. None reaches the age of 100 seconds during the loop, so all 40 are still
        // there afterwards.
        for (int i = 0; i < 40; ++i)
            store.remember("u", "old-" + std::to_string(i), entry, start + i / 10);

        // Counts the table itself, because find() does not show expired rows that are still
        // stored. The lock ends with the lambda, before the store is used again.
        const auto rows = [&] {
            auto held = database->lock();
            Statement count = held.prepare("SELECT COUNT(*) FROM idempotent_replies");
            count.step();
            return count.integer(0);
        };
        // By now the old rows are 197 to 200 seconds old, all past the limit of 100.
        const std::int64_t later = start + 200;
        store.remember("u", "new-0", entry, later);
        const std::int64_t afterOne = rows();
        // 41 would mean that nothing was removed (40 old rows and the new one), 1 that the whole
        // backlog went in a single write.
        QVERIFY2(afterOne > 1 && afterOne < 41, std::to_string(afterOne).c_str());
        // The oldest went first: the row kept longest is still there, past its time but unseen.
        QVERIFY(!store.find("u", "old-0", later));
        // Counts the new rows written so far, new-0 included. The loop ends when the table holds
        // just these; the bound of 40 stops it if the backlog never drains.
        int writes = 1;
        while (rows() > writes && writes < 40)
            store.remember("u", "new-" + std::to_string(writes++), entry, later);
        QCOMPARE(rows(), writes); // the backlog drained within a few writes
        QVERIFY(writes < 40);
        QVERIFY(store.find("u", "new-0", later));
    }

    // Each scope keeps its newest rows up to its share, whatever the others hold.
    void theShareHoldsWhileTheStoreIsFull() {
        QTemporaryDir directory;
        TestDatabase database(std::filesystem::path(directory.path().toStdString()) / "t.db");
        IdempotencyStore::Limits limits;
        limits.perUser = 5;
        limits.anonymous = 8;
        IdempotencyStore store(*database, limits);
        const IdempotencyStore::Entry entry{"f", Response::json(200, "{}")};
        const std::int64_t now = 1772416800;
        // Times rise with the number, so the highest numbers are the newest. Scope "v" gets three
        // rows, fewer than its share of 5, and must lose none to the two busy scopes.
        for (int i = 0; i < 30; ++i) {
            store.remember("", "a-" + std::to_string(i), entry, now + i);
            store.remember("u", "u-" + std::to_string(i), entry, now + i);
            if (i < 3)
                store.remember("v", "v-" + std::to_string(i), entry, now + i);
        }
        store.remember("u", "u-29", entry, now + 30); // a replaced row is no new one
        const auto held = [&](const std::string& scope, const std::string& prefix) {
            std::vector<int> kept;
            for (int i = 0; i < 30; ++i)
                if (store.find(scope, prefix + std::to_string(i), now + 30))
                    kept.push_back(i);
            return kept;
        };
        QCOMPARE(held("", "a-"), (std::vector<int>{22, 23, 24, 25, 26, 27, 28, 29}));
        // Five rows remain, 25 to 29. Had the second write of u-29 counted as a further row, 25
        // would be missing.
        QCOMPARE(held("u", "u-"), (std::vector<int>{25, 26, 27, 28, 29}));
        // v-0 is among the oldest rows and is still found, so the others lost theirs to the share
        // and not to age.
        QCOMPARE(held("v", "v-"), (std::vector<int>{0, 1, 2}));
    }

    // A transport re-send can arrive while the first request is still being applied.
    void aRepeatArrivingDuringTheFirstWaitsForItsReply() {
        QTemporaryDir directory;
        rondevo::server::testing::TestDatabase database(
            std::filesystem::path(directory.path().toStdString()) / "t.db");
        IdempotencyStore store(*database);
        // Every request belongs to user "u" and the clock stands still, so only the overlap of the
        // two calls can affect the result.
        IdempotencyGuard guard(
            store, [](const Request&) { return std::optional<std::string>("u"); },
            [] { return Instant(std::chrono::sys_seconds(1772416800s)); });
        Request request;
        request.method = "POST";
        request.path = "/api/rondevo/squads/s/messages/text";
        request.headers = {{"idempotency-key", "k"}, {"authorization", "Bearer t"}};
        request.body = R"({"content":"x"})";

        // Atomic because both threads would run the write at once if the guard let them.
        std::atomic<int> applied = 0;
        const auto slowWrite = [&] {
            // The run's number becomes the reply body, so a second run would answer "2" and differ
            // from the first.
            const int n = ++applied;
            std::this_thread::sleep_for(100ms);
            return Response::json(200, std::to_string(n));
        };
        Response first;
        Response second;
        std::thread a([&] { first = guard.handle(request, slowWrite); });
        // A head start of 20 ms against a write of 100 ms: the second call should arrive while the
        // first is still working.
        std::this_thread::sleep_for(20ms);
        std::thread b([&] { second = guard.handle(request, slowWrite); });
        // Both threads must have ended before the replies are read, since each reply is written by
        // its thread without a lock.
        a.join();
        b.join();
        QCOMPARE(applied.load(), 1);
        QCOMPARE(second.status, 200);
        QCOMPARE(second.body, first.body);
    }
};

QTEST_GUILESS_MAIN(IdempotencyTest)
#include "tst_idempotency.moc"
