#include "auth/AuthService.h"
#include "auth/SocialSignIn.h"
#include "http/Router.h"
#include "records/Account.h"
#include "routes/AuthRoutes.h"
#include "support/FakeIdentityProvider.h"
#include "support/SilentListener.h"
#include "support/TestServer.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <future>
#include <memory>
#include <set>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;
using namespace std::chrono_literals;

namespace {

// Builds the body through QJsonObject, so quotes and other special characters in a value are
// escaped. Values are strings only; a key given twice keeps the last value.
std::string jsonBody(std::initializer_list<std::pair<QString, QString>> fields) {
    QJsonObject object;
    for (const auto& [key, value] : fields)
        object.insert(key, value);
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// A body that is not a JSON object gives an empty object, so a lookup in it yields an empty string
// and the comparison fails with a readable message.
QJsonObject objectOf(const std::string& body) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// What the app computes: BASE64URL(SHA-256(verifier)) and SHA-256 hex of the nonce.
QString s256(const QString& verifier) {
    return QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Gives 64 lower-case hex digits, the form in which the sheet route accepts a nonce; its
// upper-case spelling is refused further down.
QString sha256Hex(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// The two client ids are the audiences that identity tokens are issued for; a token with another
// aud must be refused.
const std::string googleClient = "1234-rondevo.apps.example";
const std::string appleClient = "com.tessiva.rondevo";

// Claims of an ID token issued now; `changes` replace or add members, a null member is left out.
std::string idTokenClaims(const QString& issuer, const std::string& audience, Instant now,
                          const QJsonObject& changes) {
    // Taken from the time passed in, which is the clock of the server under test, so a token stays
    // valid however far a test has advanced that clock.
    const qint64 seconds = epochSeconds(now);
    QJsonObject claims{{"iss", issuer},          {"aud", QString::fromStdString(audience)},
                       {"sub", "001234.abcdef"}, {"email", "Mai@Example.com"},
                       {"email_verified", true}, {"name", "Mai Tran"},
                       {"iat", seconds},         {"exp", seconds + 600}};
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // A null stands for a missing claim, as in the row without an e-mail; it is not written
        // into the token as null.
        if (it.value().isNull())
            claims.remove(it.key());
        else
            claims.insert(it.key(), it.value());
    }
    return QJsonDocument(claims).toJson(QJsonDocument::Compact).toStdString();
}

// Both verifiers are well formed, 43 characters of the permitted alphabet, so the wrong one can
// only be refused by its hash.
const QString verifier = "Zf3u0-y8Qv4Zt2mWd1Q_Jx7LkP9sA6bN5cR0eT3gH2i";
const QString otherVerifier = "Q1w2E3r4T5y6U7i8O9p0A1s2D3f4G5h6J7k8L9zXcVb";

} // namespace

// Google and Apple sign-in through the development identity provider.
class AuthSocialTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> server_;
    // Created once for the whole run, so the token requests it has recorded add up from test to
    // test.
    std::unique_ptr<FakeIdentityProvider> provider_;
    // Signs the identity tokens in signedToken(). The server accepts them because
    // startWithRealProviders() publishes this key in the provider's key set.
    SigningKey providerKey_;

    // The server with both real providers, pointed at the stand-in provider, and without the
    // development provider.
    void startWithRealProviders() {
        // The key set has to be there before the first token is checked, as the server looks up
        // the signing key in it.
        provider_->publish({providerKey_});
        server_ = std::make_unique<TestServer>();
        // Options are filled in before start(), and this server replaces the one from init(). The
        // development provider is left off, so identities must come from signed tokens.
        Options& options = server_->options();
        options.googleClientId = googleClient;
        options.googleClientSecret = "test-client-secret";
        options.googleAuthUrl = provider_->url("/authorize");
        options.googleTokenUrl = provider_->url("/token");
        options.googleJwksUrl = provider_->url("/jwks");
        options.appleClientId = appleClient;
        options.appleJwksUrl = provider_->url("/jwks");
        options.providerCaFile = provider_->caCertificate();
        server_->start();
    }

    // A token as the provider would issue it: the header names the published key by its kid, and
    // the times follow the clock of the current server. Call it after the server under test has
    // been created.
    std::string signedToken(const QString& issuer, const std::string& audience,
                            const QJsonObject& changes = {}) {
        return signJwt(providerKey_, "{\"alg\":\"RS256\",\"kid\":\"" + providerKey_.kid + "\"}",
                       idTokenClaims(issuer, audience, server_->now(), changes));
    }

    // The browser leg up to the provider's consent page: the state the server chose.
    QString startGoogleSignIn() {
        // No address is given, so this needs the real set-up: the development provider would
        // answer with a page, status 200, and the helper would throw. Helpers that return a value
        // throw because the QCOMPARE and QVERIFY macros return from a void function.
        const Reply reply = server_->request("GET", "/api/auth/google?platform=ios&app_challenge=" +
                                                        s256(verifier).toStdString());
        if (reply.status != 302)
            throw std::runtime_error("the browser route answered " + std::to_string(reply.status));
        // The state has to come back exactly as chosen, so it is decoded here and encoded again in
        // googleCallback().
        return QUrlQuery(QUrl(QString::fromStdString(reply.headers.at("location"))))
            .queryItemValue("state", QUrl::FullyDecoded);
    }

    // Plays the browser returning from the consent page. Provider codes contain a slash, as in
    // 4/second, hence the encoding. The reply is handed over as it is, without following its
    // redirect.
    Reply googleCallback(const QString& state, const QString& code) {
        return server_->request("GET", "/api/auth/google/callback?state=" +
                                           QUrl::toPercentEncoding(state).toStdString() +
                                           "&code=" + QUrl::toPercentEncoding(code).toStdString());
    }

    // The empty braces are the access token: these calls are made by an app that is not signed in
    // yet.
    Reply post(const std::string& path, const std::string& body) {
        return server_->json("POST", path, {}, body);
    }

    // The browser leg: the code the app's callback receives.
    QString googleCode(const QString& email, const QString& name = {}) {
        // With an address in the query the development provider skips its page and redirects
        // straight to the app, so one request covers the whole browser leg.
        const Reply reply = server_->request(
            "GET", "/api/auth/google?platform=ios&app_challenge=" + s256(verifier).toStdString() +
                       "&email=" + QUrl::toPercentEncoding(email).toStdString() +
                       "&name=" + QUrl::toPercentEncoding(name).toStdString());
        if (reply.status != 302)
            throw std::runtime_error("the browser route answered " + std::to_string(reply.status));
        const QUrl callback(QString::fromStdString(reply.headers.at("location")));
        // Checks each part of the app's callback address. The query must be empty because the code
        // travels in the fragment, which a browser does not send to a server.
        if (callback.scheme() != "com.tessiva.rondevo" || callback.host() != "auth" ||
            callback.path() != "/callback" || !callback.query().isEmpty())
            throw std::runtime_error("unexpected callback " + reply.headers.at("location"));
        return QUrlQuery(callback.fragment()).queryItemValue("code");
    }

    // The second leg, made by the app itself: the code came through the browser, the verifier did
    // not, and the server wants both.
    Reply exchange(const QString& code, const QString& withVerifier) {
        return post("/api/auth/google/exchange",
                    jsonBody({{"code", code}, {"verifier", withVerifier}}));
    }

    // Returns the challenge, which is sent back as it is, and its nonce, which goes into the token
    // as a hash. A challenge serves for one call of appleNative().
    QJsonObject appleChallenge() {
        const Reply reply = post("/api/auth/apple/challenge", "{}");
        if (reply.status != 200)
            throw std::runtime_error("challenge answered " + std::to_string(reply.status));
        return objectOf(reply.body);
    }

    // The name is sent beside the token, not inside it; a new account is named from it.
    Reply appleNative(const QString& challenge, const QString& identityToken,
                      const QString& name = {}) {
        return post(
            "/api/auth/apple/native",
            jsonBody({{"challenge", challenge}, {"identityToken", identityToken}, {"name", name}}));
    }

    // What the development provider takes as an identity token: plain, unsigned JSON with the
    // address and the hash of the nonce. A server set up with the real provider refuses it.
    static QString devToken(const QString& email, const QString& nonce) {
        return QString::fromStdString(jsonBody({{"email", email}, {"nonce", sha256Hex(nonce)}}));
    }

private slots:
    // Runs once, as neither the provider nor the key changes between tests; only the servers are
    // made anew.
    void initTestCase() {
        provider_ = std::make_unique<FakeIdentityProvider>();
        providerKey_ = SigningKey::generate("provider-key-1");
    }

    // Each row gets its own server, so rate limits, challenges and accounts from one row do not
    // reach the next. Tests of the other set-ups replace this server as their first step.
    void init() {
        server_ = std::make_unique<TestServer>();
        server_->options().developmentIdentityProvider = true;
        server_->start();
    }
    // Called after each row, including a failed one, so the server is gone before init() makes the
    // next.
    void cleanup() { server_.reset(); }

    // Each challenge is a stored row: a client network gets a few sign-ins' worth at a time.
    void appleChallengesAreRateLimited() {
        for (int i = 0; i < 20; ++i)
            QCOMPARE(post("/api/auth/apple/challenge", "{}").status, 200);
        // The twenty-first request at the same moment is over the limit. The clock is then moved
        // ten minutes on, after which there is room again.
        QCOMPARE(post("/api/auth/apple/challenge", "{}").status, 429);
        server_->advance(std::chrono::minutes(10));
        QCOMPARE(post("/api/auth/apple/challenge", "{}").status, 200);
    }

    void browserRouteAsksForAnIdentityFirst() {
        const Reply page = server_->request("GET", "/api/auth/google?platform=ios&app_challenge=" +
                                                       s256(verifier).toStdString());
        QCOMPARE(page.status, 200);
        QVERIFY(page.headers.at("content-type").starts_with("text/html"));
        // The page has to carry the challenge in its form, or the request that follows with the
        // address could not be tied to the app's verifier.
        QVERIFY(page.body.find("value=\"" + s256(verifier).toStdString() + "\"") !=
                std::string::npos);

        // The third value is 43 characters long once %2B is decoded, but the plus sign belongs to
        // plain base64. A valid address goes along, so the challenge is the only thing wrong.
        for (const std::string challenge :
             {"", "short", "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw%2BcM"}) {
            const Reply refused =
                server_->request("GET", "/api/auth/google?platform=ios&app_challenge=" + challenge +
                                            "&email=mai%40example.com");
            QCOMPARE(refused.status, 400);
        }
    }

    // Rows: the verifier presented first, whether it is accepted; a second exchange of the
    // same code with the right verifier always fails, as a code works once.
    void exchangeChecksTheVerifierOnce_data() {
        QTest::addColumn<QString>("presented");
        QTest::addColumn<int>("status");
        QTest::newRow("the verifier of the challenge") << verifier << 200;
        QTest::newRow("another verifier") << otherVerifier << 400;
        // Well formed and known to whoever saw the browser request, yet useless: it is hashed
        // before the comparison, and its hash is not the challenge.
        QTest::newRow("the challenge itself") << s256(verifier) << 400;
        QTest::newRow("empty") << "" << 400;
    }
    void exchangeChecksTheVerifierOnce() {
        QFETCH(QString, presented);
        QFETCH(int, status);
        const QString code = googleCode("Mai@Example.com", "Mai Tran");
        // 43 characters are what 32 bytes take in base64url without padding.
        QCOMPARE(code.size(), 43);
        const Reply first = exchange(code, presented);
        QCOMPARE(first.status, status);
        if (status == 200) {
            const AuthSession session = AuthSession::fromJson(first.body);
            QCOMPARE(session.user.email, std::string("mai@example.com"));
            // The token must open a protected route, not merely be present in the answer.
            QCOMPARE(server_->json("GET", "/api/auth/session", session.access_token).status, 200);
        }
        // Holds after a refusal too: a wrong verifier spends the code, so it cannot be followed by
        // a second guess.
        QCOMPARE(exchange(code, verifier).status, 400);
    }

    // One timeline for two lifetimes: the first code and the Apple challenge are made at 0:00, the
    // second code at 5:00. Codes last five minutes and the challenge at most ten.
    void codesAndChallengesExpire() {
        const QString code = googleCode("mai@example.com");
        const QJsonObject issued = appleChallenge();
        // At exactly five minutes the first code is already refused.
        server_->advance(5min);
        QCOMPARE(exchange(code, verifier).status, 400);
        const QString fresh = googleCode("mai@example.com");
        // One second short of five minutes the second code still works, at 9:59 on the timeline.
        server_->advance(5min - 1s);
        QCOMPARE(exchange(fresh, verifier).status, 200);
        server_->advance(1s); // the Apple challenge is 10 minutes old now
        QCOMPARE(appleNative(issued.value("challenge").toString(),
                             devToken("mai@example.com", issued.value("nonce").toString()))
                     .status,
                 400);
    }

    void identitiesLinkToAccountsByEmail() {
        // An account signed up by password but never verified: the provider vouches for the
        // address, so the same account is signed in and counts as verified from now on.
        QCOMPARE(post("/api/auth/signup", jsonBody({{"fullName", "Mai Tran"},
                                                    {"email", "mai@example.com"},
                                                    {"password", "correct horse"}}))
                     .status,
                 200);
        // Capitals in the address must not lead to a second account: it is matched in its
        // normalised form.
        const Reply google = exchange(googleCode("MAI@example.com"), verifier);
        QCOMPARE(google.status, 200);
        const AuthSession linked = AuthSession::fromJson(google.body);
        // Linking keeps the password, so the old way in still works and leads to the same account.
        const Reply login =
            post("/api/auth/login",
                 jsonBody({{"email", "mai@example.com"}, {"password", "correct horse"}}));
        QCOMPARE(login.status, 200);
        QCOMPARE(AuthSession::fromJson(login.body).user.id, linked.user.id);

        // A third way into the same account, so its id is compared with that of the Google
        // sign-in.
        const QJsonObject issued = appleChallenge();
        const Reply apple =
            appleNative(issued.value("challenge").toString(),
                        devToken("mai@example.com", issued.value("nonce").toString()));
        QCOMPARE(apple.status, 200);
        QCOMPARE(AuthSession::fromJson(apple.body).user.id, linked.user.id);

        // A new address becomes a new, verified account named as the provider said.
        const QJsonObject second = appleChallenge();
        // The development token holds no name, so the one stored can only be the name sent beside
        // it.
        const Reply created =
            appleNative(second.value("challenge").toString(),
                        devToken("lan@example.com", second.value("nonce").toString()), "Lan Phạm");
        QCOMPARE(created.status, 200);
        const AuthSession lan = AuthSession::fromJson(created.body);
        QVERIFY(lan.user.id != linked.user.id);
        QCOMPARE(lan.user.user_metadata.at("full_name"), std::string("Lan Phạm"));
        // It has no password until one is set through forgot-password.
        QCOMPARE(post("/api/auth/login",
                      jsonBody({{"email", "lan@example.com"}, {"password", "correct horse"}}))
                     .status,
                 401);
    }

    // Rows: what the identity token carries; only the hash of this challenge's nonce works.
    void appleTokensMustCarryTheChallengesNonce_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        // HASH, NONCE and OTHER are placeholders without quotes. The real values exist only once
        // the test has asked for a challenge, and it puts them in together with their quotes.
        QTest::newRow("hash of the nonce")
            << "{\"email\":\"mai@example.com\",\"nonce\":HASH}" << 200;
        QTest::newRow("the nonce itself")
            << "{\"email\":\"mai@example.com\",\"nonce\":NONCE}" << 401;
        QTest::newRow("hash of another nonce")
            << "{\"email\":\"mai@example.com\",\"nonce\":OTHER}" << 401;
        QTest::newRow("no nonce") << "{\"email\":\"mai@example.com\"}" << 401;
        QTest::newRow("not JSON") << "eyJhbGciOiJSUzI1NiJ9.e30.c2ln" << 401;
    }
    void appleTokensMustCarryTheChallengesNonce() {
        QFETCH(QString, token);
        QFETCH(int, status);
        const QJsonObject issued = appleChallenge();
        // A second, equally genuine challenge: its nonce was issued by the same server, but it
        // belongs to another sign-in and must not count for this one.
        const QJsonObject other = appleChallenge();
        const QString challenge = issued.value("challenge").toString();
        const QString nonce = issued.value("nonce").toString();
        QCOMPARE(challenge.size(), 43);
        QVERIFY(nonce != other.value("nonce").toString());
        // The replacement tells capitals apart, so the member name in lower case stays untouched,
        // and a row without a placeholder passes through unchanged.
        token.replace("HASH", '"' + sha256Hex(nonce) + '"')
            .replace("NONCE", '"' + nonce + '"')
            .replace("OTHER", '"' + sha256Hex(other.value("nonce").toString()) + '"');
        QCOMPARE(appleNative(challenge, token).status, status);
        // Used, whatever the outcome.
        QCOMPARE(appleNative(challenge, devToken("mai@example.com", nonce)).status, 400);
    }

    // The POST rows send an empty object and still expect 503, not 400: whether the provider is
    // configured is settled before the body is looked at.
    void providersAnswer503WhenNotConfigured_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        const QString google = "Google sign-in is not configured";
        const QString apple = "Apple sign-in is not configured";
        QTest::newRow("browser route")
            << "GET"
            << "/api/auth/google?platform=ios&app_challenge=" + s256(verifier) << google;
        QTest::newRow("exchange") << "POST"
                                  << "/api/auth/google/exchange" << google;
        QTest::newRow("apple challenge") << "POST"
                                         << "/api/auth/apple/challenge" << apple;
        QTest::newRow("apple native") << "POST"
                                      << "/api/auth/apple/native" << apple;
    }
    void providersAnswer503WhenNotConfigured() {
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(QString, message);
        // A server with default options, which has neither the development provider nor a client
        // id for Google or Apple.
        server_ = std::make_unique<TestServer>();
        server_->start();
        const Reply reply = server_->json(method.toStdString(), target.toStdString(), {},
                                          method == "POST" ? "{}" : "");
        QCOMPARE(reply.status, 503);
        QCOMPARE(objectOf(reply.body).value("error").toString(), message);
    }

    // The development provider and the outbox serve loopback clients only, even when enabled.
    void developmentRoutesIgnoreRemoteClients_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("remoteStatus");
        // Two kinds of answer for remote clients: routes that exist for development alone look
        // absent with 404, while the sign-in routes shared with the real providers say 503, as if
        // nothing were configured.
        QTest::newRow("outbox") << "GET"
                                << "/api/dev/outbox" << 404;
        QTest::newRow("browser route") << "GET"
                                       << "/api/auth/google" << 503;
        QTest::newRow("apple challenge") << "POST"
                                         << "/api/auth/apple/challenge" << 503;
        QTest::newRow("apple sheet") << "GET"
                                     << "/api/auth/apple/sheet" << 404;
        QTest::newRow("apple sheet availability") << "GET"
                                                  << "/api/auth/apple/sheet/available" << 404;
    }
    // The requests go to a router directly, because a connection made by the test would come from
    // loopback itself. The routes are registered on the context of the running server, whose
    // development provider is on.
    void developmentRoutesIgnoreRemoteClients() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, remoteStatus);
        Router router;
        registerAuthRoutes(router, server_->application().context(), server_->application().auth());
        Request request;
        request.method = method.toStdString();
        request.path = path.toStdString();
        // The query holds what any of the rows needs, so one request fits them all and a refusal
        // is not caused by a missing parameter.
        request.query.emplace("platform", "ios");
        request.query.emplace("app_challenge", s256(verifier).toStdString());
        request.query.emplace("state", "a-challenge");
        request.query.emplace("nonce", sha256Hex("a-nonce").toStdString());
        request.body = "{}";
        request.remoteAddress = "203.0.113.7";
        QCOMPARE(router.dispatch(request).status, remoteStatus);
        // Only the origin changes between the two calls, so the different status is due to it. The
        // address and the flag are set together, as they describe one client.
        request.remoteAddress = "127.0.0.1";
        request.fromLoopback = true;
        QCOMPARE(router.dispatch(request).status, 200);
    }

    // Both targets are complete requests, so the 404 comes from the absent provider and not from a
    // malformed query. The body is the general one for unknown routes and does not hint at the
    // sheet.
    void appleSheetExistsOnlyWithTheDevelopmentProvider() {
        server_ = std::make_unique<TestServer>();
        server_->start();
        for (const std::string& target :
             {std::string("/api/auth/apple/sheet/available"),
              "/api/auth/apple/sheet?state=a-challenge&nonce=" + sha256Hex("n").toStdString()}) {
            const Reply reply = server_->request("GET", target);
            QCOMPARE(reply.status, 404);
            QCOMPARE(objectOf(reply.body).value("error").toString(), QString("Not found"));
        }
    }

    void appleSheetAsksForAnIdentity() {
        // The app can ask whether the sheet exists before it opens it.
        QCOMPARE(server_->request("GET", "/api/auth/apple/sheet/available").body,
                 std::string(R"({"ok":true})"));
        const std::string nonceHash = sha256Hex("a-nonce").toStdString();
        // Holds each character that matters in HTML: both kinds of quote, angle brackets and an
        // ampersand. Written out unescaped it would close the attribute and start a script.
        const QByteArray state = "\"><script>alert('x')</script>&";
        const Reply page = server_->request(
            "GET", "/api/auth/apple/sheet?state=" + QUrl::toPercentEncoding(state).toStdString() +
                       "&nonce=" + nonceHash);
        QCOMPARE(page.status, 200);
        QVERIFY(page.headers.at("content-type").starts_with("text/html"));
        // The form leads back to the same route by GET, now with an address, and therefore has to
        // repeat the state and the nonce.
        QVERIFY(page.body.find("<form method=\"get\" action=\"/api/auth/apple/sheet\">") !=
                std::string::npos);
        const std::string escaped = "name=\"state\" value=\"&quot;&gt;&lt;script&gt;"
                                    "alert(&#39;x&#39;)&lt;/script&gt;&amp;\"";
        QVERIFY(page.body.find(escaped) != std::string::npos);
        // Also fails if the page had a script of its own.
        QVERIFY(page.body.find("<script") == std::string::npos);
        QVERIFY(page.body.find("name=\"nonce\" value=\"" + nonceHash + '"') != std::string::npos);
    }

    // The sheet's redirect carries what the native exchange needs, and the server takes it.
    void appleSheetHandsTheAppWhatTheExchangeTakes() {
        const QJsonObject issued = appleChallenge();
        const QString challenge = issued.value("challenge").toString();
        // A space, an ampersand, a hash sign and a plus sign would each be misread in a fragment
        // if they were not encoded; the ampersand would even end the name.
        const QString name = "Lan Phạm & Co #1 + 2";
        // The app's challenge travels as the state, and the nonce only as its hash. The address
        // has spaces and capitals, so that the token shows whether it was normalised.
        const Reply reply = server_->request(
            "GET", "/api/auth/apple/sheet?state=" + challenge.toStdString() +
                       "&nonce=" + sha256Hex(issued.value("nonce").toString()).toStdString() +
                       "&email=" + QUrl::toPercentEncoding(" Lan@Example.com ").toStdString() +
                       "&name=" + QUrl::toPercentEncoding(name).toStdString());
        QCOMPARE(reply.status, 302);
        const std::string location = reply.headers.at("location");
        const std::string prefix = "com.tessiva.rondevo://auth/apple#";
        QVERIFY2(location.starts_with(prefix), location.c_str());
        // Every value is percent-encoded, so only the item delimiters stand in the clear.
        const QString fragment = QString::fromStdString(location.substr(prefix.size()));
        // State and token must not be empty, but the name may be, as it is optional. The anchors
        // make sure that nothing else stands in the fragment.
        static const QRegularExpression items(
            "^state=[A-Za-z0-9._~%-]+&identityToken=[A-Za-z0-9._~%-]+&name=[A-Za-z0-9._~%-]*$");
        QVERIFY2(items.match(fragment).hasMatch(), location.c_str());

        const QUrlQuery query(fragment);
        QCOMPARE(query.queryItemValue("state", QUrl::FullyDecoded), challenge);
        QCOMPARE(query.queryItemValue("name", QUrl::FullyDecoded), name);
        const QString token = query.queryItemValue("identityToken", QUrl::FullyDecoded);
        // The whole object is compared, so the token holds the normalised address and the nonce
        // hash and nothing more.
        QCOMPARE(QJsonDocument::fromJson(token.toUtf8()).object(),
                 (QJsonObject{{"email", "lan@example.com"},
                              {"nonce", sha256Hex(issued.value("nonce").toString())}}));

        // Showing the sheet has not used the challenge up: the native exchange takes it now, with
        // the token and name exactly as the app received them.
        const Reply session = appleNative(challenge, token, name);
        QCOMPARE(session.status, 200);
        const AuthSession signedIn = AuthSession::fromJson(session.body);
        QCOMPARE(signedIn.user.email, std::string("lan@example.com"));
        QCOMPARE(QString::fromStdString(signedIn.user.user_metadata.at("full_name")), name);
    }

    // Rows: the query after the route; each is refused before any page or redirect.
    void appleSheetRefusesMalformedRequests_data() {
        QTest::addColumn<QString>("query");
        const QString hash = sha256Hex("a-nonce");
        QTest::newRow("no state") << "nonce=" + hash;
        QTest::newRow("empty state") << "state=&nonce=" + hash;
        // 513 characters, refused by length alone, as the letter a is harmless in a state.
        QTest::newRow("state too long") << "state=" + QString(513, 'a') + "&nonce=" + hash;
        QTest::newRow("no nonce") << "state=c";
        // The same hash value in capitals: the sheet wants lower-case hex and does not convert it.
        // The next row keeps 63 of the 64 digits.
        QTest::newRow("nonce in upper case") << "state=c&nonce=" + hash.toUpper();
        QTest::newRow("nonce a digit short") << "state=c&nonce=" + hash.left(63);
        QTest::newRow("the nonce itself") << "state=c&nonce=a-nonce";
        // State and nonce are fine here. The address has a domain without a dot, and it stops the
        // redirect although it is the last thing checked in the query.
        QTest::newRow("implausible address") << "state=c&nonce=" + hash + "&email=mai%40example";
    }
    void appleSheetRefusesMalformedRequests() {
        QFETCH(QString, query);
        const Reply reply = server_->request("GET", "/api/auth/apple/sheet?" + query.toStdString());
        QCOMPARE(reply.status, 400);
        // A redirect would hand the malformed values on to the app, so its absence is checked
        // apart from the status.
        QCOMPARE(reply.headers.count("location"), std::size_t(0));
    }

    // Follows one sign-in through all its stations: consent address, callback, token request,
    // redirect to the app and exchange. A second sign-in is needed because the first code is spent
    // on a wrong verifier.
    void googleSignsInThroughTheCodeFlow() {
        startWithRealProviders();
        const Reply start = server_->request("GET", "/api/auth/google?platform=ios&app_challenge=" +
                                                        s256(verifier).toStdString());
        QCOMPARE(start.status, 302);
        const QUrl consent(QString::fromStdString(start.headers.at("location")));
        // Without its query the address must be exactly the configured one; the parameters are
        // then checked one by one.
        QCOMPARE(consent.adjusted(QUrl::RemoveQuery).toString().toStdString(),
                 provider_->url("/authorize"));
        const QUrlQuery query(consent);
        QCOMPARE(query.queryItemValue("response_type"), QString("code"));
        QCOMPARE(query.queryItemValue("client_id").toStdString(), googleClient);
        // Kept for two comparisons: OAuth requires the address in the token request to be the same
        // as the one sent with the consent request.
        const std::string redirectUri =
            "https://127.0.0.1:" + std::to_string(server_->port()) + "/api/auth/google/callback";
        QCOMPARE(query.queryItemValue("redirect_uri", QUrl::FullyDecoded).toStdString(),
                 redirectUri);
        QCOMPARE(query.queryItemValue("scope", QUrl::FullyDecoded),
                 QString("openid email profile"));
        const QString state = query.queryItemValue("state", QUrl::FullyDecoded);
        QCOMPARE(state.size(), 43);
        // A second sign-in gets its own state, otherwise one callback could be taken for another.
        QVERIFY(state != startGoogleSignIn());

        // The answer stays in place for later requests too, so the second sign-in below receives
        // the same identity token.
        provider_->answerTokenRequests(
            200, "{\"access_token\":\"ya29.x\",\"token_type\":\"Bearer\",\"id_token\":\"" +
                     signedToken("https://accounts.google.com", googleClient) + "\"}");
        // The provider has served earlier tests, so the new request is found by the difference and
        // as the last entry, not by a fixed count.
        const std::size_t before = provider_->tokenRequests().size();
        const Reply back = googleCallback(state, "4/0AbCdEf-provider-code");
        QCOMPARE(back.status, 302);
        const auto sent = provider_->tokenRequests();
        QCOMPARE(sent.size(), before + 1);
        const std::map<std::string, std::string> expectedForm{
            {"grant_type", "authorization_code"},
            {"code", "4/0AbCdEf-provider-code"},
            {"client_id", googleClient},
            {"client_secret", "test-client-secret"},
            {"redirect_uri", redirectUri}};
        // Compares the complete form, so a parameter that is missing, altered or added fails the
        // test.
        QVERIFY(sent.back() == expectedForm);

        const QUrl app(QString::fromStdString(back.headers.at("location")));
        QCOMPARE(app.scheme(), QString("com.tessiva.rondevo"));
        const QString code = QUrlQuery(app.fragment()).queryItemValue("code");
        // The provider's part went well, yet the code is refused without the right verifier, and
        // it is spent by this attempt.
        QCOMPARE(exchange(code, otherVerifier).status, 400);
        const QString again =
            QUrlQuery(
                QUrl(QString::fromStdString(
                         googleCallback(startGoogleSignIn(), "4/second").headers.at("location")))
                    .fragment())
                .queryItemValue("code");
        // The code of the second sign-in with the matching verifier. The name comes from the
        // claims of the identity token.
        const Reply session = exchange(again, verifier);
        QCOMPARE(session.status, 200);
        const AuthSession signedIn = AuthSession::fromJson(session.body);
        QCOMPARE(signedIn.user.email, std::string("mai@example.com"));
        QCOMPARE(signedIn.user.user_metadata.at("full_name"), std::string("Mai Tran"));
        // The state works once.
        QCOMPARE(googleCallback(state, "4/0AbCdEf-provider-code").status, 400);
    }

    // Rows: what goes wrong on the way back from Google; nothing reaches the app.
    void googleCallbackRefusesUntrustedAnswers_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("tokenStatus");
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QString>("issuer");
        QTest::addColumn<int>("status");
        const QString google = "https://accounts.google.com";
        // An empty state in the other rows stands for the one really issued, which is not known
        // until the test runs.
        QTest::newRow("state never issued") << "forged" << 200 << QJsonObject{} << google << 400;
        // The body still holds a good identity token, so the refusal has to come from the status
        // of the token endpoint.
        QTest::newRow("token endpoint refuses the code")
            << "" << 400 << QJsonObject{} << google << 401;
        // The token itself is genuine here and in the next row, but it vouches for no address:
        // that is 403, while a token that fails verification is 401.
        QTest::newRow("e-mail not verified")
            << "" << 200 << QJsonObject{{"email_verified", false}} << google << 403;
        QTest::newRow("no e-mail")
            << "" << 200 << QJsonObject{{"email", QJsonValue::Null}} << google << 403;
        QTest::newRow("token for another client")
            << "" << 200 << QJsonObject{{"aud", "another-client"}} << google << 401;
        QTest::newRow("token from Apple")
            << "" << 200 << QJsonObject{{"aud", QString::fromStdString(googleClient)}}
            << "https://appleid.apple.com" << 401;
    }
    void googleCallbackRefusesUntrustedAnswers() {
        QFETCH(QString, state);
        QFETCH(int, tokenStatus);
        QFETCH(QJsonObject, changes);
        QFETCH(QString, issuer);
        QFETCH(int, status);
        startWithRealProviders();
        // Needed in the forged row as well: the server then has a sign-in under way, and still the
        // unknown state must not match it.
        const QString issued = startGoogleSignIn();
        provider_->answerTokenRequests(
            tokenStatus, "{\"id_token\":\"" + signedToken(issuer, googleClient, changes) + "\"}");
        const Reply reply = googleCallback(state.isEmpty() ? issued : state, "4/code");
        QCOMPARE(reply.status, status);
        // No redirect means that no code leaves the server after a failed sign-in.
        QCOMPARE(reply.headers.count("location"), std::size_t(0));
    }

    // Rows: Apple identity tokens, signed by the provider's key unless said otherwise; only a
    // token for this app carrying the hash of this challenge's nonce signs in.
    void appleNativeVerifiesApplesTokens_data() {
        QTest::addColumn<QString>("nonce");
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<int>("status");
        QTest::newRow("hash of the challenge's nonce") << "HASH" << QJsonObject{} << 200;
        QTest::newRow("the nonce itself") << "NONCE" << QJsonObject{} << 401;
        QTest::newRow("hash of another challenge's nonce") << "OTHER" << QJsonObject{} << 401;
        // Neither the empty name nor DEV is found in the table of nonces, so no nonce claim is
        // added for them.
        QTest::newRow("no nonce") << "" << QJsonObject{} << 401;
        QTest::newRow("for another app")
            << "HASH" << QJsonObject{{"aud", "com.example.other"}} << 401;
        // The issuer in the changes replaces the one passed to signedToken(), since changes are
        // applied last.
        QTest::newRow("from Google")
            << "HASH" << QJsonObject{{"iss", "https://accounts.google.com"}} << 401;
        QTest::newRow("expired") << "HASH" << QJsonObject{{"exp", 1772416000}} << 401;
        // Carries the right nonce hash but no signature; with a real provider configured that is
        // not enough.
        QTest::newRow("development token") << "DEV" << QJsonObject{} << 401;
    }
    void appleNativeVerifiesApplesTokens() {
        QFETCH(QString, nonce);
        QFETCH(QJsonObject, changes);
        QFETCH(int, status);
        startWithRealProviders();
        const QJsonObject issued = appleChallenge();
        const QJsonObject other = appleChallenge();
        const QString challengeNonce = issued.value("nonce").toString();
        // Built anew in each run, because the rows can only name the nonces that the two
        // challenges have just produced.
        const std::map<QString, QString> nonces{
            {"HASH", sha256Hex(challengeNonce)},
            {"NONCE", challengeNonce},
            {"OTHER", sha256Hex(other.value("nonce").toString())}};
        if (nonces.count(nonce))
            changes.insert("nonce", nonces.at(nonce));
        // Apple writes the flag as text.
        changes.insert("email_verified", "true");
        // The row's changes go in last, so a claim set there wins over the default. In the
        // accepted row the flag is the text true, and it has to count like the boolean.
        const QString token = nonce == "DEV"
                                  ? devToken("mai@example.com", challengeNonce)
                                  : QString::fromStdString(signedToken("https://appleid.apple.com",
                                                                       appleClient, changes));
        const Reply reply = appleNative(issued.value("challenge").toString(), token, "Mai Tran");
        QCOMPARE(reply.status, status);
        if (status == 200)
            QCOMPARE(AuthSession::fromJson(reply.body).user.email, std::string("mai@example.com"));
    }

    // The app sends every sign-in with an Idempotency-Key: a repeat gets the first answer,
    // though that answer came only once the provider's key set had.
    void appleNativeRepeatedWithItsKeyGetsTheFirstAnswer() {
        // A challenge works once, so the second request would be refused with 400 if it were
        // carried out. The 200 and the identical body show that the stored answer was given
        // instead.
        startWithRealProviders();
        const QJsonObject issued = appleChallenge();
        const std::string body =
            jsonBody({{"challenge", issued.value("challenge").toString()},
                      {"identityToken", QString::fromStdString(signedToken(
                                            "https://appleid.apple.com", appleClient,
                                            {{"nonce", sha256Hex(issued.value("nonce").toString())},
                                             {"email_verified", "true"}}))}});
        const std::map<std::string, std::string> headers{{"Idempotency-Key", "sign-in-1"}};
        // Sent with request() because the key has to go into the headers. The body is built once
        // and used twice, so both requests are the same to the byte.
        const Reply first = server_->request("POST", "/api/auth/apple/native", body, headers);
        QCOMPARE(first.status, 200);
        const Reply again = server_->request("POST", "/api/auth/apple/native", body, headers);
        QCOMPARE(again.status, 200);
        QCOMPARE(again.body, first.body);
    }

    // Rows: a provider that accepts connections and never answers, in either place a sign-in
    // waits on one. The sign-ins wait without holding the server, which answers everything
    // else meanwhile; those that need the same key set wait on one fetch of it; beyond
    // maxWaitingSignIns they are told at once to come back later.
    void stuckProviderLeavesTheServerAnswering_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<int>("connections");
        // Sign-ins with Apple need one shared key set, hence one connection however many wait.
        // With Google each sign-in has its own code to redeem, so each waiting one opens a
        // connection.
        QTest::newRow("Apple's key set") << "Apple" << 1;
        QTest::newRow("Google's token endpoint")
            << "Google" << int(SocialSignIn::maxWaitingSignIns);
    }
    void stuckProviderLeavesTheServerAnswering() {
        QFETCH(QString, provider);
        QFETCH(int, connections);
        // Accepts connections and stays silent. It is held by a pointer so that the test can close
        // it while requests are still waiting.
        auto stuck = std::make_unique<SilentListener>();
        server_ = std::make_unique<TestServer>();
        Options& options = server_->options();
        options.appleClientId = appleClient;
        options.appleJwksUrl = stuck->url("/jwks");
        options.googleClientId = googleClient;
        options.googleClientSecret = "test-client-secret";
        // The consent address is only put into a redirect and not contacted, so it need not be the
        // silent one.
        options.googleAuthUrl = provider_->url("/authorize");
        options.googleTokenUrl = stuck->url("/token");
        options.googleJwksUrl = stuck->url("/jwks");
        // Far longer than the test runs, so a sign-in cannot end by timeout and be mistaken for
        // one that was answered early.
        options.providerTimeout = std::chrono::minutes(5);
        server_->start();

        std::vector<std::future<Reply>> signIns;
        // The condition is <=, so one sign-in more than the limit is started; that one has to be
        // turned away.
        for (std::size_t i = 0; i <= SocialSignIn::maxWaitingSignIns; ++i) {
            if (provider == "Google") {
                // Does not wait for the reply: a blocking call would hang on the first sign-in.
                // The state is fetched beforehand with an ordinary request, which the server
                // answers although others are waiting.
                signIns.push_back(server_->requestLater(
                    "GET", "/api/auth/google/callback?state=" +
                               QUrl::toPercentEncoding(startGoogleSignIn()).toStdString() +
                               "&code=code-" + std::to_string(i)));
                continue;
            }
            // Each sign-in has its own challenge and nonce, so none is refused for reusing
            // another's.
            const QJsonObject issued = appleChallenge();
            const std::string token =
                signedToken("https://appleid.apple.com", appleClient,
                            {{"nonce", sha256Hex(issued.value("nonce").toString())}});
            signIns.push_back(server_->requestLater(
                "POST", "/api/auth/apple/native",
                jsonBody({{"challenge", issued.value("challenge").toString()},
                          {"identityToken", QString::fromStdString(token)}})));
        }
        // Counts the replies that have arrived without waiting for the others; a wait of zero only
        // asks for the state.
        const auto answered = [&signIns] {
            return std::count_if(signIns.begin(), signIns.end(), [](std::future<Reply>& reply) {
                return reply.wait_for(0s) == std::future_status::ready;
            });
        };
        // Keeps checking until the surplus sign-in has been answered, since the replies arrive on
        // their own time. The others must still be pending.
        QTRY_COMPARE(answered(), 1);
        QTRY_COMPARE(stuck->accepted(), connections);
        // While the sign-ins hang, an ordinary route and even the first step of a new Apple
        // sign-in have to work.
        QCOMPARE(server_->request("GET", "/api/health").status, 200);
        QCOMPARE(appleChallenge().contains("challenge"), true);
        // Checked again after those requests, to show that they neither released a waiting sign-in
        // nor opened another connection to the provider.
        QCOMPARE(answered(), 1);
        QCOMPARE(stuck->accepted(), connections);

        // The provider hangs up: the sign-ins that waited on it fail, and say so.
        stuck.reset();
        // Collects the statuses regardless of order, because which of the sign-ins was turned away
        // is not fixed.
        std::multiset<int> seen;
        for (auto& signIn : signIns) {
            const Reply reply = signIn.get();
            seen.insert(reply.status);
            // The surplus sign-in did not contact the provider, so it has a time to retry after
            // instead of an error that names the provider.
            if (reply.status == 503) {
                QCOMPARE(reply.headers.at("retry-after"), std::string("5"));
                continue;
            }
            QCOMPARE(objectOf(reply.body).value("error").toString(),
                     provider + " could not be reached. Try again later.");
            // The log tells the operator why, under the id the reply carries.
            const std::string why =
                reply.headers.at("x-request-id") + " failed: request to 127.0.0.1 failed: ";
            // The reply stays general for the user, while the cause goes to the log; the request
            // id is what joins the two.
            const std::vector<std::string> lines = server_->logLines();
            QVERIFY(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.starts_with(why); }));
        }
        // Together the two counts account for each sign-in started: one refused at once and
        // maxWaitingSignIns that failed with the provider.
        QCOMPARE(seen.count(503), std::size_t(1));
        QCOMPARE(seen.count(502), SocialSignIn::maxWaitingSignIns);
    }
};

QTEST_GUILESS_MAIN(AuthSocialTest)
#include "tst_auth_social.moc"
