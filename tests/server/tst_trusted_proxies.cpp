/*
 * Feeds TrustedProxies lists of trusted addresses and ranges, a peer address and the values of two
 * forwarding headers, and compares the client address it settles on. The rows hold text; the test
 * converts the trusted entries to strings and the header values to views before the call. A second
 * table checks that the constructor refuses entries that are neither an address nor a valid range.
 */
#include "http/TrustedProxies.h"

#include <QTest>

using namespace rondevo::server;
namespace ip = boost::asio::ip;

namespace {

// The views point into `storage`, which must outlive them and stay unchanged while they are used;
// each header therefore gets its own. They are made after the loop because a growing vector may
// move its strings.
std::vector<std::string_view> values(const QStringList& list, std::vector<std::string>& storage) {
    storage.clear();
    for (const QString& value : list)
        storage.push_back(value.toStdString());
    return {storage.begin(), storage.end()};
}

} // namespace

// Whose address a request carries: the peer's, unless the peer is a trusted proxy, and then
// the rightmost address in the forwarding headers that is not a trusted proxy itself.
class TrustedProxiesTest : public QObject {
    Q_OBJECT

private slots:
    void clientAddress_data() {
        QTest::addColumn<QStringList>("trusted");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QStringList>("forwarded");
        QTest::addColumn<QStringList>("xForwardedFor");
        QTest::addColumn<QString>("client");
        const QStringList local{"127.0.0.1", "::1"};
        const QStringList none;
        QTest::newRow("no proxies: headers ignored")
            << QStringList() << "127.0.0.1" << none << QStringList{"203.0.113.7"} << "127.0.0.1";
        QTest::newRow("untrusted peer: headers ignored")
            << local << "198.51.100.9" << none << QStringList{"203.0.113.7"} << "198.51.100.9";
        QTest::newRow("trusted peer, X-Forwarded-For")
            << local << "127.0.0.1" << none << QStringList{"203.0.113.7"} << "203.0.113.7";
        QTest::newRow("a client's own entry left of its proxy's")
            << local << "127.0.0.1" << none << QStringList{"10.9.9.9, 203.0.113.7"}
            << "203.0.113.7";
        QTest::newRow("several trusted hops")
            << QStringList{"127.0.0.1", "10.0.0.0/8"} << "127.0.0.1" << none
            << QStringList{"203.0.113.7, 10.1.2.3", "10.4.5.6"} << "203.0.113.7";
        QTest::newRow("only trusted hops: the leftmost")
            << QStringList{"127.0.0.1", "10.0.0.0/8"} << "127.0.0.1" << none
            << QStringList{"10.1.2.3"} << "10.1.2.3";
        QTest::newRow("Forwarded wins over X-Forwarded-For")
            << local << "::1" << QStringList{"for=192.0.2.60;proto=https;by=127.0.0.1"}
            << QStringList{"203.0.113.7"} << "192.0.2.60";
        QTest::newRow("Forwarded IPv6 with port, quoted")
            << local << "127.0.0.1" << QStringList{R"(for="[2001:db8:cafe::17]:4711")"} << none
            << "2001:db8:cafe::17";
        QTest::newRow("Forwarded, several elements, FOR in capitals")
            << local << "127.0.0.1" << QStringList{"for=198.51.100.1, FOR=192.0.2.43"} << none
            << "192.0.2.43";
        QTest::newRow("unknown hop stops at the proxy")
            << local << "127.0.0.1" << QStringList{"for=192.0.2.60, for=unknown"} << none
            << "127.0.0.1";
        QTest::newRow("garbage stops at the proxy")
            << local << "127.0.0.1" << none << QStringList{"203.0.113.7, not-an-address"}
            << "127.0.0.1";
        QTest::newRow("IPv4 with a port")
            << local << "127.0.0.1" << none << QStringList{"203.0.113.7:51234"} << "203.0.113.7";
        QTest::newRow("IPv4-mapped peer counts as IPv4")
            << local << "::ffff:127.0.0.1" << none << QStringList{"203.0.113.7"} << "203.0.113.7";
        // The /8 compares just the first eight bits, fd in both addresses, so fd12::1 is inside
        // the range.
        QTest::newRow("IPv6 range") << QStringList{"fd00::/8"} << "fd12::1" << none
                                    << QStringList{"2001:db8::5"} << "2001:db8::5";
    }
    void clientAddress() {
        QFETCH(QStringList, trusted);
        QFETCH(QString, peer);
        QFETCH(QStringList, forwarded);
        QFETCH(QStringList, xForwardedFor);
        QFETCH(QString, client);
        std::vector<std::string> entries;
        for (const QString& entry : trusted)
            entries.push_back(entry.toStdString());
        std::vector<std::string> forwardedStorage;
        std::vector<std::string> xffStorage;
        const ip::address found = TrustedProxies(entries).clientAddress(
            ip::make_address(peer.toStdString()), values(forwarded, forwardedStorage),
            values(xForwardedFor, xffStorage));
        QCOMPARE(QString::fromStdString(found.to_string()), client);
    }

    void refusesWhatIsNoAddressOrRange_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("a name") << "proxy.example.org";
        // An IPv4 address has 32 bits, so 33 is one more than a prefix can have.
        QTest::newRow("prefix too long") << "10.0.0.0/33";
        QTest::newRow("empty prefix") << "10.0.0.0/";
        // The number must take up all the text after the slash; reading the 8 and ignoring the x
        // would accept a mistyped range.
        QTest::newRow("prefix with text") << "fd00::/8x";
    }
    void refusesWhatIsNoAddressOrRange() {
        QFETCH(QString, entry);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 TrustedProxies(std::vector<std::string>{entry.toStdString()}));
    }
};

QTEST_GUILESS_MAIN(TrustedProxiesTest)
#include "tst_trusted_proxies.moc"
