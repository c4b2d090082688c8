/*
 * Runs TlsFiles::ensureIn and the server's reloadTls against certificates made on the spot, and
 * checks which certificate is then served, which files stay untouched and which material is
 * refused. The helpers write a PEM key and a certificate for meet.example.org; a test puts them in
 * a directory, lets the server code read them, then compares file bytes or opens an HTTPS
 * connection that trusts one chosen certificate. Key and certificate are written separately, so a
 * mismatch is built by taking them from different keys. Both must be on disk before ensureIn,
 * start or reloadTls reads them.
 */
#include "support/HttpsConnection.h"
#include "support/TestFiles.h"
#include "support/TestServer.h"
#include "tls/TlsFiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

using namespace rondevo::server;
using namespace rondevo::server::testing;
namespace fs = std::filesystem;

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Each call generates a fresh P-256 key, so the results of two calls never belong to the same
// certificate. The returned pointer owns the key and frees it.
Key newKey() {
    return {EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), &EVP_PKEY_free};
}

// The null cipher leaves the PEM unencrypted, so it can be read without a passphrase. Mode "w"
// replaces a key already at that path, and closing the file on return flushes it before the caller
// goes on.
void writeKey(const fs::path& path, EVP_PKEY* key) {
    std::unique_ptr<FILE, decltype(&fclose)> out(fopen(path.c_str(), "w"), &fclose);
    PEM_write_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
}

// A certificate for meet.example.org that ends `daysLeft` days from now (negative: ended),
// signed by `issuerKey` under `issuer`'s name, or by its own key when there is no issuer.
void writeCertificate(const fs::path& path, EVP_PKEY* key, long daysLeft, X509* issuer = nullptr,
                      EVP_PKEY* issuerKey = nullptr) {
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), &X509_free);
    // The field counts from zero: 2 means X.509 version 3, the version that may carry extensions
    // such as the alternative name added below.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 4242);
    // The start lies 30 days back so that it comes before the end even for a certificate that has
    // already ended, as with daysLeft -2.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -30L * 86400);
    // The extra hour keeps the count of whole days steady while the test runs: 5 gives five days
    // and one hour, which still rounds down to 5 a moment later. With 0 the certificate is valid
    // for one more hour, and with -2 it ended 47 hours ago.
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), daysLeft * 86400 + 3600);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("meet.example.org"), -1, -1,
                               0);
    // Using the certificate's own subject as issuer makes it self-signed, so a client can be given
    // this same file as its trust root. `name` points into the certificate and must not be freed
    // separately.
    X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509_set_pubkey(certificate.get(), key);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer ? issuer : certificate.get(), certificate.get(), nullptr,
                   nullptr, 0);
    X509_EXTENSION* names =
        X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "DNS:meet.example.org");
    // X509_add_ext stores a copy, so the extension made here still has to be freed by this
    // function.
    X509_add_ext(certificate.get(), names, -1);
    X509_EXTENSION_free(names);
    // Signing comes last because the signature covers the fields and extensions set above; a
    // change made after it would invalidate the certificate.
    X509_sign(certificate.get(), issuerKey ? issuerKey : key, EVP_sha256());
    std::unique_ptr<FILE, decltype(&fclose)> out(fopen(path.c_str(), "w"), &fclose);
    PEM_write_X509(out.get(), certificate.get());
}

} // namespace

// What the server does with the certificates it finds in its data directory's tls/.
class TlsFilesTest : public QObject {
    Q_OBJECT

private slots:
    // The operator's certificate and key are used as they are, whatever else tls/ holds and
    // however soon the certificate ends; the server only warns.
    void keepsTheOperatorsCertificate_data() {
        // An empty `warning` means that no warning may be given; other texts need only occur
        // somewhere in it.
        QTest::addColumn<bool>("localAuthorityToo");
        QTest::addColumn<int>("daysLeft");
        QTest::addColumn<QString>("warning");
        QTest::newRow("alone, a year left") << false << 365 << "";
        QTest::newRow("beside the local authority") << true << 365 << "";
        QTest::newRow("five days left") << false << 5 << "expires in 5 days";
        QTest::newRow("less than a day left") << false << 0 << "expires in 0 days";
        QTest::newRow("ended") << false << -2 << "has expired";
    }
    void keepsTheOperatorsCertificate() {
        QFETCH(bool, localAuthorityToo);
        QFETCH(int, daysLeft);
        QFETCH(QString, warning);
        QTemporaryDir data;
        // A first run on the empty directory makes the server's own authority, so that the
        // operator's pair then lands beside its files. The directory exists already in that case,
        // which create_directories accepts.
        if (localAuthorityToo)
            TlsFiles::ensureIn(data.path().toStdString());
        const fs::path tls = fs::path(data.path().toStdString()) / "tls";
        fs::create_directories(tls);
        const Key key = newKey();
        writeKey(tls / "server-key.pem", key.get());
        writeCertificate(tls / "server.pem", key.get(), daysLeft);
        // Taken before ensureIn runs, so the later comparisons show that neither it nor the two
        // server starts rewrote the file.
        const std::string mine = fileContents(tls / "server.pem");

        const TlsFiles files = TlsFiles::ensureIn(tls.parent_path());
        QVERIFY(files.operatorsOwn());
        QCOMPARE(fileContents(tls / "server.pem"), mine);
        if (warning.isEmpty())
            QVERIFY(!files.warning);
        else
            QVERIFY(files.warning && QString::fromStdString(*files.warning).contains(warning));
        // The ended certificate is accepted from disk with a warning, but TLS verification by a
        // client would reject it, so this row ends before the connections.
        if (daysLeft < 0)
            return;

        // And it is the certificate the server serves, after a restart as well.
        for (int start = 0; start < 2; ++start) {
            // A new server object in each round, on the same data directory, makes the second
            // round a restart that finds what the first one left.
            TestServer server;
            server.options().dataDirectory = tls.parent_path();
            server.start();
            // The self-signed certificate serves as the client's trust root, and the name passed
            // matches its alternative name.
            HttpsConnection connection(server.port(), tls / "server.pem", "meet.example.org");
            connection.send("GET /api/health HTTP/1.1\r\nHost: meet.example.org\r\n\r\n");
            QCOMPARE(connection.receive()->status, 200);
        }
        QCOMPARE(fileContents(tls / "server.pem"), mine);
    }

    // Half of the operator's material, or a key of another certificate, stops the start with
    // a reason instead of being replaced or served.
    void refusesIncompleteOrMismatchedMaterial_data() {
        // The certificate is always made for `own`; the `key` column chooses what lies beside it:
        // no file, the matching key or an unrelated one.
        QTest::addColumn<bool>("certificate");
        QTest::addColumn<QString>("key"); // none, its own, another
        QTest::addColumn<QString>("reason");
        QTest::newRow("certificate without key") << true << "none"
                                                 << "has no key beside it";
        QTest::newRow("key without certificate") << false << "its own"
                                                 << "has no certificate";
        QTest::newRow("key of another certificate") << true << "another"
                                                    << "is not the key of";
    }
    void refusesIncompleteOrMismatchedMaterial() {
        QFETCH(bool, certificate);
        QFETCH(QString, key);
        QFETCH(QString, reason);
        QTemporaryDir data;
        const fs::path tls = fs::path(data.path().toStdString()) / "tls";
        fs::create_directories(tls);
        const Key own = newKey();
        const Key other = newKey();
        if (certificate)
            writeCertificate(tls / "server.pem", own.get(), 365);
        if (key != "none")
            writeKey(tls / "server-key.pem", key == "another" ? other.get() : own.get());
        const std::string before = fileContents(tls / "server.pem");
        try {
            TlsFiles::ensureIn(tls.parent_path());
            // Reached only if ensureIn returned normally, which none of these rows may allow.
            QFAIL("started with incomplete TLS material");
        } catch (const std::runtime_error& error) {
            QVERIFY2(QString(error.what()).contains(reason), error.what());
        }
        QCOMPARE(fileContents(tls / "server.pem"), before);
        // A ca.pem would mean that the server had fallen back to making its own authority instead
        // of stopping.
        QVERIFY(!fs::exists(tls / "ca.pem"));
    }

    // A reload (SIGHUP) serves new connections with the certificate now in tls/ and keeps the
    // open ones; unusable material changes nothing.
    void aReloadServesTheNewCertificateToNewConnections() {
        TestServer server;
        server.start();
        const fs::path ownCa = server.caCertificate();
        const fs::path tls = server.dataDirectory() / "tls";
        // The copy lies outside tls/, so the old authority can still be given to clients after the
        // files in tls/ have changed.
        const fs::path copiedCa = server.dataDirectory() / "own-ca.pem";
        fs::copy_file(ownCa, copiedCa);
        // This connection finishes its handshake and a first request before any reload, and is
        // used again at the end to show that a reload does not cut it off.
        auto open = server.connect();
        const std::string health = "GET /api/health HTTP/1.1\r\nHost: localhost\r\n\r\n";
        open->send(health);
        QCOMPARE(open->receive()->status, 200);

        // Material that cannot work: a key of another certificate.
        const Key key = newKey();
        const Key other = newKey();
        writeKey(tls / "server-key.pem", other.get());
        writeCertificate(tls / "server.pem", key.get(), 365);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, server.application().reloadTls());
        // A new handshake that verifies against the old authority proves that the failed reload
        // left the earlier certificate in service, although tls/ now holds other files.
        HttpsConnection stillOwn(server.port(), copiedCa);
        stillOwn.send(health);
        QCOMPARE(stillOwn.receive()->status, 200);

        // Replacing the key alone is enough: server.pem was already written for `key`, so the two
        // now match.
        writeKey(tls / "server-key.pem", key.get());
        server.application().reloadTls();
        QVERIFY(server.application().tlsFiles().operatorsOwn());
        HttpsConnection renewed(server.port(), tls / "server.pem", "meet.example.org");
        renewed.send("GET /api/health HTTP/1.1\r\nHost: meet.example.org\r\n\r\n");
        QCOMPARE(renewed.receive()->status, 200);
        // The counterpart of the check above: a client that knows only the old authority must now
        // be refused, which shows that new handshakes no longer use its certificate.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, HttpsConnection(server.port(), copiedCa));
        open->send(health); // began with the old certificate, and goes on
        QCOMPARE(open->receive()->status, 200);
    }

    // The operator's certificate where they keep it: served from the start, and a reload
    // follows paths changed since; a pair that does not belong together changes nothing.
    void servesTheCertificateAtTheConfiguredPaths() {
        QTemporaryDir elsewhere;
        const fs::path folder = elsewhere.path().toStdString();
        const Key first = newKey();
        const Key second = newKey();
        writeKey(folder / "first-key.pem", first.get());
        // Ten days is short enough to bring a warning at the start, while the second certificate
        // has a year left.
        writeCertificate(folder / "first.pem", first.get(), 10);
        writeKey(folder / "second-key.pem", second.get());
        writeCertificate(folder / "second.pem", second.get(), 365);
        TestServer server;
        server.options().tlsCertificate = folder / "first.pem";
        server.options().tlsKey = folder / "first-key.pem";
        server.start();
        QVERIFY(server.application().tlsFiles().operatorsOwn());
        QVERIFY(server.application().tlsFiles().warning); // ten days left
        // Nothing of the server's own is made when the operator's serves.
        QVERIFY(!fs::exists(server.dataDirectory() / "tls") ||
                fs::is_empty(server.dataDirectory() / "tls"));
        const std::string health = "GET /api/health HTTP/1.1\r\nHost: meet.example.org\r\n\r\n";
        // Tells which certificate is in service by trusting just the given one. Both have the same
        // name and serial number, so it is their keys that make the handshake succeed or fail. A
        // std::exception counts as "not served", whatever its cause.
        const auto servedBy = [&](const fs::path& certificate) {
            try {
                HttpsConnection connection(server.port(), certificate, "meet.example.org");
                connection.send(health);
                return connection.receive()->status == 200;
            } catch (const std::exception&) {
                return false;
            }
        };
        QVERIFY(servedBy(folder / "first.pem"));

        // The second certificate with the first one's key is refused as a pair, so the first
        // certificate must still be served afterwards.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            server.application().reloadTls(folder / "second.pem", folder / "first-key.pem"));
        QVERIFY(servedBy(folder / "first.pem"));
        server.application().reloadTls(folder / "second.pem", folder / "second-key.pem");
        QVERIFY(servedBy(folder / "second.pem"));
        // A false result could also come from a server that does not answer; the successful check
        // just before rules that out.
        QVERIFY(!servedBy(folder / "first.pem"));
        // A later reload without new paths reads the ones it was given last.
        server.application().reloadTls();
        QCOMPARE(server.application().tlsFiles().serverCertificate, folder / "second.pem");
    }

    // The server's own certificate is still renewed before it ends.
    void renewsItsOwnCertificate() {
        QTemporaryDir data;
        const fs::path directory = data.path().toStdString();
        const TlsFiles first = TlsFiles::ensureIn(directory);
        // The authority's key is read back so that the test can sign a replacement server
        // certificate with it, as the server itself would.
        std::unique_ptr<FILE, decltype(&fclose)> in(fopen(first.caKey.c_str(), "r"), &fclose);
        const Key caKey(PEM_read_PrivateKey(in.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
        const auto ca = readCertificate(first.caCertificate);
        const Key key = newKey();
        writeKey(first.serverKey, key.get());
        // Zero days leaves one hour: still valid, but due for renewal. Being issued by the local
        // authority, it must count as the server's own and not as the operator's.
        writeCertificate(first.serverCertificate, key.get(), 0, ca.get(), caKey.get());
        const std::string ending = fileContents(first.serverCertificate);

        const TlsFiles again = TlsFiles::ensureIn(directory);
        QVERIFY(!again.operatorsOwn());
        QVERIFY(!again.warning);
        QVERIFY(fileContents(again.serverCertificate) != ending);
        const auto renewed = readCertificate(again.serverCertificate);
        // The authority was read before the second run, so this checks that the renewed
        // certificate still names the same issuer and that clients trusting it can carry on.
        QCOMPARE(X509_check_issued(ca.get(), renewed.get()), X509_V_OK);
    }
};

QTEST_GUILESS_MAIN(TlsFilesTest)
#include "tst_tls_files.moc"
