/*
 * Opens real TLS connections to a running test server and reads the certificates and keys kept in
 * its data directory. Two servers start once before the tests: one is the peer under test, the
 * other lends an unrelated authority that clients must not accept. Tests about files ask TlsFiles
 * for the paths in the running server's directory, so they judge the same files that server was
 * started on. The restart test builds servers of its own, since it has to stop one.
 */
#include "support/TestFiles.h"
#include "support/TestServer.h"
#include "tls/TlsFiles.h"

#include <QTest>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <memory>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

using namespace rondevo::server;
using namespace rondevo::server::testing;
namespace fs = std::filesystem;

// The server's certificate authority: clients trust exactly it, and it survives restarts.
class HttpTlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        server.start();
        other.start();
    }

    void clientTrustsOnlyTheServersOwnAuthority_data() {
        QTest::addColumn<bool>("ownAuthority");
        QTest::addColumn<QString>("hostName");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("own CA, localhost") << true << "localhost" << true;
        QTest::newRow("own CA, IPv4 address") << true << "127.0.0.1" << true;
        QTest::newRow("own CA, a name the certificate lacks") << true << "rondevo.example" << false;
        QTest::newRow("another server's CA") << false << "localhost" << false;
    }
    // Success and refusal are both checked: reaching QVERIFY(trusted) means the handshake passed,
    // while the catch accepts an error only for an untrusted row and only if it names the
    // handshake, so a refused TCP connection cannot pass for a rejected certificate.
    void clientTrustsOnlyTheServersOwnAuthority() {
        QFETCH(bool, ownAuthority);
        QFETCH(QString, hostName);
        QFETCH(bool, trusted);
        const fs::path ca = (ownAuthority ? server : other).caCertificate();
        try {
            HttpsConnection connection(server.port(), ca, hostName.toStdString());
            connection.send("GET /api/health HTTP/1.1\r\nHost: localhost\r\n\r\n");
            QCOMPARE(connection.receive()->status, 200);
            QVERIFY(trusted);
        } catch (const std::runtime_error& error) {
            QVERIFY2(!trusted, error.what());
            QVERIFY2(QString(error.what()).contains("handshake"), error.what());
        }
        // A failed handshake must not harm the server: it still answers the next request.
        QCOMPARE(server.request("GET", "/api/health").status, 200);
    }

    void authorityCanSignAndServerCertificateCannot() {
        const TlsFiles files = TlsFiles::ensureIn(server.dataDirectory());
        const auto ca = readCertificate(files.caCertificate);
        const auto leaf = readCertificate(files.serverCertificate);
        QVERIFY(ca && leaf);
        // X509_check_ca returns other non-zero values for weaker signs of a CA, so exactly 1 is
        // asked for.
        QCOMPARE(X509_check_ca(ca.get()), 1);
        QCOMPARE(X509_check_ca(leaf.get()), 0);
        QCOMPARE(X509_check_host(leaf.get(), "localhost", 0, 0, nullptr), 1);
        QCOMPARE(X509_check_ip_asc(leaf.get(), "::1", 0), 1);
        // This compares names, key identifiers and key usage but not the signature; the trusted
        // handshakes cover that.
        QCOMPARE(X509_check_issued(ca.get(), leaf.get()), X509_V_OK);
    }

    // TLS 1.3, and TLS 1.2 only with ECDHE and an AEAD cipher.
    void offersOnlyModernProtocolsAndSuites_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("ciphers");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("TLS 1.3") << TLS1_3_VERSION << "" << true;
        QTest::newRow("TLS 1.2, ECDHE with AES-GCM")
            << TLS1_2_VERSION << "ECDHE-ECDSA-AES128-GCM-SHA256" << true;
        QTest::newRow("TLS 1.2, ECDHE with ChaCha20")
            << TLS1_2_VERSION << "ECDHE-ECDSA-CHACHA20-POLY1305" << true;
        QTest::newRow("TLS 1.2, CBC with SHA-1")
            << TLS1_2_VERSION << "ECDHE-ECDSA-AES128-SHA" << false;
        QTest::newRow("TLS 1.2, CBC with SHA-384")
            << TLS1_2_VERSION << "ECDHE-ECDSA-AES256-SHA384" << false;
        // Security level 0 lets the client itself offer TLS 1.1; otherwise its own library could
        // refuse, and the row would pass without asking the server.
        QTest::newRow("TLS 1.1") << TLS1_1_VERSION << "ALL:@SECLEVEL=0" << false;
    }
    void offersOnlyModernProtocolsAndSuites() {
        QFETCH(int, version);
        QFETCH(QString, ciphers);
        QFETCH(bool, accepted);
        namespace asio = boost::asio;
        asio::io_context io;
        asio::ssl::context tls(asio::ssl::context::tls_client);
        // With minimum and maximum equal the client cannot settle on another version, so the
        // result speaks for this one alone.
        SSL_CTX_set_min_proto_version(tls.native_handle(), version);
        SSL_CTX_set_max_proto_version(tls.native_handle(), version);
        // This list governs TLS 1.2 and older; TLS 1.3 suites are set apart from it.
        if (!ciphers.isEmpty())
            QVERIFY(SSL_CTX_set_cipher_list(tls.native_handle(), ciphers.toLatin1().constData()));
        asio::ssl::stream<asio::ip::tcp::socket> stream(io, tls);
        stream.next_layer().connect({asio::ip::make_address("127.0.0.1"), server.port()});
        boost::system::error_code error;
        stream.handshake(asio::ssl::stream_base::client, error);
        QCOMPARE(!error, accepted);
    }

    void theServerCertificateLivesAtMost398Days() {
        const auto leaf =
            readCertificate(TlsFiles::ensureIn(server.dataDirectory()).serverCertificate);
        int days = 0;
        int seconds = 0;
        // The difference comes back as whole days plus left-over seconds, so both count: 398 days
        // and 0 seconds passes, 398 days and 1 second fails.
        QVERIFY(ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(leaf.get()),
                               X509_get0_notAfter(leaf.get())));
        QVERIFY(days * 86400L + seconds <= 398 * 86400L);
    }

    void keysAreReadableByTheOwnerOnly() {
        const TlsFiles files = TlsFiles::ensureIn(server.dataDirectory());
        for (const fs::path& key : {files.caKey, files.serverKey}) {
            // Owner bits are left out of the mask: mode 0600 passes, 0640 fails.
            const fs::perms others = fs::perms::group_all | fs::perms::others_all;
            QVERIFY2((fs::status(key).permissions() & others) == fs::perms::none, key.c_str());
        }
    }

    // A client set up once keeps trusting the server after restarts.
    void laterStartsReuseTheAuthority() {
        TestServer first;
        first.start();
        // Kept for the last step, where a client still holding this path connects to the restarted
        // server.
        const fs::path caFile = first.caCertificate();
        const std::string ca = fileContents(caFile);
        const std::string leaf =
            fileContents(TlsFiles::ensureIn(first.dataDirectory()).serverCertificate);
        first.stop();

        TestServer again;
        again.options().dataDirectory = first.dataDirectory();
        again.start();
        QCOMPARE(fileContents(again.caCertificate()), ca);
        QCOMPARE(fileContents(TlsFiles::ensureIn(again.dataDirectory()).serverCertificate), leaf);
        HttpsConnection connection(again.port(), caFile);
        connection.send("GET /api/health HTTP/1.1\r\nHost: localhost\r\n\r\n");
        QCOMPARE(connection.receive()->status, 200);
    }

private:
    TestServer server;
    TestServer other;
};

QTEST_GUILESS_MAIN(HttpTlsTest)
#include "tst_http_tls.moc"
