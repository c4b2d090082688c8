#include "map/TileFetcher.h"
#include "support/ScriptedHttpsServer.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace rondevo;
using namespace rondevo::test;
using mercator::TileId;

namespace {

QByteArray png(QColor colour) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TileFetcher::Settings settingsFor(const ScriptedHttpsServer& server, const QString& cache = {}) {
    TileFetcher::Settings settings;
    settings.urlTemplate = server.baseUrl("/tiles/").toString() + "{z}/{x}/{y}.png";
    settings.userAgent = "Rondevo/0.1.0 (test)";
    settings.cacheDirectory = cache;
    settings.firstRetry = std::chrono::minutes(1);
    return settings;
}

} // namespace

// The tile client is a guest of a shared service: it names itself, keeps to two downloads at a
// time, asks only for what a map shows, and does not hammer a server that fails.
class TestTileFetcher : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ScriptedHttpsServer::trustTestCa(); }

    void fetchesWhatIsShownTwoAtATime() {
        ScriptedHttpsServer server;
        server.setFallback([](const RecordedRequest&) {
            return ScriptedReply{200, png(Qt::green), "image/png"};
        });
        server.pause();
        TileFetcher fetcher(settingsFor(server));
        QSignalSpy arrived(&fetcher, &TileFetcher::tileArrived);
        fetcher.want({{15, 26096, 15397}, {15, 26097, 15397}, {15, 26096, 15398},
                      {15, 26097, 15398}});
        QTRY_COMPARE(server.requests().size(), 2);
        QTest::qWait(50);
        QCOMPARE(server.requests().size(), 2); // the other two wait their turn
        // The most wanted two, in whichever order they reach the server.
        QSet<QByteArray> first{server.requests().at(0).target, server.requests().at(1).target};
        QCOMPARE(first, (QSet<QByteArray>{"/tiles/15/26096/15397.png", "/tiles/15/26097/15397.png"}));
        QCOMPARE(server.requests().first().header("user-agent").value_or(""),
                 QByteArray("Rondevo/0.1.0 (test)"));

        // The map moved on: the last two tiles are no longer wanted and never fetched.
        fetcher.want({{15, 26096, 15397}, {15, 26097, 15397}});
        server.resume();
        QTRY_COMPARE(arrived.count(), 2);
        QTest::qWait(50);
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(fetcher.tile({15, 26096, 15397}).pixelColor(5, 5), QColor(Qt::green));
        QVERIFY(fetcher.tile({15, 26096, 15398}).isNull());
    }

    // A missing tile (or no network) is asked for again only after a pause, however often the
    // map repaints and asks.
    void failedTilesBackOff() {
        ScriptedHttpsServer server;
        server.setFallback([](const RecordedRequest&) {
            return ScriptedReply{404, "{\"error\":\"No such tile\"}"};
        });
        TileFetcher::Settings settings = settingsFor(server);
        settings.firstRetry = std::chrono::milliseconds(300);
        TileFetcher fetcher(settings);
        const TileId missing{3, 1, 2};
        fetcher.want({missing});
        QTRY_COMPARE(fetcher.requestsStarted(), 1);
        QTRY_COMPARE(server.requests().size(), 1);
        for (int i = 0; i < 50; ++i) // a map repainting while it pans
            fetcher.want({missing});
        QTest::qWait(100);
        QCOMPARE(fetcher.requestsStarted(), 1);
        // After the pause, one more try; the next pause is twice as long.
        QTRY_COMPARE(fetcher.requestsStarted(), 2);
        QTest::qWait(400);
        QCOMPARE(fetcher.requestsStarted(), 2);
        QVERIFY(fetcher.tile(missing).isNull());
    }

    void downloadsLandInTheDiskCache() {
        QTemporaryDir cache;
        ScriptedHttpsServer server;
        server.setFallback([](const RecordedRequest&) {
            ScriptedReply reply{200, png(Qt::blue), "image/png"};
            return reply;
        });
        {
            TileFetcher first(settingsFor(server, cache.path()));
            QSignalSpy arrived(&first, &TileFetcher::tileArrived);
            first.want({{1, 0, 0}});
            QTRY_COMPARE(arrived.count(), 1);
        }
        QVERIFY(!QDir(cache.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    void templateFillsTheTileAddress() {
        TileFetcher::Settings settings;
        settings.urlTemplate = "https://tiles.example/{z}/{x}/{y}.png?style=day";
        TileFetcher fetcher(settings);
        QCOMPARE(fetcher.urlOf({12, 3768, 2457}).toString(),
                 QString("https://tiles.example/12/3768/2457.png?style=day"));
    }
};

QTEST_GUILESS_MAIN(TestTileFetcher)
#include "tst_tilefetcher.moc"
