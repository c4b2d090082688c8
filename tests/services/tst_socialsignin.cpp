/*
 * Drives the Google and Apple sign-in flows through to a session or an error, with a scripted
 * HTTPS server and scripted sheets in place of the person's part. For Google, random bytes become
 * a verifier, its hash goes out in the start URL, and the callback's code is exchanged together
 * with the verifier. For Apple, the server's challenge and nonce come first, the sheet returns a
 * credential bound to that challenge, and the credential is exchanged. Queued replies and sheet
 * endings must follow the order in which the flow uses them.
 */
#include "api/APIClient.h"
#include "social/ScriptedSignInSheets.h"
#include "social/SignInSheetError.h"
#include "social/SocialSignIn.h"
#include "support/ScriptedHttpsServer.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using namespace rondevo;
using rondevo::test::ScriptedHttpsServer;
using rondevo::test::ScriptedReply;

// QTest columns and QFETCH pass values through QVariant, so these types must be known to the
// meta-type system before a data table can hold them. The macro belongs at global scope, outside
// the namespaces.
Q_DECLARE_METATYPE(rondevo::AppleSheetOutcome)
Q_DECLARE_METATYPE(rondevo::WebSheetOutcome)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The reply for a successful exchange; its access token is what Ending::text() prints, so a
// completed sign-in reads "session token-1".
const QByteArray sessionJson =
    R"({"user":{"id":"u-1","email":"mai@example.com","user_metadata":{}},)"
    R"("access_token":"token-1","expires_at":1893456000,"token_type":"bearer"})";

// RFC 7636, appendix B: the 32 octets, the verifier they make and its S256 challenge.
const QByteArray rfcOctets =
    QByteArray::fromHex("7418dfb49799e0254ffa607dd8adbbba16d4254d69d6bff05b58055853848d79");
const QString rfcVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
const QString rfcChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";

// The source replaces the whole buffer and ignores the size it came with, so the verifier depends
// only on the bytes given here. They are captured by value and outlive the call.
RandomSource fixedRandom(QByteArray bytes) {
    return [bytes](QByteArray& out) {
        out = bytes;
        return true;
    };
}

// How a sign-in ended, as one line that tables can name.
QString describe(const std::exception_ptr& error) {
    // Rethrowing a null exception_ptr is undefined, so the empty case has to leave first.
    if (!error)
        return QStringLiteral("no error");
    // The type behind an exception_ptr is found by throwing it again. The specific types come
    // before std::exception, which would otherwise take those derived from it and lose the status
    // or code.
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        return QStringLiteral("APIError %1: %2").arg(e.status()).arg(e.message());
    } catch (const SignInSheetError& e) {
        // The domain is part of the text because the two sheets number their errors separately:
        // code 1 means a cancel for the web sheet but not for Apple's, where it is 1001.
        const bool web = e.domain() == SignInSheetError::Domain::WebAuthentication;
        return QStringLiteral("%1 %2: %3")
            .arg(QString(web ? "web" : "apple"))
            .arg(e.code())
            .arg(e.message());
    } catch (const CancelledError&) {
        return QStringLiteral("cancelled");
    } catch (const std::exception& e) {
        return QStringLiteral("other: %1").arg(e.what());
    }
}

// Holds a session or an error, whichever the attempt produced; a session wins in the text, and
// with neither the text is "no error".
struct Ending {
    std::optional<AuthSession> session;
    std::exception_ptr error;

    QString text() const {
        return session ? "session " + QString::fromStdString(session->access_token)
                       : describe(error);
    }
};

// Turns a throwing task into one that completes with a value, so a test can leave an attempt open,
// check isReady() and read the failure later. The task is taken by value: it then lives in this
// coroutine's frame for as long as the wait lasts.
QCoro::Task<Ending> ending(QCoro::Task<AuthSession> task) {
    Ending result;
    try {
        result.session = co_await std::move(task);
    } catch (...) {
        result.error = std::current_exception();
    }
    co_return result;
}

// Runs an event loop until the attempt is over. This suits attempts whose sheet endings are
// scripted; one that waits for finishApple() has to be held through ending() instead, or the loop
// would not return.
Ending await(QCoro::Task<AuthSession> task) {
    return QCoro::waitFor(ending(std::move(task)));
}

QJsonObject jsonOf(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

QString sha256Hex(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Makes a credential the coordinator accepts as long as the state equals the challenge in
// progress. The token is plain JSON text and is expected to reach the server unchanged.
AppleIDCredential credentialFor(const QString& state, std::optional<QString> fullName = {}) {
    AppleIDCredential credential;
    credential.state = state;
    credential.identityToken = QByteArray(R"({"email":"mai@example.com","nonce":"h"})");
    credential.fullName = std::move(fullName);
    return credential;
}

} // namespace

class TestSocialSignIn : public QObject {
    Q_OBJECT

    QNetworkAccessManager network;

    // Clients borrow the class's network manager by pointer and share it; as a member it outlives
    // the clients local to a test.
    APIClient clientFor(const ScriptedHttpsServer& server, const QString& path = QString()) {
        return APIClient(server.baseUrl(path), &network);
    }

    // Queues one reply to an Apple challenge request. The values are pasted into the JSON without
    // escaping, so they must not contain quotes or backslashes. An attempt that gets past its
    // sheet needs a further reply for the exchange, queued after this one.
    static void answerChallenge(ScriptedHttpsServer& server, const QByteArray& challenge,
                                const QByteArray& nonce) {
        server.enqueue({200, R"({"challenge":")" + challenge + R"(","nonce":")" + nonce + R"("})"});
    }

private slots:
    void initTestCase() { ScriptedHttpsServer::trustTestCa(); }

    // The proof end to end: random bytes → verifier in the exchange, its S256 challenge in
    // the start URL; checked against the RFC's own example.
    void proofFollowsRfc7636() {
        QCOMPARE(rfcOctets.size(), 32);
        ScriptedHttpsServer server;
        server.enqueue({200, sessionJson});
        ScriptedSignInSheets sheets;
        sheets.webScript.append(
            ScriptedSignInSheets::callback("com.tessiva.rondevo://auth/callback#code=one-time"));
        SocialSignIn signIn(sheets, fixedRandom(rfcOctets));

        QCOMPARE(await(signIn.google(clientFor(server))).text(), QString("session token-1"));
        const QUrlQuery start(sheets.webSheets().value(0).startURL);
        QCOMPARE(start.queryItemValue("app_challenge"), rfcChallenge);
        QCOMPARE(jsonOf(server.requests().value(0).body).value("verifier").toString(), rfcVerifier);
    }

    void everyAttemptHasAFreshUrlSafeVerifier() {
        ScriptedHttpsServer server;
        server.setFallback([](const auto&) { return ScriptedReply{200, sessionJson}; });
        ScriptedSignInSheets sheets;
        SocialSignIn signIn(sheets); // the system's random source
        QSet<QString> verifiers;
        // 43 characters is 32 random bytes in base64url without padding: 256 bits at 6 bits a
        // character, rounded up. A SHA-256 hash is 32 bytes too, so the challenge has the same
        // form.
        static const QRegularExpression base64Url("^[A-Za-z0-9_-]{43}$");
        for (int attempt = 0; attempt < 3; ++attempt) {
            sheets.webScript.append(
                ScriptedSignInSheets::callback("com.tessiva.rondevo://auth/callback#code=c"));
            QVERIFY(await(signIn.google(clientFor(server))).session);
            const QString verifier =
                jsonOf(server.requests().value(attempt).body).value("verifier").toString();
            const QString challenge = QUrlQuery(sheets.webSheets().value(attempt).startURL)
                                          .queryItemValue("app_challenge");
            QVERIFY2(base64Url.match(verifier).hasMatch(), qPrintable(verifier));
            QVERIFY2(base64Url.match(challenge).hasMatch(), qPrintable(challenge));
            // The challenge is the hash of the verifier's characters as sent, not of the random
            // bytes behind them, and it is encoded in the same unpadded alphabet.
            QCOMPARE(
                challenge,
                QString::fromLatin1(
                    QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
            verifiers.insert(verifier);
        }
        QCOMPARE(verifiers.size(), 3);
    }

    // Rows: the client's base path and the start URL's path; the callback scheme is the app's.
    void startUrlAppendsTheBrowserRoute_data() {
        // With or without a final slash the base path must lead to a single slash before "api":
        // "/rondevo" and "/rondevo/" give the same start path.
        QTest::addColumn<QString>("basePath");
        QTest::addColumn<QString>("startPath");
        QTest::newRow("origin only") << ""
                                     << "/api/auth/google";
        QTest::newRow("root") << "/"
                              << "/api/auth/google";
        QTest::newRow("base path") << "/rondevo"
                                   << "/rondevo/api/auth/google";
        QTest::newRow("base path with slash") << "/rondevo/"
                                              << "/rondevo/api/auth/google";
    }
    void startUrlAppendsTheBrowserRoute() {
        QFETCH(QString, basePath);
        QFETCH(QString, startPath);
        ScriptedHttpsServer server;
        ScriptedSignInSheets sheets;
        // A cancel is enough here: the sheet keeps the start URL it was given, and the server
        // needs no reply because the exchange is not reached.
        sheets.webScript.append(ScriptedSignInSheets::webCancel());
        SocialSignIn signIn(sheets, fixedRandom(rfcOctets));
        await(signIn.google(clientFor(server, basePath)));

        QCOMPARE(sheets.webSheets().size(), 1);
        const ScriptedSignInSheets::WebSheet sheet = sheets.webSheets().first();
        QCOMPARE(sheet.callbackScheme, QString("com.tessiva.rondevo"));
        // The whole text is compared, so the order of the query items counts as well as their
        // values. The fixed octets make the challenge predictable.
        QCOMPARE(sheet.startURL.toString(), server.baseUrl(startPath).toString() +
                                                "?platform=ios&app_challenge=" + rfcChallenge);
    }

    // Rows: the URL the browser sheet ends at, and the code exchanged, or none when the
    // callback is refused before anything is sent.
    void callbackYieldsTheFirstCode_data() {
        QTest::addColumn<QString>("callback");
        QTest::addColumn<QString>("code"); // empty: "Invalid sign-in callback."
        const QString app = "com.tessiva.rondevo://auth/callback";
        QTest::newRow("code alone") << app + "#code=abc"
                                    << "abc";
        QTest::newRow("items around the code") << app + "#state=s&code=abc&scope=x"
                                               << "abc";
        QTest::newRow("two codes") << app + "#code=first&code=second"
                                   << "first";
        // Decoding has to come after the fragment is split at "&": %26 is part of the value, and
        // decoding first would cut "a+b&c" down to "a+b". The decoded plus must stay a plus and
        // not become a space.
        QTest::newRow("percent-encoded code") << app + "#code=a%2Bb%26c"
                                              << "a+b&c";
        // Only the fragment is searched. A code in the query is refused even if a fragment with
        // other items follows.
        QTest::newRow("code in the query") << app + "?code=abc"
                                           << "";
        QTest::newRow("code in the query, other fragment") << app + "?code=abc#state=s"
                                                           << "";
        QTest::newRow("no fragment") << app << "";
        QTest::newRow("empty fragment") << app + "#"
                                        << "";
        QTest::newRow("code without =") << app + "#code"
                                        << "";
        QTest::newRow("codes only by prefix") << app + "#codes=abc&xcode=abc"
                                              << "";
        // The rows from here to the web URL carry a good code behind an address that is slightly
        // off, often by one missing or extra character, so a loose prefix comparison of host, path
        // or scheme would let some of them through.
        QTest::newRow("host one short") << "com.tessiva.rondevo://aut/callback#code=abc"
                                        << "";
        QTest::newRow("host one more") << "com.tessiva.rondevo://auths/callback#code=abc"
                                       << "";
        QTest::newRow("no host") << "com.tessiva.rondevo:/callback#code=abc"
                                 << "";
        QTest::newRow("path one more") << "com.tessiva.rondevo://auth/callbacks#code=abc"
                                       << "";
        QTest::newRow("path with slash") << "com.tessiva.rondevo://auth/callback/#code=abc"
                                         << "";
        QTest::newRow("path in capitals") << "com.tessiva.rondevo://auth/Callback#code=abc"
                                          << "";
        QTest::newRow("scheme one short") << "com.tessiva.rondev://auth/callback#code=abc"
                                          << "";
        QTest::newRow("scheme one more") << "com.tessiva.rondevo2://auth/callback#code=abc"
                                         << "";
        QTest::newRow("web URL") << "https://auth/callback#code=abc"
                                 << "";
        QTest::newRow("query before the fragment") << app + "?state=s#code=abc"
                                                   << "abc";
        // Compared as written: each of these reads as the callback once parsed and normalised.
        QTest::newRow("host in capitals") << "com.tessiva.rondevo://AUTH/callback#code=abc"
                                          << "";
        QTest::newRow("host with one capital") << "com.tessiva.rondevo://Auth/callback#code=abc"
                                               << "";
        QTest::newRow("scheme in capitals") << "COM.TESSIVA.RONDEVO://auth/callback#code=abc"
                                            << "";
        QTest::newRow("scheme with one capital") << "com.Tessiva.rondevo://auth/callback#code=abc"
                                                 << "";
        // %61 is "a" and, in the next row, %63 is "c", so decoding the URL before comparing would
        // turn both into the real callback.
        QTest::newRow("escaped host") << "com.tessiva.rondevo://%61uth/callback#code=abc"
                                      << "";
        QTest::newRow("escaped path") << "com.tessiva.rondevo://auth/%63allback#code=abc"
                                      << "";
        QTest::newRow("escaped slash") << "com.tessiva.rondevo://auth%2Fcallback#code=abc"
                                       << "";
        // Resolving "x/.." or "." would leave /callback, which is why the path must be compared
        // before dot segments are removed.
        QTest::newRow("dot segments") << "com.tessiva.rondevo://auth/x/../callback#code=abc"
                                      << "";
        QTest::newRow("dot segment") << "com.tessiva.rondevo://auth/./callback#code=abc"
                                     << "";
        // An empty port, a port or a user name leaves the parsed host as "auth", so checking host
        // and path alone would accept this row and the next two.
        QTest::newRow("empty port") << "com.tessiva.rondevo://auth:/callback#code=abc"
                                    << "";
        QTest::newRow("port") << "com.tessiva.rondevo://auth:443/callback#code=abc"
                              << "";
        QTest::newRow("user") << "com.tessiva.rondevo://me@auth/callback#code=abc"
                              << "";
        QTest::newRow("host with a final dot") << "com.tessiva.rondevo://auth./callback#code=abc"
                                               << "";
    }
    void callbackYieldsTheFirstCode() {
        QFETCH(QString, callback);
        QFETCH(QString, code);
        ScriptedHttpsServer server;
        // A session is ready even for the refused rows, so an exchange sent by mistake would
        // succeed and show up as "session token-1" instead of the expected error.
        server.enqueue({200, sessionJson});
        ScriptedSignInSheets sheets;
        sheets.webScript.append(ScriptedSignInSheets::callback(callback));
        SocialSignIn signIn(sheets);

        const Ending end = await(signIn.google(clientFor(server)));
        if (code.isEmpty()) {
            QCOMPARE(end.text(), QString("APIError 0: Invalid sign-in callback."));
            QVERIFY(server.requests().isEmpty());
            return;
        }
        QCOMPARE(end.text(), QString("session token-1"));
        QCOMPARE(jsonOf(server.requests().value(0).body).value("code").toString(), code);
    }

    // Rows: how Google sign-in ends before any request: the sheet's own errors unchanged.
    void googleEndsBeforeTheExchange_data() {
        QTest::addColumn<bool>("randomFails");
        QTest::addColumn<bool>("refuseToOpen");
        QTest::addColumn<WebSheetOutcome>("sheetEnds");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("silent");
        // The default outcome carries neither a callback URL nor an error, and the flow has to
        // turn that into an error of its own rather than wait or succeed.
        const WebSheetOutcome none;
        QTest::newRow("random source fails")
            << true << false << none << "APIError 0: Unable to create a secure sign-in request."
            << false;
        QTest::newRow("sheet cannot open")
            << false << true << none << "APIError 0: Unable to open secure sign-in." << false;
        QTest::newRow("sheet ends with neither")
            << false << false << none << "APIError 0: Sign-in did not return a result." << false;
        QTest::newRow("person cancels") << false << false << ScriptedSignInSheets::webCancel()
                                        << "web 1: The sign-in was cancelled." << true;
        QTest::newRow("sheet fails")
            << false << false
            << ScriptedSignInSheets::webFailure(SignInSheetError(
                   SignInSheetError::Domain::WebAuthentication, 2, "No window to show the sheet."))
            << "web 2: No window to show the sheet." << false;
        // 1001 is the cancel code in Apple's domain. Coming from the web sheet it is an ordinary
        // failure, so a check on the code without the domain would wrongly silence it.
        QTest::newRow("Apple's cancel code from the web sheet")
            << false << false
            << ScriptedSignInSheets::webFailure(
                   SignInSheetError(SignInSheetError::Domain::WebAuthentication, 1001, "x"))
            << "web 1001: x" << false;
    }
    void googleEndsBeforeTheExchange() {
        QFETCH(bool, randomFails);
        QFETCH(bool, refuseToOpen);
        QFETCH(WebSheetOutcome, sheetEnds);
        QFETCH(QString, ending);
        QFETCH(bool, silent);
        ScriptedHttpsServer server;
        ScriptedSignInSheets sheets;
        sheets.refuseToOpen = refuseToOpen;
        sheets.webScript.append(sheetEnds);
        const RandomSource failing = [](QByteArray&) { return false; };
        SocialSignIn signIn(sheets, randomFails ? failing : fixedRandom(rfcOctets));

        const Ending end = await(signIn.google(clientFor(server)));
        QCOMPARE(end.text(), ending);
        QVERIFY(server.requests().isEmpty());
        // Random bytes are needed before the sheet, so a failing source opens none. A sheet that
        // refuses to open is still recorded, which makes the count 1 in that row.
        QCOMPARE(sheets.webSheets().size(), randomFails ? 0 : 1);
        try {
            // No row expects a session, and the text comparison above returns from the test on a
            // mismatch, so the error is set by the time it is rethrown.
            std::rethrow_exception(end.error);
        } catch (const std::exception& error) {
            QCOMPARE(isSignInCancellation(error), silent);
        }
    }

    // Rows: the exchange's reply; the request is the same for each.
    void exchangePostsCodeAndVerifier_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("ending");
        QTest::newRow("session") << 200 << sessionJson << "session token-1";
        // The server's own error text and status reach the caller. In the next row a 200 that does
        // not hold a session becomes status 0 with the client's general message.
        QTest::newRow("refused code")
            << 400 << QByteArray(R"({"error":"The sign-in code is not valid"})")
            << "APIError 400: The sign-in code is not valid";
        QTest::newRow("not a session") << 200 << QByteArray(R"({"ok":true})")
                                       << "APIError 0: " + APIClient::unexpectedResponse();
    }
    void exchangePostsCodeAndVerifier() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, ending);
        ScriptedHttpsServer server;
        server.enqueue({status, reply});
        ScriptedSignInSheets sheets;
        // %2F in the callback arrives as "/" in the exchange: the JSON body carries the decoded
        // code, 4/0Ab-x.
        sheets.webScript.append(
            ScriptedSignInSheets::callback("com.tessiva.rondevo://auth/callback#code=4%2F0Ab-x"));
        SocialSignIn signIn(sheets, fixedRandom(rfcOctets));

        QCOMPARE(await(signIn.google(clientFor(server, "/base/"))).text(), ending);
        QCOMPARE(server.log(), QStringList{"POST /api/auth/google/exchange"});
        const auto& sent = server.requests().first();
        QCOMPARE(sent.header("Content-Type"), std::optional<QByteArray>("application/json"));
        // The exchange is what yields the session, so there is no token to send yet.
        QVERIFY(!sent.header("Authorization"));
        QCOMPARE(jsonOf(sent.body), (QJsonObject{{"code", "4/0Ab-x"}, {"verifier", rfcVerifier}}));
    }

    // Rows: the name Apple gave, and the name sent on.
    void appleSignsInWithTheServersChallenge_data() {
        QTest::addColumn<std::optional<QString>>("fullName");
        QTest::addColumn<QString>("sentName");
        QTest::newRow("first sign-in") << std::optional<QString>("Mai Trần") << "Mai Trần";
        // A missing name is sent as an empty string, so the field is present in both cases.
        QTest::newRow("later sign-in: no name") << std::optional<QString>() << "";
    }
    void appleSignsInWithTheServersChallenge() {
        QFETCH(std::optional<QString>, fullName);
        QFETCH(QString, sentName);
        ScriptedHttpsServer server;
        answerChallenge(server, "challenge-1", "nonce-1");
        server.enqueue({200, sessionJson});
        ScriptedSignInSheets sheets;
        sheets.appleScript.append(
            ScriptedSignInSheets::credential(credentialFor("challenge-1", fullName)));
        SocialSignIn signIn(sheets);

        QCOMPARE(await(signIn.apple(clientFor(server))).text(), QString("session token-1"));
        QCOMPARE(server.log(),
                 (QStringList{"POST /api/auth/apple/challenge", "POST /api/auth/apple/native"}));
        for (const auto& sent : server.requests()) {
            QCOMPARE(sent.header("Content-Type"), std::optional<QByteArray>("application/json"));
            QVERIFY(!sent.header("Authorization"));
        }
        QCOMPARE(server.requests().at(0).body, QByteArray("{}"));
        QCOMPARE(jsonOf(server.requests().at(1).body),
                 (QJsonObject{{"challenge", "challenge-1"},
                              {"identityToken", R"({"email":"mai@example.com","nonce":"h"})"},
                              {"name", sentName}}));

        // Apple gets the challenge as state and only the hash of the server's nonce.
        const AppleIDRequest request = sheets.appleSheets().value(0).request;
        QCOMPARE(request.requestedScopes,
                 (std::vector{AppleIDScope::FullName, AppleIDScope::Email}));
        QCOMPARE(request.state, QString("challenge-1"));
        QCOMPARE(request.nonce, sha256Hex("nonce-1"));
        QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(request.nonce).hasMatch());
        QVERIFY(!request.nonce.contains("nonce-1"));
    }

    // Rows: how the Apple sheet ends when it gives no usable identity. Each ending clears the
    // attempt: the next one asks for a new challenge and signs in.
    void appleSheetEndingsFreeTheNextAttempt_data() {
        QTest::addColumn<AppleSheetOutcome>("sheetEnds");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("silent");
        const QString invalid = "APIError 0: Apple did not return a valid identity.";
        // Starts from a credential that would be accepted for challenge-1 and changes one thing,
        // so a refusal has a single cause.
        const auto with = [](auto change) {
            AppleIDCredential credential = credentialFor("challenge-1");
            change(credential);
            return ScriptedSignInSheets::credential(credential);
        };
        QTest::newRow("state of another challenge")
            << with([](auto& c) { c.state = "challenge-2"; }) << invalid << false;
        // The added space must not be trimmed away: the state has to equal the challenge character
        // for character.
        QTest::newRow("state one character off")
            << with([](auto& c) { c.state = "challenge-1 "; }) << invalid << false;
        QTest::newRow("no state") << with([](auto& c) { c.state.reset(); }) << invalid << false;
        QTest::newRow("no identity token")
            << with([](auto& c) { c.identityToken.reset(); }) << invalid << false;
        // The token has to travel as text in JSON, and the byte 0xff cannot occur in UTF-8. It
        // must be refused rather than sent with replacement characters.
        QTest::newRow("identity token not UTF-8")
            << with([](auto& c) { c.identityToken = QByteArray("ey\xff\xfe"); }) << invalid
            << false;
        QTest::newRow("not an Apple ID credential")
            << with([](auto& c) { c.isAppleID = false; }) << invalid << false;
        QTest::newRow("neither credential nor error") << AppleSheetOutcome{} << invalid << false;
        QTest::newRow("person cancels") << ScriptedSignInSheets::appleCancel()
                                        << "apple 1001: The sign-in was cancelled." << true;
        QTest::newRow("sheet fails")
            << ScriptedSignInSheets::appleFailure(SignInSheetError(
                   SignInSheetError::Domain::AppleAuthorization, 1004, "Authorization failed."))
            << "apple 1004: Authorization failed." << false;
        // The counterpart of the web sheet's row: 1 is a cancel in the web domain and a plain
        // failure here.
        QTest::newRow("web cancel code from the Apple sheet")
            << ScriptedSignInSheets::appleFailure(
                   SignInSheetError(SignInSheetError::Domain::AppleAuthorization, 1, "x"))
            << "apple 1: x" << false;
    }
    void appleSheetEndingsFreeTheNextAttempt() {
        QFETCH(AppleSheetOutcome, sheetEnds);
        QFETCH(QString, ending);
        QFETCH(bool, silent);
        ScriptedHttpsServer server;
        // The failed attempt may take only the first reply. If it went on to the exchange it would
        // use up challenge-2, and the second attempt would receive the session in place of a
        // challenge.
        answerChallenge(server, "challenge-1", "nonce-1");
        answerChallenge(server, "challenge-2", "nonce-2");
        server.enqueue({200, sessionJson});
        ScriptedSignInSheets sheets;
        sheets.appleScript = {sheetEnds,
                              ScriptedSignInSheets::credential(credentialFor("challenge-2"))};
        SocialSignIn signIn(sheets);

        const Ending failed = await(signIn.apple(clientFor(server)));
        QCOMPARE(failed.text(), ending);
        try {
            std::rethrow_exception(failed.error);
        } catch (const std::exception& error) {
            QCOMPARE(isSignInCancellation(error), silent);
        }
        // The same coordinator is used again, since a leftover of the first attempt would live in
        // it and make this one fail as already in progress.
        QCOMPARE(await(signIn.apple(clientFor(server))).text(), QString("session token-1"));
        QCOMPARE(server.log(),
                 (QStringList{"POST /api/auth/apple/challenge", "POST /api/auth/apple/challenge",
                              "POST /api/auth/apple/native"}));
        QCOMPARE(jsonOf(server.requests().at(2).body).value("challenge").toString(),
                 QString("challenge-2"));
    }

    void appleIsOneAtATime() {
        ScriptedHttpsServer server;
        answerChallenge(server, "challenge-1", "nonce-1");
        server.enqueue({200, sessionJson});
        ScriptedSignInSheets sheets;
        // No ending is scripted, so the Apple sheet stays open until finishApple() is called.
        SocialSignIn signIn(sheets);
        const APIClient api = clientFor(server);

        QCoro::Task<Ending> first = ending(signIn.apple(api));
        QTRY_COMPARE(sheets.openAppleSheets(), 1);
        QCOMPARE(await(signIn.apple(api)).text(),
                 QString("APIError 0: Sign-in is already in progress."));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(sheets.appleSheets().size(), 1);

        // The first attempt goes on as if nothing had happened.
        QVERIFY(sheets.finishApple(ScriptedSignInSheets::credential(credentialFor("challenge-1"))));
        QCOMPARE(QCoro::waitFor(std::move(first)).text(), QString("session token-1"));
        QCOMPARE(jsonOf(server.requests().at(1).body).value("challenge").toString(),
                 QString("challenge-1"));
    }

    void appleAttemptsStartedTogetherOpenOneSheet() {
        ScriptedHttpsServer server;
        // With the replies held back, both attempts can send their challenge request before either
        // has a sheet open. The refusal must therefore also happen after the challenge returns,
        // not just at the start.
        server.pause();
        answerChallenge(server, "challenge-1", "nonce-1");
        answerChallenge(server, "challenge-2", "nonce-2");
        server.enqueue({200, sessionJson});
        ScriptedSignInSheets sheets;
        SocialSignIn signIn(sheets);
        const APIClient api = clientFor(server);

        QCoro::Task<Ending> first = ending(signIn.apple(api));
        QCoro::Task<Ending> second = ending(signIn.apple(api));
        QTRY_COMPARE(server.requests().size(), 2);
        server.resume();
        // Whichever challenge comes back second loses; the other attempt's sheet is the one.
        QTRY_VERIFY(first.isReady() || second.isReady());
        // The loser ends without a sheet, while the winner waits for finishApple(), so exactly one
        // can be ready.
        QVERIFY(!(first.isReady() && second.isReady()));
        // Both references are chosen before either task is moved from, because isReady() on a task
        // already given away would no longer tell which attempt lost.
        QCoro::Task<Ending>& loser = first.isReady() ? first : second;
        QCoro::Task<Ending>& winner = first.isReady() ? second : first;
        QCOMPARE(QCoro::waitFor(std::move(loser)).text(),
                 QString("APIError 0: Sign-in is already in progress."));
        QCOMPARE(sheets.appleSheets().size(), 1);
        // Either challenge may win, so the expected state is read from the sheet that opened.
        const QString state = sheets.appleSheets().first().request.state;
        QVERIFY(sheets.finishApple(ScriptedSignInSheets::credential(credentialFor(state))));
        QCOMPARE(QCoro::waitFor(std::move(winner)).text(), QString("session token-1"));
        QCOMPARE(jsonOf(server.requests().at(2).body).value("challenge").toString(), state);
    }

    // Rows: the challenge reply; a failed challenge opens no sheet and holds nothing back.
    void failedChallengeLeavesNothingBehind_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("ending");
        QTest::newRow("not configured")
            << 503 << QByteArray(R"({"error":"Apple sign-in is not configured"})")
            << "APIError 503: Apple sign-in is not configured";
        // A 200 with an incomplete or mistyped body fails as an unexpected response: the nonce
        // must be present and must be text, so the number 7 in the next row does not do.
        QTest::newRow("nonce missing") << 200 << QByteArray(R"({"challenge":"c"})")
                                       << "APIError 0: " + APIClient::unexpectedResponse();
        QTest::newRow("nonce not text") << 200 << QByteArray(R"({"challenge":"c","nonce":7})")
                                        << "APIError 0: " + APIClient::unexpectedResponse();
    }
    void failedChallengeLeavesNothingBehind() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, ending);
        ScriptedHttpsServer server;
        server.enqueue({status, reply});
        answerChallenge(server, "challenge-2", "nonce-2");
        server.enqueue({200, sessionJson});
        ScriptedSignInSheets sheets;
        // Just one credential is scripted, for the second attempt. A sheet opened by the failed
        // challenge would take it and leave none for the retry.
        sheets.appleScript.append(ScriptedSignInSheets::credential(credentialFor("challenge-2")));
        SocialSignIn signIn(sheets);

        QCOMPARE(await(signIn.apple(clientFor(server))).text(), ending);
        QCOMPARE(sheets.appleSheets().size(), 0);
        QCOMPARE(await(signIn.apple(clientFor(server))).text(), QString("session token-1"));
    }

    void nativeExchangeFailurePassesThrough() {
        ScriptedHttpsServer server;
        answerChallenge(server, "challenge-1", "nonce-1");
        // The sheet has already succeeded here, so the failure comes from the last step and keeps
        // the server's status and text.
        server.enqueue({401, R"({"error":"The identity token does not belong to this sign-in"})"});
        ScriptedSignInSheets sheets;
        sheets.appleScript.append(ScriptedSignInSheets::credential(credentialFor("challenge-1")));
        SocialSignIn signIn(sheets);

        QCOMPARE(await(signIn.apple(clientFor(server))).text(),
                 QString("APIError 401: The identity token does not belong to this sign-in"));
        // Over, so the next attempt starts with a new challenge.
        answerChallenge(server, "challenge-2", "nonce-2");
        // The sheet script is used up, so this attempt stays open long enough to look at its
        // state, and is then ended by a cancel.
        QCoro::Task<Ending> next = ending(signIn.apple(clientFor(server)));
        QTRY_COMPARE(sheets.openAppleSheets(), 1);
        QCOMPARE(sheets.appleSheets().last().request.state, QString("challenge-2"));
        QVERIFY(sheets.finishApple(ScriptedSignInSheets::appleCancel()));
        QCOMPARE(QCoro::waitFor(std::move(next)).text(),
                 QString("apple 1001: The sign-in was cancelled."));
    }

    void closingTheCoordinatorEndsAWaitingAppleSignIn() {
        ScriptedHttpsServer server;
        answerChallenge(server, "challenge-1", "nonce-1");
        ScriptedSignInSheets sheets;
        auto signIn = std::make_unique<SocialSignIn>(sheets);
        QCoro::Task<Ending> waiting = ending(signIn->apple(clientFor(server)));
        QTRY_COMPARE(sheets.openAppleSheets(), 1);
        signIn.reset();
        QCOMPARE(QCoro::waitFor(std::move(waiting)).text(), QString("cancelled"));
        // The sheet can still end after the coordinator is gone. The credential must then lead
        // nowhere: the request count stays at the one challenge.
        QVERIFY(sheets.finishApple(ScriptedSignInSheets::credential(credentialFor("challenge-1"))));
        QCOMPARE(server.requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSocialSignIn)
#include "tst_socialsignin.moc"
