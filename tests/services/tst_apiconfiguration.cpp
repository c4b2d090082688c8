/*
 * Checks how the API address is chosen and when the app has to complain about it. The first tests
 * pass texts and an environment variable to ApiConfiguration and compare the resulting URL and
 * error. The last one goes through a real TLS handshake with one client, before and after an extra
 * certificate authority is loaded. Environment and trust belong to the whole process, so the order
 * of steps matters there.
 */
#include "api/APIClient.h"
#include "config/ApiConfiguration.h"
#include "records/Replies.h"
#include "support/Await.h"
#include "support/ScriptedHttpsServer.h"

#include <QNetworkAccessManager>
#include <QTemporaryFile>
#include <QtTest>

using namespace rondevo;
using rondevo::test::await;
using rondevo::test::ScriptedHttpsServer;

class TestApiConfiguration : public QObject {
    Q_OBJECT

private slots:
    void onlyHttpsWithAHostIsUsable_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("baseURL");
        QTest::addColumn<bool>("complains");

        const QString placeholder = ApiConfiguration::placeholder();
        QTest::newRow("https") << "https://api.rondevo.test/v1"
                               << "https://api.rondevo.test/v1" << false;
        QTest::newRow("https with port") << "https://127.0.0.1:8443"
                                         << "https://127.0.0.1:8443" << false;
        QTest::newRow("http refused") << "http://api.rondevo.test" << placeholder << true;
        // QUrl turns a scheme into lower case when parsing, so this row can only be refused by
        // looking at the text as written.
        QTest::newRow("scheme in capitals refused")
            << "HTTPS://api.rondevo.test" << placeholder << true;
        QTest::newRow("missing") << "" << placeholder << true;
        QTest::newRow("not a URL") << "https://exa mple.com" << placeholder << true;
        // Begins like an https address but names no host: the URL is kept, yet the error is still
        // reported.
        QTest::newRow("https without host") << "https:relative"
                                            << "https:relative" << true;
    }

    void onlyHttpsWithAHostIsUsable() {
        QFETCH(QString, configured);
        QFETCH(QString, baseURL);
        QFETCH(bool, complains);

        const ApiConfiguration configuration = ApiConfiguration::fromText(configured);
        QCOMPARE(configuration.baseURL, QUrl(baseURL));
        QCOMPARE(configuration.error.has_value(), complains);
        if (complains)
            QCOMPARE(*configuration.error,
                     QString("Configure RONDEVO_API_URL before running this build."));
        // Whatever the input, a URL that names a host must use https; the row without a host
        // passes by the first half.
        QVERIFY(configuration.baseURL.host().isEmpty() ||
                configuration.baseURL.scheme() == "https");
    }

    void environmentOverridesTheBuildSetting() {
        qputenv("RONDEVO_API_URL", "https://override.rondevo.test");
        QCOMPARE(ApiConfiguration::fromBuildAndEnvironment().baseURL,
                 QUrl("https://override.rondevo.test"));
        // Removed again, so that later tests do not pick up this address.
        qunsetenv("RONDEVO_API_URL");
    }

    // Runs first among the network tests of this process: nothing trusts the test CA yet.
    void extraAuthoritiesAreTrustedOnTopOfTheSystem() {
        ScriptedHttpsServer server;
        server.setFallback([](const auto&) {
            return rondevo::test::ScriptedReply{200, R"({"ok":true})"};
        });
        QNetworkAccessManager network;
        const APIClient client(server.baseUrl(), &network);

        // Must come before any authority is loaded, or the handshake would succeed.
        const auto untrusted = await(client.request<OKResponse>("/api/x", "GET"));
        QVERIFY(untrusted.transportError);
        QCOMPARE(untrusted.transportError->code(), QNetworkReply::SslHandshakeFailedError);

        QTemporaryFile notPem;
        QVERIFY(notPem.open());
        notPem.write("not a certificate");
        notPem.close();
        // A returned value is the error; an unreadable certificate file must not pass silently.
        QVERIFY(trustCertificateAuthorities(notPem.fileName()).has_value());

        qputenv("RONDEVO_API_URL", server.baseUrl().toString().toUtf8());
        qputenv("RONDEVO_CA_FILE", notPem.fileName().toUtf8());
        // The URL is valid, so the error can only come from the certificate file.
        QVERIFY(ApiConfiguration::fromBuildAndEnvironment().error.has_value());
        qputenv("RONDEVO_CA_FILE", ScriptedHttpsServer::testCaFile().toUtf8());
        // This call does more than read settings: it also makes the process trust the CA in the
        // file, which the last request depends on.
        const ApiConfiguration configuration = ApiConfiguration::fromBuildAndEnvironment();
        // Both are cleared before the checks, since a failing check returns from the test at once.
        qunsetenv("RONDEVO_API_URL");
        qunsetenv("RONDEVO_CA_FILE");
        QCOMPARE(configuration.error, std::nullopt);
        // Drops what the manager kept from the failed attempt, so the next request starts with a
        // new handshake.
        network.clearConnectionCache();
        // The same client and manager now succeed, so they need not be rebuilt after the trust
        // changes.
        QVERIFY(await(client.request<OKResponse>("/api/x", "GET")).value);
    }
};

QTEST_GUILESS_MAIN(TestApiConfiguration)
#include "tst_apiconfiguration.moc"
