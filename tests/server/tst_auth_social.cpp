#include "auth/AuthService.h"
#include "http/Router.h"
#include "records/Account.h"
#include "routes/AuthRoutes.h"
#include "support/TestServer.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;
using namespace std::chrono_literals;

namespace {

std::string jsonBody(std::initializer_list<std::pair<QString, QString>> fields) {
    QJsonObject object;
    for (const auto& [key, value] : fields)
        object.insert(key, value);
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

QJsonObject objectOf(const std::string& body) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// What the app computes: BASE64URL(SHA-256(verifier)) and SHA-256 hex of the nonce.
QString s256(const QString& verifier) {
    return QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString sha256Hex(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
}

const QString verifier = "Zf3u0-y8Qv4Zt2mWd1Q_Jx7LkP9sA6bN5cR0eT3gH2i";
const QString otherVerifier = "Q1w2E3r4T5y6U7i8O9p0A1s2D3f4G5h6J7k8L9zXcVb";

} // namespace

// Google and Apple sign-in through the development identity provider.
class AuthSocialTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> server_;

    Reply post(const std::string& path, const std::string& body) {
        return server_->json("POST", path, {}, body);
    }

    // The browser leg: the code the app's callback receives.
    QString googleCode(const QString& email, const QString& name = {}) {
        const Reply reply = server_->request(
            "GET", "/api/auth/google?platform=ios&app_challenge=" + s256(verifier).toStdString() +
                       "&email=" + QUrl::toPercentEncoding(email).toStdString() +
                       "&name=" + QUrl::toPercentEncoding(name).toStdString());
        if (reply.status != 302)
            throw std::runtime_error("the browser route answered " + std::to_string(reply.status));
        const QUrl callback(QString::fromStdString(reply.headers.at("location")));
        if (callback.scheme() != "com.tessiva.rondevo" || callback.host() != "auth" ||
            callback.path() != "/callback" || !callback.query().isEmpty())
            throw std::runtime_error("unexpected callback " + reply.headers.at("location"));
        return QUrlQuery(callback.fragment()).queryItemValue("code");
    }

    Reply exchange(const QString& code, const QString& withVerifier) {
        return post("/api/auth/google/exchange",
                    jsonBody({{"code", code}, {"verifier", withVerifier}}));
    }

    QJsonObject appleChallenge() {
        const Reply reply = post("/api/auth/apple/challenge", "{}");
        if (reply.status != 200)
            throw std::runtime_error("challenge answered " + std::to_string(reply.status));
        return objectOf(reply.body);
    }

    Reply appleNative(const QString& challenge, const QString& identityToken,
                      const QString& name = {}) {
        return post(
            "/api/auth/apple/native",
            jsonBody({{"challenge", challenge}, {"identityToken", identityToken}, {"name", name}}));
    }

    static QString devToken(const QString& email, const QString& nonce) {
        return QString::fromStdString(jsonBody({{"email", email}, {"nonce", sha256Hex(nonce)}}));
    }

private slots:
    void init() {
        server_ = std::make_unique<TestServer>();
        server_->options().developmentIdentityProvider = true;
        server_->start();
    }
    void cleanup() { server_.reset(); }

    void browserRouteAsksForAnIdentityFirst() {
        const Reply page = server_->request("GET", "/api/auth/google?platform=ios&app_challenge=" +
                                                       s256(verifier).toStdString());
        QCOMPARE(page.status, 200);
        QVERIFY(page.headers.at("content-type").starts_with("text/html"));
        QVERIFY(page.body.find("value=\"" + s256(verifier).toStdString() + "\"") !=
                std::string::npos);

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
        QTest::newRow("the challenge itself") << s256(verifier) << 400;
        QTest::newRow("empty") << "" << 400;
    }
    void exchangeChecksTheVerifierOnce() {
        QFETCH(QString, presented);
        QFETCH(int, status);
        const QString code = googleCode("Mai@Example.com", "Mai Tran");
        QCOMPARE(code.size(), 43);
        const Reply first = exchange(code, presented);
        QCOMPARE(first.status, status);
        if (status == 200) {
            const AuthSession session = AuthSession::fromJson(first.body);
            QCOMPARE(session.user.email, std::string("mai@example.com"));
            QCOMPARE(server_->json("GET", "/api/auth/session", session.access_token).status, 200);
        }
        QCOMPARE(exchange(code, verifier).status, 400);
    }

    void codesAndChallengesExpire() {
        const QString code = googleCode("mai@example.com");
        const QJsonObject issued = appleChallenge();
        server_->advance(5min);
        QCOMPARE(exchange(code, verifier).status, 400);
        const QString fresh = googleCode("mai@example.com");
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
        const Reply google = exchange(googleCode("MAI@example.com"), verifier);
        QCOMPARE(google.status, 200);
        const AuthSession linked = AuthSession::fromJson(google.body);
        const Reply login =
            post("/api/auth/login",
                 jsonBody({{"email", "mai@example.com"}, {"password", "correct horse"}}));
        QCOMPARE(login.status, 200);
        QCOMPARE(AuthSession::fromJson(login.body).user.id, linked.user.id);

        const QJsonObject issued = appleChallenge();
        const Reply apple =
            appleNative(issued.value("challenge").toString(),
                        devToken("mai@example.com", issued.value("nonce").toString()));
        QCOMPARE(apple.status, 200);
        QCOMPARE(AuthSession::fromJson(apple.body).user.id, linked.user.id);

        // A new address becomes a new, verified account named as the provider said.
        const QJsonObject second = appleChallenge();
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
        const QJsonObject other = appleChallenge();
        const QString challenge = issued.value("challenge").toString();
        const QString nonce = issued.value("nonce").toString();
        QCOMPARE(challenge.size(), 43);
        QVERIFY(nonce != other.value("nonce").toString());
        token.replace("HASH", '"' + sha256Hex(nonce) + '"')
            .replace("NONCE", '"' + nonce + '"')
            .replace("OTHER", '"' + sha256Hex(other.value("nonce").toString()) + '"');
        QCOMPARE(appleNative(challenge, token).status, status);
        // Used, whatever the outcome.
        QCOMPARE(appleNative(challenge, devToken("mai@example.com", nonce)).status, 400);
    }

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
        QTest::newRow("outbox") << "GET"
                                << "/api/dev/outbox" << 404;
        QTest::newRow("browser route") << "GET"
                                       << "/api/auth/google" << 503;
        QTest::newRow("apple challenge") << "POST"
                                         << "/api/auth/apple/challenge" << 503;
    }
    void developmentRoutesIgnoreRemoteClients() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, remoteStatus);
        Router router;
        registerAuthRoutes(router, server_->application().context(), server_->application().auth());
        Request request;
        request.method = method.toStdString();
        request.path = path.toStdString();
        request.query.emplace("platform", "ios");
        request.query.emplace("app_challenge", s256(verifier).toStdString());
        request.body = "{}";
        request.remoteAddress = "203.0.113.7";
        QCOMPARE(router.dispatch(request).status, remoteStatus);
        request.remoteAddress = "127.0.0.1";
        request.fromLoopback = true;
        QCOMPARE(router.dispatch(request).status, 200);
    }
};

QTEST_GUILESS_MAIN(AuthSocialTest)
#include "tst_auth_social.moc"
