/*
 * Drives the store's user actions (login, verify, logout, mutations, uploads, lookup) against a
 * scripted local server and checks three things: the bytes sent, the outcome handed back and the
 * state left in the store. A test sets a reply in `f.routes`, awaits the action, then reads the
 * server's log and recorded requests. The route must be set before the action starts. The later
 * tests follow the Idempotency-Key across lost replies, retries and session changes: an action
 * whose result is unknown keeps its key, and an answered one gives it up.
 */
#include "support/StoreFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QtTest>

using namespace rondevo;
using rondevo::test::await;
using rondevo::test::ScriptedReply;
using rondevo::test::StoreFixture;

namespace {

// The token "fresh" is what the login test later looks for in the stored session; the time handed
// in lies 3600 seconds after the fixture's start.
const QByteArray sessionReply = QByteArray::fromStdString(
    StoreFixture::session("fresh", StoreFixture::startSeconds + 3600).toJson());

// A body that is not a JSON object comes back as an empty object, so comparing it with the
// expected fields fails instead of crashing. Key order does not matter in these comparisons.
QJsonObject bodyOf(const rondevo::test::RecordedRequest& request) {
    return QJsonDocument::fromJson(request.body).object();
}

// Call this only for a request that was really sent: lastIndexOf gives -1 otherwise, which is no
// valid index for at(). Log and request list run in step, so a position in one is used in the
// other.
const rondevo::test::RecordedRequest& last(const StoreFixture& f, const QString& request) {
    const qsizetype index = f.server.log().lastIndexOf(request);
    return f.server.requests().at(index);
}

// The Idempotency-Key of every request sent as `request`, in order.
QList<QByteArray> keysOf(const StoreFixture& f, const QString& request) {
    // A request sent without the header adds an empty entry rather than being skipped, so the list
    // length equals the number of sends and onlyKey can reject the gap.
    QList<QByteArray> keys;
    const QStringList log = f.server.log();
    for (qsizetype i = 0; i < log.size(); ++i)
        if (log[i] == request)
            keys << f.server.requests().at(i).header("Idempotency-Key").value_or(QByteArray());
    return keys;
}

// A failure: the keys of the first action are one key, whatever the network stack re-sent.
QByteArray onlyKey(const QList<QByteArray>& keys) {
    // The empty check must come first, because first() needs an element. Two sends with keys k, k
    // give count 2 of 2 and return k; keys k, j give 1 of 2 and return an empty array, which
    // callers treat as failure.
    if (keys.isEmpty() || keys.count(keys.first()) != keys.size() || keys.first().isEmpty())
        return QByteArray();
    return keys.first();
}

// The same route in two forms: routes and log are keyed by method and path together, while
// mutate() takes them apart. Change both or the scripted reply is no longer the one the action
// meets.
const QString vote = "POST /api/rondevo/meetings/m1/vote";
const QString votePath = "/api/rondevo/meetings/m1/vote";
const ScriptedReply ok{200, R"({"ok":true})"};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own StoreFixture, so no session, key or log entry
// carries over.
class TestAppStateActions : public QObject {
    Q_OBJECT

private slots:
    void loginEstablishesTheSession() {
        StoreFixture f;
        f.routes["POST /api/auth/login"] = {200, sessionReply};
        // The leading space and the non-ASCII letter are deliberate input: the body check below
        // demands that login passes both on without trimming or altering them.
        QVERIFY(await(f.store->login(" a@b.c", "pässword")).value);
        QCOMPARE(bodyOf(last(f, "POST /api/auth/login")),
                 (QJsonObject{{"email", " a@b.c"}, {"password", "pässword"}}));
        // There is no session yet, so the login request must not carry a bearer header.
        QVERIFY(!last(f, "POST /api/auth/login").header("Authorization"));
        QCOMPARE(f.storedSession()->access_token, std::string("fresh"));
        // Login loads the snapshot by itself; no refresh is called here.
        QCOMPARE(f.count("GET /api/rondevo/app-data"), 1);
    }

    // The 403 row is the one that must raise needsVerification; a plain 401 must leave it down. In
    // both, the server's own error text becomes the message.
    void loginFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("needsVerification");
        QTest::addColumn<QString>("message");
        QTest::newRow("unverified") << 403 << QByteArray(R"({"error":"Verify your e-mail"})")
                                    << true << "Verify your e-mail";
        QTest::newRow("wrong password")
            << 401 << QByteArray(R"({"error":"Invalid email or password"})") << false
            << "Invalid email or password";
        // Status 200 alone is not enough: the body has a user and a token but no expiry, so login
        // must reject it with the generic text and keep no part of it.
        QTest::newRow("session without expiry")
            << 200
            << QByteArray(
                   R"({"user":{"id":"u1","email":"e","user_metadata":{}},"access_token":"t","token_type":"bearer"})")
            << false << "The server returned an unexpected response.";
    }

    void loginFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, needsVerification);
        QFETCH(QString, message);
        StoreFixture f;
        f.routes["POST /api/auth/login"] = {status, body};
        const auto outcome = await(f.store->login("a@b.c", "password"));
        QCOMPARE(outcome.apiError->message(), message);
        QCOMPARE(f.store->needsVerification(), needsVerification);
        // Both places count, the running store and the persisted session: a failed login may leave
        // nothing in either.
        QVERIFY(!f.store->signedIn() && !f.storedSession());
    }

    void verifySendsTheCodeAsToken() {
        StoreFixture f;
        // Raised beforehand so that the last check shows verify() lowering the flag; otherwise it
        // could pass without verify() touching it.
        f.store->setNeedsVerification(true);
        f.routes["POST /api/auth/verify"] = {200, sessionReply};
        QVERIFY(await(f.store->verify("a@b.c", "123456")).value);
        // The second argument travels under the name "token", not "code".
        QCOMPARE(bodyOf(last(f, "POST /api/auth/verify")),
                 (QJsonObject{{"email", "a@b.c"}, {"token", "123456"}}));
        QVERIFY(f.store->signedIn() && !f.store->needsVerification());
    }

    void authActionSucceedsOnAnyOk() {
        StoreFixture f;
        // The body says false on purpose: for authAction the 200 status decides, and the value of
        // "ok" is not consulted.
        f.routes["POST /api/auth/signup"] = {200, R"({"ok":false})"};
        const QJsonObject body{{"fullName", "Linh"}, {"email", "a@b.c"}, {"password", "12345678"}};
        QVERIFY(await(f.store->authAction("/api/auth/signup", body)).value);
        QCOMPARE(bodyOf(last(f, "POST /api/auth/signup")), body);
        // A successful sign-up does not create a session on its own.
        QVERIFY(!f.store->signedIn());
    }

    void logoutClearsOnlyWhenTheServerAgreesOrRefuses_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("ok") << 200 << false;
        // A 401 is reported as a failure and still ends the session, since the server no longer
        // accepts the token anyway. A 500 proves nothing about the token, so the session stays.
        QTest::newRow("401 still signs out") << 401 << false;
        QTest::newRow("server error keeps the session") << 500 << true;
    }

    void logoutClearsOnlyWhenTheServerAgreesOrRefuses() {
        QFETCH(int, status);
        QFETCH(bool, signedIn);
        StoreFixture f;
        f.signIn();
        const QByteArray reply = status == 200 ? "{\"ok\":true}" : "{\"error\":\"No\"}";
        f.routes["POST /api/auth/logout"] = {status, reply};
        const auto outcome = await(f.store->logout());
        // Outcome and session state are checked apart because they differ in the 401 row: no
        // value, yet signed out.
        QCOMPARE(outcome.value.has_value(), status == 200);
        QCOMPARE(f.store->signedIn(), signedIn);
        QCOMPARE(f.storedSession().has_value(), signedIn);
    }

    void mutateSendsAnEmptyObjectAndRefreshesOnce() {
        StoreFixture f;
        f.signIn();
        f.routes["POST /api/rondevo/notifications/read-all"] = {200, R"({"ok":true})"};
        // With only a path given, mutate() falls back to POST and an empty body, which must still
        // go out as the JSON object {} and not as zero bytes.
        QVERIFY(await(f.store->mutate("/api/rondevo/notifications/read-all")).value);
        const auto& request = last(f, "POST /api/rondevo/notifications/read-all");
        QCOMPARE(request.body, QByteArray("{}"));
        QCOMPARE(request.header("Content-Type"), std::optional<QByteArray>("application/json"));
        // The places loaded at sign-in are still fresh, so the refresh after a mutation asks for
        // the snapshot without them.
        QCOMPARE(f.count("GET /api/rondevo/app-data?includeLocations=false"), 1);
    }

    void mutationWithAnEmptyReplyFailsWithoutRefresh() {
        StoreFixture f;
        f.signIn();
        // The status is 200 but there is no JSON to read, which counts as a failure. A refresh
        // would have asked for app data and squads, raising the total below from three to five.
        f.routes["DELETE /api/rondevo/meetings/m1/location-share"] = {200, QByteArray()};
        const auto outcome =
            await(f.store->mutate("/api/rondevo/meetings/m1/location-share", "DELETE"));
        QCOMPARE(outcome.apiError->message(),
                 QString("The server returned an unexpected response."));
        QCOMPARE(f.server.requests().size(), 3); // the two of sign-in and the mutation only
    }

    void createSquadSendsExactlyItsFiveKeys() {
        StoreFixture f;
        f.signIn();
        f.routes["POST /api/rondevo/squads"] = {200, R"({"squadId":"s9"})"};
        QVERIFY(await(f.store->createSquad("Team", "🎉", " ", {})).value);
        // Comparing the whole object catches an extra key as well as an absent one. The colour is
        // not an argument, so the store adds it; the blank description and the empty member list
        // are sent as they are.
        QCOMPARE(bodyOf(last(f, "POST /api/rondevo/squads")),
                 (QJsonObject{{"name", "Team"},
                              {"emoji", "🎉"},
                              {"description", " "},
                              {"color", "#7C3AED"},
                              {"memberIds", QJsonArray{}}}));
        QCOMPARE(f.count("GET /api/rondevo/app-data?includeLocations=false"), 1);
    }

    void createMeetingReturnsItsId() {
        StoreFixture f;
        f.signIn();
        f.routes["POST /api/rondevo/meetings"] = {200, R"({"meetingId":"m42"})"};
        const NewMeeting meeting("Run", "", "2025-03-08", "06:00", "🏃", "public", "", "", 30,
                                 {"u2"});
        // The outcome's value is the id taken from the reply's meetingId, not just a success mark.
        QCOMPARE(await(f.store->createMeeting(meeting)).value, std::optional<QString>("m42"));
        // Compared as raw bytes, so the store must send the text of toJson() without parsing and
        // rewriting it.
        QCOMPARE(last(f, "POST /api/rondevo/meetings").body,
                 QByteArray::fromStdString(meeting.toJson()));
    }

    void avatarUploadUsesAFreshBoundaryEachTime() {
        StoreFixture f;
        f.signIn();
        // The reply escapes its slashes, which JSON allows, so the URL has to be read by a JSON
        // parser rather than cut out of the text.
        f.routes["PATCH /api/rondevo/profiles/u1/avatar"] = {
            200, "{\"avatarUrl\":\"https:\\/\\/x\\/a.jpg\"}"};
        const QByteArray jpeg("\xFF\xD8\xFF\xD9", 4);
        QVERIFY(await(f.store->uploadAvatar(jpeg)).value);
        QVERIFY(await(f.store->uploadAvatar(jpeg)).value);

        QStringList boundaries;
        for (const auto& request : f.server.requests()) {
            // The log also holds the reads of sign-in and of any refresh; only the uploads have a
            // boundary.
            if (request.method != "PATCH")
                continue;
            const QByteArray type = *request.header("Content-Type");
            QVERIFY(type.startsWith("multipart/form-data; boundary="));
            // The prefix checked above is 30 characters long: 19 for the media type, 2 for the
            // semicolon and space, 9 for "boundary=". What follows is the boundary.
            const QString boundary = QString::fromLatin1(type.mid(30));
            // An upper-case UUID without braces, in groups of 8, 4, 4, 4 and 12 hex digits.
            QVERIFY(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")
                        .match(boundary)
                        .hasMatch());
            // Rebuilding the body from the boundary in the header proves that header and body use
            // the same one; a mismatch would leave the server unable to split the parts.
            QCOMPARE(request.body, APIClient::multipartJPEG(jpeg, boundary));
            boundaries << boundary;
        }
        // Without this count the loop could match no upload at all and still pass, and the
        // indexing below would run out of range.
        QCOMPARE(boundaries.size(), 2);
        QVERIFY(boundaries[0] != boundaries[1]);
    }

    // Rows: how the server met the first write, the body of the next one, and whether that
    // one repeats the first action, so carries its key.
    void aRetryCarriesTheKeyOfItsAction_data() {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("sameKey");
        const QByteArray refusal = R"({"error":"No"})";
        QTest::newRow("connection lost, the same tap") << true << 0 << QByteArray() << "p1" << true;
        QTest::newRow("connection lost, another place")
            << true << 0 << QByteArray() << "p2" << false;
        // The server said 200 but the body cannot be parsed, so the client does not know the
        // result. It keeps the key, and a repeat can be recognised as the same action.
        QTest::newRow("unreadable success") << false << 200 << QByteArray("{") << "p1" << true;
        // 429, 503 and 504 also leave the action open, so the next identical tap reuses the key.
        // The 409, 500 and 404 rows below count as answers, and the next tap is a new action.
        QTest::newRow("too many requests") << false << 429 << refusal << "p1" << true;
        QTest::newRow("gateway unavailable") << false << 503 << refusal << "p1" << true;
        QTest::newRow("gateway time-out") << false << 504 << refusal << "p1" << true;
        QTest::newRow("done: the same tap again is new")
            << false << 200 << QByteArray(R"({"ok":true})") << "p1" << false;
        QTest::newRow("refused") << false << 409 << refusal << "p1" << false;
        QTest::newRow("server error") << false << 500 << refusal << "p1" << false;
        QTest::newRow("not found") << false << 404 << refusal << "p1" << false;
    }

    void aRetryCarriesTheKeyOfItsAction() {
        QFETCH(bool, drop);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, next);
        QFETCH(bool, sameKey);
        StoreFixture f;
        f.signIn();
        // When the connection is dropped, status and reply go unused here; the rows set status to
        // 0 so that the success check below also comes out false.
        f.routes[vote] = drop ? ScriptedReply::dropped() : ScriptedReply{status, reply};
        const auto first = await(f.store->mutate(votePath, "POST", {{"placeId", "p1"}}));
        // The size test tells the two 200 rows apart: "{" has size 1 and must fail, while the full
        // ok object is longer and must succeed.
        QCOMPARE(first.value.has_value(), status == 200 && reply.size() > 1);
        const QByteArray firstKey = onlyKey(keysOf(f, vote));
        QVERIFY(!firstKey.isEmpty());
        // Counted rather than assumed to be 1, because the network stack may send a dropped
        // request again by itself.
        const qsizetype sentFirst = keysOf(f, vote).size();

        f.routes[vote] = ok;
        QVERIFY(await(f.store->mutate(votePath, "POST", {{"placeId", next}})).value);
        const QList<QByteArray> keys = keysOf(f, vote);
        // The second write is answered at once, so it adds exactly one send. If the first took 2
        // sends, 3 are expected now.
        QCOMPARE(keys.size(), sentFirst + 1);
        QCOMPARE(keys.last() == firstKey, sameKey);
        // Once answered, the action is over: the same tap once more is a new one.
        QVERIFY(await(f.store->mutate(votePath, "POST", {{"placeId", next}})).value);
        // The slice covers the sends of both earlier writes, so the newest key must match neither
        // of them, whichever row is running.
        QVERIFY(!keysOf(f, vote).mid(0, sentFirst + 1).contains(keysOf(f, vote).last()));
    }

    // Rows: the write made between a write that lost its connection and its retry, and whether
    // the retry still carries the first key.
    void writesBetweenARetry_data() {
        QTest::addColumn<QString>("between");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("sameKey");
        // A write elsewhere leaves the pending key alone. A different body on the same route
        // replaces it: p1 is lost under key A, p2 is answered, and p1 sent again must not carry A.
        QTest::newRow("another route")
            << "/api/rondevo/notifications/read-all" << QJsonObject() << true;
        QTest::newRow("another body on the same route")
            << votePath << QJsonObject{{"placeId", "p2"}} << false;
    }

    void writesBetweenARetry() {
        QFETCH(QString, between);
        QFETCH(QJsonObject, body);
        QFETCH(bool, sameKey);
        StoreFixture f;
        f.signIn();
        f.routes[vote] = ScriptedReply::dropped();
        QVERIFY(await(f.store->mutate(votePath, "POST", {{"placeId", "p1"}})).transportError);
        const QByteArray firstKey = onlyKey(keysOf(f, vote));
        QVERIFY(!firstKey.isEmpty());
        f.routes["POST " + between] = ok; // the route was taken a moment ago; now it answers
        QVERIFY(await(f.store->mutate(between, "POST", body)).value);

        // In the first row the vote route still drops connections up to here; in the second it
        // already answers, because both writes share it.
        f.routes[vote] = ok;
        QVERIFY(await(f.store->mutate(votePath, "POST", {{"placeId", "p1"}})).value);
        QCOMPARE(keysOf(f, vote).last() == firstKey, sameKey);
    }

    void aNewSessionStartsNewActions() {
        StoreFixture f;
        f.signIn();
        f.routes[vote] = ScriptedReply::dropped();
        QVERIFY(await(f.store->mutate(votePath, "POST", {{"placeId", "p1"}})).transportError);
        const QByteArray firstKey = onlyKey(keysOf(f, vote));
        QVERIFY(!firstKey.isEmpty());
        // Path and body stay the same from here on, so only the change of session can account for
        // the new key. A key kept past clearSession() would tie the new session's write to the old
        // one's action.
        f.store->clearSession();
        f.signIn("token-2");

        f.routes[vote] = ok;
        QVERIFY(await(f.store->mutate(votePath, "POST", {{"placeId", "p1"}})).value);
        QVERIFY(keysOf(f, vote).last() != firstKey);
    }

    // The picture's boundary is part of the body the server compares under the key: a retry
    // sends the same bytes, a new upload a new boundary.
    void avatarRetrySendsTheSameBytesUnderTheSameKey() {
        StoreFixture f;
        f.signIn();
        const QString avatar = "PATCH /api/rondevo/profiles/u1/avatar";
        f.routes[avatar] = ScriptedReply::dropped();
        const QByteArray jpeg("\xFF\xD8\xFF\xD9", 4);
        QVERIFY(await(f.store->uploadAvatar(jpeg)).transportError);
        const QByteArray firstKey = onlyKey(keysOf(f, avatar));
        QVERIFY(!firstKey.isEmpty());
        // Copied before the retry, because last() will find the retry's request afterwards.
        const QByteArray firstBody = last(f, avatar).body;

        f.routes[avatar] = {200, "{\"avatarUrl\":\"https:\\/\\/x\\/a.jpg\"}"};
        QVERIFY(await(f.store->uploadAvatar(jpeg)).value);
        QCOMPARE(keysOf(f, avatar).last(), firstKey);
        QCOMPARE(last(f, avatar).body, firstBody);
        // The boundary is the key in upper case. That is how a retry rebuilds identical bytes
        // without the store having to keep the body, and why a new key brings a new boundary.
        QCOMPARE(*last(f, avatar).header("Content-Type"),
                 "multipart/form-data; boundary=" + firstKey.toUpper());
    }

    // Without a session too: a sign-up whose reply was lost is the same sign-up when retried.
    void signedOutActionsAreRetriedUnderTheirKey() {
        StoreFixture f;
        const QString signup = "POST /api/auth/signup";
        const QJsonObject body{{"fullName", "Linh"}, {"email", "a@b.c"}, {"password", "12345678"}};
        f.routes[signup] = ScriptedReply::dropped();
        QVERIFY(await(f.store->authAction("/api/auth/signup", body)).transportError);
        const QByteArray firstKey = onlyKey(keysOf(f, signup));
        QVERIFY(!firstKey.isEmpty());
        f.routes[signup] = ok;
        // No signIn() happens in this test, so the key must be held independently of any session.
        QVERIFY(await(f.store->authAction("/api/auth/signup", body)).value);
        QCOMPARE(keysOf(f, signup).last(), firstKey);
    }

    void avatarUploadWithoutSessionSendsNothing() {
        StoreFixture f;
        const auto outcome = await(f.store->uploadAvatar(QByteArray("\xFF\xD8", 2)));
        // The refusal comes from the store itself: the request list below stays empty, so no
        // server reply could have supplied the text.
        QCOMPARE(outcome.apiError->message(), QString("Please sign in again."));
        QVERIFY(f.server.requests().isEmpty());
    }

    void lookupPassesTheServersAnswer() {
        StoreFixture f;
        f.signIn();
        f.routes["POST /api/rondevo/profiles/lookup"] = {404,
                                                         R"({"error":"No user with that e-mail"})"};
        // The address must reach the server with its leading space and capitals; any tidying is
        // left to the server. The 404 and its text come back unchanged.
        const auto outcome = await(f.store->lookup(" Someone@Example.com"));
        QCOMPARE(outcome.apiError->status(), 404);
        QCOMPARE(outcome.apiError->message(), QString("No user with that e-mail"));
        QCOMPARE(bodyOf(last(f, "POST /api/rondevo/profiles/lookup")),
                 (QJsonObject{{"email", " Someone@Example.com"}}));
    }

    void namesAndMeetingsComeFromTheSnapshot() {
        StoreFixture f;
        f.signIn();
        QCOMPARE(f.store->name("u2"), QString("Minh"));
        QCOMPARE(f.store->name("u3"), QString("Member")); // only a friend, not among users
        QCOMPARE(QString::fromStdString(f.store->meeting("m1")->title), QString("Phở"));
        // An unknown id gives an empty result, so callers must test it before reading a field such
        // as the title.
        QVERIFY(!f.store->meeting("nope"));
        QCOMPARE(f.store->userID(), QString("u1"));
        f.store->clearSession();
        // Once the session is cleared there is no user, and userID() returns an empty string.
        QCOMPARE(f.store->userID(), QString());
    }
};

// Builds a main with a QCoreApplication, which gives the sockets an event loop without needing a
// display. The .moc include must follow because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestAppStateActions)
#include "tst_appstate_actions.moc"
