/*
 * Follows a session through AppState: restored from secure storage, established, dropped on a 401
 * and ended at its expiry. The fixture provides a credential store that can be told to fail, a
 * scripted server and a clock that tests move by hand. Restore tests store a session, script the
 * server's answer, await restore() and compare signedIn(), the stored copy and error(). Memory and
 * storage should agree afterwards, and one rule runs through the cases: a refusal by the server
 * ends the session, other failures of the check keep it.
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
        // True from construction until restore() has finished, which tells "not known yet" apart
        // from "signed out".
        QVERIFY(f.store->restoring());
        QVERIFY(await(f.store->restore()).value);
        QVERIFY(!f.store->restoring() && !f.store->signedIn() && !f.store->hasError());
        QVERIFY(f.server.requests().isEmpty());
    }

    void expiredStoredSessionIsDeletedUnchecked() {
        StoreFixture f;
        // Expires exactly at the clock's current second, which already counts as expired. The
        // session is deleted without asking the server.
        f.storeSession(StoreFixture::session("old", StoreFixture::startSeconds));
        QVERIFY(await(f.store->restore()).value);
        QVERIFY(!f.store->signedIn() && !f.store->restoring() && !f.store->hasError());
        QVERIFY(!f.storedSession());
        QVERIFY(f.server.requests().isEmpty());
    }

    void restoredSessionIsCheckedThenLoaded() {
        StoreFixture f;
        f.storeSession(StoreFixture::session("tok", StoreFixture::startSeconds + 60));
        QVERIFY(await(f.store->restore()).value);
        QVERIFY(f.store->signedIn() && !f.store->restoring() && !f.store->hasError());
        // The check has to come before the snapshot requests. value(0) gives an empty string if
        // nothing was sent, so the comparison fails cleanly instead of reading out of range.
        QCOMPARE(f.server.log().value(0), QString("GET /api/auth/session"));
        QCOMPARE(f.server.requests().value(0).header("Authorization"),
                 std::optional<QByteArray>("Bearer tok"));
        QCOMPARE(f.store->data().locations.size(), 2u); // the first snapshot is full
        QCOMPARE(f.count("GET /api/rondevo/app-data"), 1);
    }

    void restoreOutcomesOfTheSessionCheck_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("stillSignedIn");
        QTest::addColumn<QString>("error");
        // Only this row is a refusal of the token, so only here are the session and its stored
        // copy removed.
        QTest::newRow("401 signs out with the server's text")
            << 401 << QByteArray(R"({"error":"Session revoked"})") << false << "Session revoked";
        // The user lacks user_metadata, so the reply cannot be decoded. That says nothing against
        // the token, and the session stays.
        QTest::newRow("user without metadata keeps the session")
            << 200 << QByteArray(R"({"user":{"id":"u1","email":"e"}})") << true
            << "The server returned an unexpected response.";
        // An HTML body has no error text to show, so the message falls back to the status code.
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
        QCOMPARE(f.storedSession().has_value(), stillSignedIn);
        QCOMPARE(f.store->error(), error);
        QVERIFY(!f.store->restoring());
        QVERIFY(f.store->data().locations.empty()); // no snapshot without a confirmed session
    }

    void offlineRestoreStaysSignedInWithTheTransportError() {
        // Listening without a port number makes the system pick a free one. After close() nothing
        // accepts there, so connecting fails. The port must be read first, since a closed server
        // reports 0.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString base = QStringLiteral("https://localhost:%1").arg(closed.serverPort());
        closed.close();

        StoreFixture f;
        AppState offline(ApiConfiguration::fromText(base), f.platform());
        // Sessions are stored under the API's base address, so this one has to be saved under the
        // address the offline store uses or restore() would not find it.
        f.credentials.setItem(
            SessionVault::service, base,
            QByteArray::fromStdString(
                StoreFixture::session("tok", StoreFixture::startSeconds + 60).toJson()));
        QVERIFY(await(offline.restore()).value);
        QVERIFY(offline.signedIn() && !offline.restoring());
        QVERIFY(offline.data().meetings.empty());
        // The wording comes from the transport, so the test only asks that there is some text.
        QVERIFY(offline.hasError() && !offline.error().isEmpty());
    }

    void vaultReadFailureIsShownAndSignedOut() {
        StoreFixture f;
        // The number given here is the failure code that appears in brackets in the message.
        f.credentials.setFailure(MemoryCredentialStore::Operation::Read, 5);
        QVERIFY(await(f.store->restore()).value);
        QCOMPARE(f.store->error(), QString("Unable to access secure session storage (5)."));
        QVERIFY(!f.store->signedIn() && !f.store->restoring());
    }

    void vaultWriteFailureLeavesEstablishUndone() {
        StoreFixture f;
        f.credentials.setFailure(MemoryCredentialStore::Operation::Write, 4);
        // When the session cannot be saved, establish must stop before signing in or sending a
        // request; otherwise the app would run on a session that is lost at the next start.
        const auto outcome = await(f.store->establish(StoreFixture::session("t", 1'900'000'000)));
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->message(),
                 QString("Unable to access secure session storage (4)."));
        QVERIFY(!f.store->signedIn());
        QVERIFY(f.server.requests().isEmpty());
    }

    void vaultDeleteFailureIsShownButEverythingElseCleared() {
        StoreFixture f;
        f.signIn();
        f.credentials.setFailure(MemoryCredentialStore::Operation::Remove, 2);
        f.store->clearSession();
        // Polled, because the failed removal may be reported only after clearSession() has
        // returned.
        QTRY_COMPARE(f.store->error(), QString("Unable to access secure session storage (2)."));
        // A session that cannot be removed from storage must not keep the user signed in or leave
        // data in memory.
        QVERIFY(!f.store->signedIn() && f.store->data().locations.empty());
        QVERIFY(f.store->squads().squads.empty() && !f.store->refreshing());
    }

    void overlappingUnauthorizedRepliesSignOutOnce() {
        StoreFixture f;
        f.signIn("tok");
        f.routes["POST /api/rondevo/a"] = {401, R"({"error":"Expired"})"};
        f.routes["POST /api/rondevo/b"] = {401, R"({"error":"Expired"})"};
        // Created after signIn(), so it counts only the changes caused by the two 401 replies.
        QSignalSpy sessionChanges(f.store.get(), &AppState::sessionChanged);

        f.server.pause();
        auto first = f.store->authorized<OKResponse>("/api/rondevo/a", "POST", QByteArray("{}"));
        auto second = f.store->authorized<OKResponse>("/api/rondevo/b", "POST", QByteArray("{}"));
        QTRY_COMPARE(f.server.requests().size(), 4); // the two sign-in snapshots and both calls
        f.server.resume();

        const auto a = await(std::move(first));
        const auto b = await(std::move(second));
        QCOMPARE(a.apiError->status(), 401);
        QCOMPARE(b.apiError->status(), 401);
        // The second caller still gets the server's own text, not the "Please sign in again." used
        // when there is no session.
        QCOMPARE(b.apiError->message(), QString("Expired"));
        QVERIFY(!f.store->signedIn());
        // Whichever reply is handled first ends the session; the other must find nothing left to
        // do and not signal again.
        QCOMPARE(sessionChanges.count(), 1);
    }

    void lateUnauthorizedReplyKeepsTheNewSession() {
        StoreFixture f;
        f.signIn("old");
        f.routes["POST /api/rondevo/slow"] = {401, R"({"error":"Expired"})"};
        // Keeps the request sent with the "old" token unanswered until it has been recorded.
        f.server.pause();
        auto slow = f.store->authorized<OKResponse>("/api/rondevo/slow", "POST", QByteArray("{}"));
        QTRY_COMPARE(f.count("POST /api/rondevo/slow"), 1);
        f.server.resume();
        f.signIn("new"); // signs in again before the old reply is read
        // The caller gets its 401, but that reply speaks only for the token it was sent with.
        // Signing out on it would throw away the newer session.
        QCOMPARE(await(std::move(slow)).apiError->status(), 401);
        QVERIFY(f.store->signedIn());
        QCOMPARE(f.store->session()->access_token, std::string("new"));
    }

    void noSessionFailsUnsent() {
        StoreFixture f;
        const auto outcome = await(f.store->authorized<OKResponse>("/api/rondevo/x", "POST"));
        // This 401 is made up by the store itself, so callers can handle a missing session like a
        // refused one, although nothing was sent.
        QCOMPARE(outcome.apiError->status(), 401);
        QCOMPARE(outcome.apiError->message(), QString("Please sign in again."));
        QVERIFY(f.server.requests().isEmpty());
    }

    void expiryTimerSignsOutExactlyAtExpiry() {
        StoreFixture f;
        // Lifetimes count from the fixture's start, not from the moment of signing in: the first
        // session ends at second 100, the second at 200.
        f.signIn("first", 100);
        f.clock.advance(99s);
        QVERIFY(f.store->signedIn());
        f.signIn("second", 200); // re-arms: the first timer must not fire
        // Now at second 101, past the first session's end. A timer left over from it would sign
        // out here.
        f.clock.advance(2s);
        QVERIFY(f.store->signedIn());
        f.clock.advance(98s); // one second before the second session's end
        QVERIFY(f.store->signedIn());
        // 99 + 2 + 98 + 1 = 200, the second session's exact end.
        f.clock.advance(1s);
        QVERIFY(!f.store->signedIn());
        QVERIFY(!f.storedSession());
        // Nothing is left waiting: the first timer was cancelled and the second has fired.
        QCOMPARE(f.clock.sleepers(), 0u);
    }

    void farFutureSessionStaysSignedIn_data() {
        QTest::addColumn<qint64>("expiresAt");
        QTest::newRow("last second of 9999") << qint64(253402300799);
        // A signed 64-bit count of nanoseconds reaches about 292 years, so a wait of 300 years
        // overflows in that unit and could look like one already over.
        QTest::newRow("300 years ahead") << qint64(StoreFixture::startSeconds + 300LL * 365 * 86400);
        // Adding anything to this value overflows, so the wait has to be limited before it is
        // computed.
        QTest::newRow("largest integer") << std::numeric_limits<qint64>::max();
    }

    void farFutureSessionStaysSignedIn() {
        QFETCH(qint64, expiresAt);
        StoreFixture f;
        f.signIn("far", expiresAt - StoreFixture::startSeconds);
        QVERIFY(f.store->signedIn());
        QVERIFY(f.storedSession());
        // Fifty years pass in one step; a wait that had wrapped or been cut too short would end
        // here.
        f.clock.advance(24h * 365 * 50);
        QVERIFY(f.store->signedIn());
        QCOMPARE(f.clock.sleepers(), 1u); // the expiry timer still waits
    }

    void expiredSessionSignsOutAtOnce_data() {
        QTest::addColumn<qint64>("lifetime");
        // The end second itself is already too late, as it is for a stored session.
        QTest::newRow("expires this second") << qint64(0);
        QTest::newRow("expired a second ago") << qint64(-1);
        // start + (-start - 1) = -1, an expiry before the epoch, which must be read as past and
        // not wrap into the future.
        QTest::newRow("expired before 1970") << -qint64(StoreFixture::startSeconds) - 1;
    }

    void expiredSessionSignsOutAtOnce() {
        QFETCH(qint64, lifetime);
        StoreFixture f;
        f.signIn("gone", lifetime);
        // Polled, since the sign-out may follow only after signIn() has returned.
        QTRY_VERIFY(!f.store->signedIn());
        QVERIFY(!f.storedSession());
    }

    void httpConfigurationIsRefusedWithAMessage() {
        StoreFixture f;
        AppState store(ApiConfiguration::fromText("http://localhost:1"), f.platform());
        // The message is there right after construction, without a call to restore().
        QCOMPARE(store.error(), QString("Configure RONDEVO_API_URL before running this build."));
        // The refused address is replaced by one under .invalid, a reserved domain that never
        // resolves, so the store cannot reach a real server by mistake.
        QCOMPARE(store.api().baseURL().host(), QString("rondevo-api.invalid"));
    }
};

QTEST_GUILESS_MAIN(TestAppStateSession)
#include "tst_appstate_session.moc"
