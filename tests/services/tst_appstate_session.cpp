/*
 * Drives AppState through the life of a session, from restoring a stored one to its expiry or
 * refusal, against a scripted server, an in-memory credential store and a clock that moves only
 * when told to. Each test starts from a StoreFixture of its own, prepares stored sessions, routes
 * or failures, and then calls the store. Afterwards it compares what the store reports with what
 * is still stored and with the requests the server logged. Routes and failures have to be in place
 * before the call that meets them, and replies that must overlap are held back by pausing the
 * server.
 */
#include "support/StoreFixture.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <limits>

using namespace rondevo;
using namespace std::chrono_literals;
using rondevo::test::await;
using rondevo::test::ScriptedReply;
using rondevo::test::StoreFixture;

class TestAppStateSession : public QObject {
    Q_OBJECT

private slots:
    void startsSignedOutWithNothingStored() {
        StoreFixture f;
        // A new store counts as restoring before restore() is even called, so "not known yet"
        // differs from "signed out".
        QVERIFY(f.store->restoring());
        QVERIFY(await(f.store->restore()).value);
        QVERIFY(!f.store->restoring() && !f.store->signedIn() && !f.store->hasError());
        QVERIFY(f.server.requests().isEmpty());
    }

    void expiredStoredSessionIsDeletedUnchecked() {
        StoreFixture f;
        // The end is the very second the fixture starts in, so a session is already over in the
        // second it names, not one later.
        f.storeSession(StoreFixture::session("old", StoreFixture::startSeconds));
        QVERIFY(await(f.store->restore()).value);
        QVERIFY(!f.store->signedIn() && !f.store->restoring() && !f.store->hasError());
        QVERIFY(!f.storedSession());
        QVERIFY(f.server.requests().isEmpty());
    }

    void restoredSessionIsCheckedThenLoaded() {
        StoreFixture f;
        // Sixty seconds are left, and the manual clock does not move by itself, so a slow test run
        // cannot expire the session halfway.
        f.storeSession(StoreFixture::session("tok", StoreFixture::startSeconds + 60));
        QVERIFY(await(f.store->restore()).value);
        QVERIFY(f.store->signedIn() && !f.store->restoring() && !f.store->hasError());
        // Entry 0 must be the session check: data is asked for only after the server has accepted
        // the token.
        QCOMPARE(f.server.log().value(0), QString("GET /api/auth/session"));
        QCOMPARE(f.server.requests().value(0).header("Authorization"),
                 std::optional<QByteArray>("Bearer tok"));
        QCOMPARE(f.store->data().locations.size(), 2u); // the first snapshot is full
        QCOMPARE(f.count("GET /api/rondevo/app-data"), 1);
    }

    // Among these rows only the 401 ends the session. A malformed 200 or a 503 does not say that
    // the token is bad, so the user stays signed in and sees an error instead.
    void restoreOutcomesOfTheSessionCheck_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("stillSignedIn");
        QTest::addColumn<QString>("error");
        QTest::newRow("401 signs out with the server's text")
            << 401 << QByteArray(R"({"error":"Session revoked"})") << false << "Session revoked";
        QTest::newRow("user without metadata keeps the session")
            << 200 << QByteArray(R"({"user":{"id":"u1","email":"e"}})") << true
            << "The server returned an unexpected response.";
        // The body is not JSON and holds no error text, so the message is built from the status
        // code.
        QTest::newRow("server error keeps the session")
            << 503 << QByteArray("<html/>") << true << "Request failed (503)";
    }

    void restoreOutcomesOfTheSessionCheck() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, stillSignedIn);
        QFETCH(QString, error);
        StoreFixture f;
        f.storeSession(StoreFixture::session("tok", StoreFixture::startSeconds + 60));
        f.routes["GET /api/auth/session"] = {status, body};

        QVERIFY(await(f.store->restore()).value);
        QCOMPARE(f.store->signedIn(), stillSignedIn);
        // Store and vault have to agree: a refused session left in the vault would be tried again
        // at the next start, and a kept one missing there would be lost.
        QCOMPARE(f.storedSession().has_value(), stillSignedIn);
        QCOMPARE(f.store->error(), error);
        QVERIFY(!f.store->restoring());
        QVERIFY(f.store->data().locations.empty()); // no snapshot without a confirmed session
    }

    // A token that cannot go into a header as it is makes no session, wherever it comes from:
    // a line break in it would add headers, or whole requests, to everything the app sends.
    void sessionsWithUnsendableTokensAreRefused_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::newRow("CR LF and a header") << QByteArray("tok\r\nX-Smuggled: 1");
        QTest::newRow("a second request")
            << QByteArray("tok\r\n\r\nPOST /api/rondevo/smuggled HTTP/1.1\r\nHost: x\r\n\r\n");
        QTest::newRow("LF") << QByteArray("tok\n");
        // The length is given because the constructor would otherwise stop at the NUL and leave
        // "tok", which is a sendable token.
        QTest::newRow("NUL") << QByteArray("tok\0x", 5);
        // DEL is 0x7F, so a check that refuses only bytes below 0x20 would let it pass.
        QTest::newRow("DEL") << QByteArray("tok\x7f");
        QTest::newRow("empty") << QByteArray();
    }

    void sessionsWithUnsendableTokensAreRefused() {
        QFETCH(QByteArray, token);
        // From the vault: dropped like an expired session, nothing sent.
        {
            StoreFixture f;
            // The session still has sixty seconds to run, which leaves the token as the only
            // reason to drop it.
            f.storeSession(
                StoreFixture::session(token.toStdString(), StoreFixture::startSeconds + 60));
            QVERIFY(await(f.store->restore()).value);
            QVERIFY(!f.store->signedIn() && !f.store->restoring());
            QVERIFY(!f.storedSession());
            QVERIFY(f.server.requests().isEmpty());
        }
        // From a sign-in reply: refused, nothing stored, nothing sent with it.
        {
            StoreFixture f;
            f.routes["POST /api/auth/login"] = {
                200, QByteArray::fromStdString(
                         StoreFixture::session(token.toStdString(), StoreFixture::startSeconds + 60)
                             .toJson())};
            const auto outcome = await(f.store->login("a@b.c", "password"));
            QVERIFY(outcome.apiError);
            QCOMPARE(outcome.apiError->message(), APIClient::unexpectedResponse());
            QVERIFY(!f.store->signedIn() && !f.storedSession());
            // Comparing the whole log also proves that no snapshot was requested after the refused
            // reply.
            QCOMPARE(f.server.log(), QStringList{"POST /api/auth/login"});
        }
    }

    // The user id from the session goes into the avatar path as one segment, like every id.
    void avatarPathKeepsTheUserIdInItsSegment_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("sent"); // empty: refused unsent
        QTest::newRow("plain") << "u1"
                               << "PATCH /api/rondevo/profiles/u1/avatar";
        // With each slash sent as %2F the id stays one path segment. Sent raw, the dots would
        // climb out of the profiles path and reach another endpoint.
        QTest::newRow("slashes") << "../../auth/logout"
                                 << "PATCH /api/rondevo/profiles/..%2F..%2Fauth%2Flogout/avatar";
        // Escaping cannot help here: dots are unreserved in URLs, and an escaped dot means the
        // same as a plain one. The id has to be refused before anything is sent.
        QTest::newRow("dot dot") << ".." << QString();
    }

    void avatarPathKeepsTheUserIdInItsSegment() {
        QFETCH(QString, userId);
        QFETCH(QString, sent);
        StoreFixture f;
        AuthSession session = StoreFixture::session("tok", StoreFixture::startSeconds + 3600);
        session.user.id = userId.toStdString();
        QVERIFY(await(f.store->establish(session)).value);
        f.server.setFallback([](const auto&) {
            return ScriptedReply{200, "{\"avatarUrl\":\"https:\\/\\/x\\/a.jpg\"}"};
        });
        // The log is cut at this count, so requests made while establishing the session are not
        // taken for the upload.
        const qsizetype before = f.server.requests().size();
        const auto outcome = await(f.store->uploadAvatar(QByteArray("\xFF\xD8\xFF\xD9", 4)));
        const QStringList log = f.server.log().mid(before);
        if (sent.isEmpty()) {
            QVERIFY(outcome.apiError);
            QCOMPARE(outcome.apiError->message(), QString("Invalid API URL"));
            QVERIFY(log.isEmpty());
            return;
        }
        QCOMPARE(log.value(0), sent);
    }

    void offlineRestoreStaysSignedInWithTheTransportError() {
        // Listening without a port number lets the system pick a free one. Closing the server
        // again leaves an address where connections are refused, without relying on a fixed port.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString base = QStringLiteral("https://localhost:%1").arg(closed.serverPort());
        closed.close();

        StoreFixture f;
        AppState offline(ApiConfiguration::fromText(base), f.platform());
        // The vault entry is filed under the base URL, so it has to be written with the same text
        // the offline store is configured with. The fixture's own store has a different server and
        // would not do here.
        f.credentials.setItem(
            SessionVault::service, base,
            QByteArray::fromStdString(
                StoreFixture::session("tok", StoreFixture::startSeconds + 60).toJson()));
        QVERIFY(await(offline.restore()).value);
        QVERIFY(offline.signedIn() && !offline.restoring());
        QVERIFY(offline.data().meetings.empty());
        // The wording comes from the network layer and can differ between systems, so the test
        // asks only that there is some text.
        QVERIFY(offline.hasError() && !offline.error().isEmpty());
    }

    void vaultReadFailureIsShownAndSignedOut() {
        StoreFixture f;
        f.credentials.setFailure(MemoryCredentialStore::Operation::Read, 5);
        // restore() still completes with a value; the failure is reported through error(), with
        // the store's code in parentheses.
        QVERIFY(await(f.store->restore()).value);
        QCOMPARE(f.store->error(), QString("Unable to access secure session storage (5)."));
        QVERIFY(!f.store->signedIn() && !f.store->restoring());
    }

    void vaultWriteFailureLeavesEstablishUndone() {
        StoreFixture f;
        f.credentials.setFailure(MemoryCredentialStore::Operation::Write, 4);
        const auto outcome = await(f.store->establish(StoreFixture::session("t", 1'900'000'000)));
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->message(),
                 QString("Unable to access secure session storage (4)."));
        // A session that could not be saved must not become the current one, or the user would
        // seem signed in until the next start and then be signed out without notice.
        QVERIFY(!f.store->signedIn());
        QVERIFY(f.server.requests().isEmpty());
    }

    void vaultDeleteFailureIsShownButEverythingElseCleared() {
        StoreFixture f;
        f.signIn();
        f.credentials.setFailure(MemoryCredentialStore::Operation::Remove, 2);
        f.store->clearSession();
        // clearSession() is not awaited and the failed removal is reported later, so the error has
        // to be polled for. The checks after it show that local state was cleared all the same.
        QTRY_COMPARE(f.store->error(), QString("Unable to access secure session storage (2)."));
        QVERIFY(!f.store->signedIn() && f.store->data().locations.empty());
        QVERIFY(f.store->squads().squads.empty() && !f.store->refreshing());
    }

    void overlappingUnauthorizedRepliesSignOutOnce() {
        StoreFixture f;
        f.signIn("tok");
        f.routes["POST /api/rondevo/a"] = {401, R"({"error":"Expired"})"};
        f.routes["POST /api/rondevo/b"] = {401, R"({"error":"Expired"})"};
        // The spy is attached after signing in, so the sign-in's own change is not counted and the
        // expected 1 is the sign-out alone.
        QSignalSpy sessionChanges(f.store.get(), &AppState::sessionChanged);

        // Holding the replies back makes both calls leave with the same token. Otherwise the first
        // 401 could end the session before the second call was sent.
        f.server.pause();
        auto first = f.store->authorized<OKResponse>("/api/rondevo/a", "POST", QByteArray("{}"));
        auto second = f.store->authorized<OKResponse>("/api/rondevo/b", "POST", QByteArray("{}"));
        QTRY_COMPARE(f.server.requests().size(), 4); // the two sign-in snapshots and both calls
        f.server.resume();

        const auto a = await(std::move(first));
        const auto b = await(std::move(second));
        QCOMPARE(a.apiError->status(), 401);
        QCOMPARE(b.apiError->status(), 401);
        // The second 401 finds the session already gone. Its caller still gets the server's own
        // text, but no second sessionChanged follows.
        QCOMPARE(b.apiError->message(), QString("Expired"));
        QVERIFY(!f.store->signedIn());
        QCOMPARE(sessionChanges.count(), 1);
    }

    // A 401 counts against the token its request was sent with. The reply to "old" arrives when
    // "new" is current, so the call fails but the new session stays.
    void lateUnauthorizedReplyKeepsTheNewSession() {
        StoreFixture f;
        f.signIn("old");
        f.routes["POST /api/rondevo/slow"] = {401, R"({"error":"Expired"})"};
        f.server.pause();
        auto slow = f.store->authorized<OKResponse>("/api/rondevo/slow", "POST", QByteArray("{}"));
        QTRY_COMPARE(f.count("POST /api/rondevo/slow"), 1);
        f.server.resume();
        f.signIn("new"); // signs in again before the old reply is read
        QCOMPARE(await(std::move(slow)).apiError->status(), 401);
        QVERIFY(f.store->signedIn());
        QCOMPARE(f.store->session()->access_token, std::string("new"));
    }

    void noSessionFailsUnsent() {
        StoreFixture f;
        const auto outcome = await(f.store->authorized<OKResponse>("/api/rondevo/x", "POST"));
        // This 401 is made locally, as the empty request log shows, so callers can treat a missing
        // session like a refused one.
        QCOMPARE(outcome.apiError->status(), 401);
        QCOMPARE(outcome.apiError->message(), QString("Please sign in again."));
        QVERIFY(f.server.requests().isEmpty());
    }

    // Both lifetimes count from the fixture's start, so the second session ends at 200 although it
    // begins at 99. The clock stops at 99, 101, 199 and 200: at 101 the first session's end has
    // passed without effect, and only the last step signs out.
    void expiryTimerSignsOutExactlyAtExpiry() {
        StoreFixture f;
        f.signIn("first", 100);
        f.clock.advance(99s);
        QVERIFY(f.store->signedIn());
        f.signIn("second", 200); // re-arms: the first timer must not fire
        f.clock.advance(2s);
        QVERIFY(f.store->signedIn());
        f.clock.advance(98s); // one second before the second session's end
        QVERIFY(f.store->signedIn());
        f.clock.advance(1s);
        QVERIFY(!f.store->signedIn());
        QVERIFY(!f.storedSession());
        // Nothing sleeps any more: the replaced timer is gone as well as the one that fired.
        QCOMPARE(f.clock.sleepers(), 0u);
    }

    void farFutureSessionStaysSignedIn_data() {
        QTest::addColumn<qint64>("expiresAt");
        QTest::newRow("last second of 9999") << qint64(253402300799);
        QTest::newRow("300 years ahead")
            << qint64(StoreFixture::startSeconds + 300LL * 365 * 86400);
        QTest::newRow("largest integer") << std::numeric_limits<qint64>::max();
    }

    void farFutureSessionStaysSignedIn() {
        QFETCH(qint64, expiresAt);
        StoreFixture f;
        // signIn() takes a lifetime from the start second, so subtracting it here gives back
        // exactly expiresAt, even for the largest integer.
        f.signIn("far", expiresAt - StoreFixture::startSeconds);
        QVERIFY(f.store->signedIn());
        QVERIFY(f.storedSession());
        // Fifty years are about 1.58e18 nanoseconds, which 64 bits still hold, and every row's end
        // lies beyond them.
        f.clock.advance(24h * 365 * 50);
        QVERIFY(f.store->signedIn());
        QCOMPARE(f.clock.sleepers(), 1u); // the expiry timer still waits
    }

    void expiredSessionSignsOutAtOnce_data() {
        QTest::addColumn<qint64>("lifetime");
        QTest::newRow("expires this second") << qint64(0);
        QTest::newRow("expired a second ago") << qint64(-1);
        // Start plus this lifetime gives -1, a negative time one second before the epoch.
        QTest::newRow("expired before 1970") << -qint64(StoreFixture::startSeconds) - 1;
    }

    void expiredSessionSignsOutAtOnce() {
        QFETCH(qint64, lifetime);
        StoreFixture f;
        f.signIn("gone", lifetime);
        // The clock is not advanced here: a session without time left has to end by itself once
        // the event loop runs.
        QTRY_VERIFY(!f.store->signedIn());
        QVERIFY(!f.storedSession());
    }

    void httpConfigurationIsRefusedWithAMessage() {
        StoreFixture f;
        AppState store(ApiConfiguration::fromText("http://localhost:1"), f.platform());
        QCOMPARE(store.error(), QString("Configure RONDEVO_API_URL before running this build."));
        // Names under .invalid are reserved and never resolve, so a store with a refused
        // configuration cannot reach a real host.
        QCOMPARE(store.api().baseURL().host(), QString("rondevo-api.invalid"));
    }
};

QTEST_GUILESS_MAIN(TestAppStateSession)
#include "tst_appstate_session.moc"
