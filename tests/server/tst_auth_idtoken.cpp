/*
 * Checks ID token verification from end to end: signed tokens go through an IdTokenVerifier whose
 * JwksCache fetches its keys over HTTPS from a FakeIdentityProvider. Each test starts from claims
 * that pass and changes one thing, so a refusal can be traced to that change. The cache and the
 * verifier read one shared fake clock, which tests move by hand to reach expiry and refetch
 * limits. Coroutines make progress only while a test runs the io_context. The last tests call the
 * key set parser and the HTTPS client directly.
 */
#include "auth/HttpsFetch.h"
#include "auth/IdTokenVerifier.h"
#include "auth/Jwks.h"
#include "base/Clock.h"
#include "support/FakeIdentityProvider.h"
#include "support/TestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QTest>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_future.hpp>
#include <future>
#include <memory>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;
using namespace std::chrono_literals;

namespace {

// init() gives both constants to the verifier and claimsAt() writes both into tokens, so an
// unchanged token matches.
const std::string issuer = "https://accounts.google.com";
const std::string clientId = "1234-rondevo.apps.example";

std::string compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// The claims of a token issued just now for this client; `changes` replace or add members,
// and a null member is left out.
QJsonObject claimsAt(Instant now, const QJsonObject& changes = {}) {
    // Token times are whole seconds: a token made at second 1000 has iat 1000 and exp 4600.
    const qint64 seconds = epochSeconds(now);
    QJsonObject claims{{"iss", QString::fromStdString(issuer)},
                       {"aud", QString::fromStdString(clientId)},
                       {"sub", "110248495921238986420"},
                       {"email", "mai@example.com"},
                       {"email_verified", true},
                       {"name", "Mai Tran"},
                       {"nonce", "n-0S6_WzA2Mj"},
                       {"iat", seconds},
                       {"exp", seconds + 3600}};
    // Null removes the member instead of writing a JSON null, so {"nonce", Null} yields a token
    // with no nonce at all.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().isNull())
            claims.remove(it.key());
        else
            claims.insert(it.key(), it.value());
    }
    return claims;
}

// Both parameters are taken by value because the coroutine can outlive the call that created it;
// references could dangle once it suspends.
boost::asio::awaitable<std::string> fetchBody(std::string url, FetchSettings settings) {
    co_return (co_await fetchHttps(std::move(url), std::nullopt, settings)).body;
}

// The text is joined without escaping, so neither argument may contain a quote or backslash. The
// algorithm is only a label here: nothing ties it to how the token is really signed.
std::string header(const std::string& alg, const std::string& kid) {
    return "{\"alg\":\"" + alg + "\",\"kid\":\"" + kid + "\",\"typ\":\"JWT\"}";
}

} // namespace

// ID tokens checked against a key set served over HTTPS by a stand-in provider.
class AuthIdTokenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeIdentityProvider> provider_;
    SigningKey published_;
    SigningKey rotated_;  // published only by the tests that rotate keys
    SigningKey impostor_; // same key id as `published_`, never published
    // Shared with the clock lambdas made in init(), so writing through the pointer moves time for
    // the cache and the verifier together.
    std::shared_ptr<Instant> now_;
    // Where the key set is fetched: run by verify() on the test's thread.
    boost::asio::io_context io_;
    // Members are destroyed in reverse order: the verifier goes before the cache it was built on,
    // and the cache before the io_context whose executor it was given.
    std::unique_ptr<JwksCache> keys_;
    std::unique_ptr<IdTokenVerifier> verifier_;

    // Only queues the verification; nothing happens until io_ runs, which lets a test start
    // several before any of them proceeds.
    std::future<IdTokenClaims> verifying(const std::string& token) {
        return boost::asio::co_spawn(io_, verifier_->verify(token), boost::asio::use_future);
    }
    IdTokenClaims verify(const std::string& token) {
        auto claims = verifying(token);
        // A context that has run out of work stays stopped, and run() would then return at once,
        // leaving the future below waiting forever.
        io_.restart();
        io_.run();
        // run() returns when no work is left, so the result is ready. get() also rethrows what the
        // coroutine threw, which is how IdTokenRejected reaches the tests.
        return claims.get();
    }

    FetchSettings trusting() const { return {provider_->caCertificate(), 5s}; }

    // The header takes its key id from the signing key, so a token from impostor_ names the same
    // id as one from published_.
    std::string token(const QJsonObject& claims, const SigningKey& key) const {
        return signJwt(key, header("RS256", key.kid), compact(claims));
    }

private slots:
    // Qt Test calls this once before all tests, so the costly key generation is not repeated for
    // each row.
    void initTestCase() {
        provider_ = std::make_unique<FakeIdentityProvider>();
        published_ = SigningKey::generate("key-1");
        rotated_ = SigningKey::generate("key-2");
        impostor_ = SigningKey::generate("key-1");
    }

    // Runs before every test and every data row: the clock is back at its start, the cache is new,
    // and keys published by a rotation test are gone. The provider itself lives on, so its fetch
    // count keeps growing.
    void init() {
        provider_->publish({published_});
        now_ = std::make_shared<Instant>(TestServer::defaultStart);
        // The fetch lambda is kept after init() returns, so it must hold its own copy of these
        // settings.
        const FetchSettings settings = trusting();
        keys_ = std::make_unique<JwksCache>(
            provider_->url("/jwks"),
            [settings](std::string url) { return fetchBody(std::move(url), settings); },
            [now = now_] { return *now; }, io_.get_executor());
        verifier_ = std::make_unique<IdTokenVerifier>(issuer, clientId, *keys_,
                                                      [now = now_] { return *now; });
    }

    void acceptsAValidTokenAndReadsItsClaims() {
        const IdTokenClaims claims = verify(token(claimsAt(*now_), published_));
        QCOMPARE(claims.subject, std::string("110248495921238986420"));
        QCOMPARE(claims.email, std::string("mai@example.com"));
        QVERIFY(claims.emailVerified);
        QCOMPARE(claims.name, std::string("Mai Tran"));
        QCOMPARE(claims.nonce.value_or(""), std::string("n-0S6_WzA2Mj"));

        // Apple's spelling of the flag, and an audience list that includes this client.
        const IdTokenClaims apple = verify(
            token(claimsAt(*now_,
                           {{"email_verified", "true"},
                            {"aud", QJsonArray{"another-client", QString::fromStdString(clientId)}},
                            {"nonce", QJsonValue::Null}}),
                  published_));
        QVERIFY(apple.emailVerified);
        // verify() is given no expected nonce, so a token without one is accepted and reported as
        // an empty optional.
        QVERIFY(!apple.nonce);
    }

    // Rows: the claims changed from a valid token's; each breaks one rule.
    void refusesTokensThatBreakAClaimRule_data() {
        QTest::addColumn<QJsonObject>("changes");
        // Qt Test builds the rows before init() runs for them, so now_ may be null or hold an
        // earlier test's time. defaultStart is the time init() will set.
        const qint64 now = epochSeconds(TestServer::defaultStart);
        QTest::newRow("another issuer") << QJsonObject{{"iss", "https://accounts.example.com"}};
        QTest::newRow("issuer without its scheme") << QJsonObject{{"iss", "accounts.google.com"}};
        QTest::newRow("no issuer") << QJsonObject{{"iss", QJsonValue::Null}};
        QTest::newRow("another audience") << QJsonObject{{"aud", "another-client"}};
        QTest::newRow("audience list without this client")
            << QJsonObject{{"aud", QJsonArray{"another-client", "a-third"}}};
        QTest::newRow("audience as a number") << QJsonObject{{"aud", 1234}};
        QTest::newRow("expired a second ago") << QJsonObject{{"exp", now - 1}};
        // With the row above this fixes the boundary: a token is good only while the clock is
        // before exp, not when they are equal.
        QTest::newRow("expiring this second") << QJsonObject{{"exp", now}};
        QTest::newRow("no expiry") << QJsonObject{{"exp", QJsonValue::Null}};
        // The time itself would be fine; the refusal comes from its being a string instead of a
        // number.
        QTest::newRow("expiry as text") << QJsonObject{{"exp", QString::number(now + 3600)}};
        QTest::newRow("issued an hour ahead") << QJsonObject{{"iat", now + 3600}};
        QTest::newRow("not valid for an hour") << QJsonObject{{"nbf", now + 3600}};
        QTest::newRow("no subject") << QJsonObject{{"sub", QJsonValue::Null}};
    }
    void refusesTokensThatBreakAClaimRule() {
        QFETCH(QJsonObject, changes);
        // The signature is genuine, so only the changed claim can cause the refusal.
        QVERIFY_THROWS_EXCEPTION(IdTokenRejected,
                                 verify(token(claimsAt(*now_, changes), published_)));
    }

    // Rows: tokens whose header or signature is wrong though the claims are right.
    void refusesTokensNotSignedByThePublishedKey_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("signed by another key under the same id") << "impostor";
        QTest::newRow("key id the provider does not publish") << "unknown kid";
        QTest::newRow("no key id") << "no kid";
        QTest::newRow("alg none without a signature") << "none";
        QTest::newRow("HS256 keyed with the public key") << "hs256";
        QTest::newRow("payload changed after signing") << "tampered";
        QTest::newRow("signature cut short") << "truncated";
        QTest::newRow("two parts only") << "two parts";
    }
    void refusesTokensNotSignedByThePublishedKey() {
        QFETCH(QString, kind);
        const std::string claims = compact(claimsAt(*now_));
        const std::string body = base64Url(header("none", "key-1")) + "." + base64Url(claims);
        std::string forged;
        if (kind == "impostor") {
            // The key id is found in the set, so only the signature check can tell this token from
            // a good one.
            forged = token(claimsAt(*now_), impostor_);
        } else if (kind == "unknown kid") {
            forged = signJwt(published_, header("RS256", "key-9"), claims);
        } else if (kind == "no kid") {
            // The signature is right and just one key is published, yet the verifier must not fall
            // back to it when the header names none.
            forged = signJwt(published_, "{\"alg\":\"RS256\"}", claims);
        } else if (kind == "none") {
            // The final dot leaves an empty signature, so the token still has three parts and is
            // not refused merely for its shape.
            forged = body + ".";
        } else if (kind == "hs256") {
            // The classic confusion: a verifier that trusted "alg" would check this HMAC with
            // the public key's text as the secret, which anyone can read.
            const std::string input = base64Url(header("HS256", "key-1")) + "." + base64Url(claims);
            const QByteArray mac = QMessageAuthenticationCode::hash(
                QByteArray::fromStdString(input), QByteArray::fromStdString(published_.jwk()),
                QCryptographicHash::Sha256);
            forged = input + "." + base64Url(mac.toStdString());
        } else if (kind == "tampered") {
            const std::string genuine = token(claimsAt(*now_), published_);
            const std::size_t first = genuine.find('.');
            const std::size_t second = genuine.find('.', first + 1);
            // Header and signature stay genuine. The last substr starts at the second dot, so no
            // other separator is added.
            forged = genuine.substr(0, first) + "." +
                     base64Url(compact(claimsAt(*now_, {{"email", "boss@example.com"}}))) +
                     genuine.substr(second);
        } else if (kind == "truncated") {
            forged = token(claimsAt(*now_), published_);
            // Removing four characters leaves the length modulo four as it was, so the length is
            // still valid base64url and the signature is simply too short.
            forged.resize(forged.size() - 4);
        } else {
            const std::string genuine = token(claimsAt(*now_), published_);
            forged = genuine.substr(0, genuine.rfind('.'));
        }
        QVERIFY_THROWS_EXCEPTION(IdTokenRejected, verify(forged));
    }

    void tokensExpireOnTheServersClock() {
        const std::string issued = token(claimsAt(*now_), published_);
        *now_ += 3599s;
        // exp is issue time plus 3600, so at 3599 seconds the token has one second left.
        QCOMPARE(verify(issued).subject, std::string("110248495921238986420"));
        *now_ += 1s;
        // The clock now equals exp exactly, and the very same token is refused.
        QVERIFY_THROWS_EXCEPTION(IdTokenRejected, verify(issued));
    }

    // The key set is fetched once, again for a key id it does not know (the provider rotated
    // its keys), but not more often than once a minute.
    void unknownKeyIdsRefetchTheKeySetAtMostOnceAMinute() {
        // The count carries over from earlier tests, so only differences from this value mean
        // anything.
        const int before = provider_->keySetFetches();
        verify(token(claimsAt(*now_), published_));
        verify(token(claimsAt(*now_), published_));
        QCOMPARE(provider_->keySetFetches(), before + 1);

        *now_ += 61s;
        // 61 seconds have passed since the first fetch, so the unknown key-2 may trigger another
        // one.
        provider_->publish({published_, rotated_});
        QCOMPARE(verify(token(claimsAt(*now_), rotated_)).email, std::string("mai@example.com"));
        QCOMPARE(provider_->keySetFetches(), before + 2);

        // Reuses the rotated key's material under a new id, so the id alone is what the cached set
        // lacks.
        const SigningKey unpublished = SigningKey{"key-3", rotated_.key};
        QVERIFY_THROWS_EXCEPTION(IdTokenRejected, verify(token(claimsAt(*now_), unpublished)));
        QVERIFY_THROWS_EXCEPTION(IdTokenRejected, verify(token(claimsAt(*now_), unpublished)));
        // The clock has not moved since the last fetch, so both tokens were refused from the
        // cached set without asking the provider.
        QCOMPARE(provider_->keySetFetches(), before + 2);
        *now_ += 60s;
        provider_->publish({published_, rotated_, unpublished});
        // Exactly 60 seconds after the last fetch is already enough for a new one.
        QCOMPARE(verify(token(claimsAt(*now_), unpublished)).email, std::string("mai@example.com"));
        QCOMPARE(provider_->keySetFetches(), before + 3);
    }

    // Tokens checked while the key set is being fetched wait for that one fetch.
    void concurrentVerificationsShareOneKeySetFetch() {
        const int before = provider_->keySetFetches();
        std::vector<std::future<IdTokenClaims>> pending;
        for (int i = 0; i < 5; ++i)
            pending.push_back(verifying(token(claimsAt(*now_), published_)));
        // All five verifications are queued before the context runs, so they overlap while the
        // cache is still empty.
        io_.restart();
        io_.run();
        for (auto& claims : pending)
            QCOMPARE(claims.get().email, std::string("mai@example.com"));
        QCOMPARE(provider_->keySetFetches(), before + 1);
    }

    // Rows: key sets whose only key must not be used.
    void keySetsLeaveOutUnusableKeys_data() {
        QTest::addColumn<QString>("replace");
        QTest::addColumn<QString>("with");
        QTest::newRow("usable") << ""
                                << "";
        QTest::newRow("encryption key") << "\"use\":\"sig\""
                                        << "\"use\":\"enc\"";
        QTest::newRow("another algorithm") << "\"alg\":\"RS256\""
                                           << "\"alg\":\"RS512\"";
        QTest::newRow("another key type") << "\"kty\":\"RSA\""
                                          << "\"kty\":\"EC\"";
        // Plus and slash belong to plain base64 but not to the URL alphabet, so the modulus cannot
        // be decoded.
        QTest::newRow("modulus not base64url") << "\"n\":\""
                                               << "\"n\":\"+/";
    }
    void keySetsLeaveOutUnusableKeys() {
        QFETCH(QString, replace);
        QFETCH(QString, with);
        // The replacement works on the raw text, so the patterns must match the spacing jwk()
        // writes; a pattern not found would leave the key usable and fail the row.
        QString jwk = QString::fromStdString(published_.jwk());
        if (!replace.isEmpty())
            jwk.replace(replace, with);
        const auto keys = parseJwks("{\"keys\":[" + jwk.toStdString() + "]}");
        // An unusable key is dropped without an exception, leaving the rest of the set to be read.
        QCOMPARE(keys.count("key-1"), std::size_t(replace.isEmpty() ? 1 : 0));

        QCOMPARE(parseJwks("{\"keys\":[" + SigningKey::generate("short", 1024).jwk() + "]}").size(),
                 std::size_t(0));
        // In contrast to a bad key, a document that is not an object with keys is an error.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, parseJwks("[]"));
    }

    // Rows: fetches that must fail: an untrusted certificate, plain HTTP, a silent server.
    void fetchesCheckTheServerAndGiveUp_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("CA not trusted") << "untrusted";
        QTest::newRow("plain HTTP") << "http";
        QTest::newRow("server never answers") << "silent";
    }
    void fetchesCheckTheServerAndGiveUp() {
        QFETCH(QString, kind);
        // Shows first that the provider answers with unchanged settings, so the failure below
        // comes from what the row changes.
        QCOMPARE(httpsGet(provider_->url("/jwks"), trusting()).status, 200);
        boost::asio::io_context io;
        // Accepted by the kernel's backlog, never read from.
        boost::asio::ip::tcp::acceptor silent(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        FetchSettings settings = trusting();
        std::string url = provider_->url("/jwks");
        if (kind == "untrusted") {
            settings.extraCaFile.reset();
        } else if (kind == "http") {
            // Replaces the five letters of "https", keeping the host, port and path.
            url.replace(0, 5, "http");
        } else {
            // The connection opens but the TLS handshake gets no reply, so only the timeout can
            // end the fetch. Port 0 above let the system pick a free port.
            url = "https://127.0.0.1:" + std::to_string(silent.local_endpoint().port()) + "/jwks";
            settings.timeout = 300ms;
        }
        QVERIFY_THROWS_EXCEPTION(FetchError, httpsGet(url, settings));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include must follow
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(AuthIdTokenTest)
#include "tst_auth_idtoken.moc"
