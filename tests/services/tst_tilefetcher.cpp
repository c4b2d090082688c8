#include "map/TileFetcher.h"
#include "support/ScriptedHttpsServer.h"
#include "time/ManualClock.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(rondevo::test::ScriptedReply)

using namespace rondevo;
using namespace rondevo::test;
using mercator::TileId;
using namespace std::chrono_literals;

namespace {

constexpr qint64 MiB = 1024 * 1024;

QByteArray png(QColor colour, QSize size = {256, 256}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Saturday 2 January 2027, 00:00 UTC.
Instant start() {
    return Instant{std::chrono::sys_days{std::chrono::year{2027} / 1 / 2}};
}

TileFetcher::Settings settingsFor(const ScriptedHttpsServer& server, const QString& cache = {}) {
    TileFetcher::Settings settings;
    settings.urlTemplate = server.baseUrl("/tiles/").toString() + "{z}/{x}/{y}.png";
    settings.userAgent = "Rondevo/0.1.0 (test)";
    settings.cacheDirectory = cache;
    settings.firstRetry = std::chrono::minutes(1);
    return settings;
}

// A row of `count` tiles at zoom 10, starting at column `x`.
QList<TileId> row(int x, int count) {
    QList<TileId> tiles;
    for (int i = 0; i < count; ++i)
        tiles.append({10, x + i, 400});
    return tiles;
}

qint64 bytesShown(const TileFetcher& fetcher, const QList<TileId>& tiles) {
    qint64 bytes = 0;
    for (const TileId& tile : tiles)
        bytes += fetcher.tile(tile).sizeInBytes();
    return bytes;
}

// A tile of noise: its PNG is as large as its pixels, as a photo layer's tiles are.
QByteArray noisyPng(quint32 seed) {
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, seed >> 8);
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

qint64 bytesIn(const QString& folder) {
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += it.nextFileInfo().size();
    return bytes;
}

int filesIn(const QString& folder) {
    int files = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++files;
    }
    return files;
}

} // namespace

// The tile client is a guest of a shared service: it names itself, keeps to two downloads at a
// time, asks only for what a map shows, and does not hammer a server that fails. It is also a
// guest that trusts nothing the service sends.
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
        ManualClock clock(start());
        TileFetcher fetcher(settingsFor(server), clock);
        QSignalSpy arrived(&fetcher, &TileFetcher::tileArrived);
        fetcher.want(
            {{15, 26096, 15397}, {15, 26097, 15397}, {15, 26096, 15398}, {15, 26097, 15398}});
        // Every download starts inside want(): two at once, the other two wait their turn.
        QCOMPARE(fetcher.requestsStarted(), 2);
        QTRY_COMPARE(server.requests().size(), 2);
        // The most wanted two, in whichever order they reach the server.
        QSet<QByteArray> first{server.requests().at(0).target, server.requests().at(1).target};
        QCOMPARE(first,
                 (QSet<QByteArray>{"/tiles/15/26096/15397.png", "/tiles/15/26097/15397.png"}));
        QCOMPARE(server.requests().first().header("user-agent").value_or(""),
                 QByteArray("Rondevo/0.1.0 (test)"));

        // The map moved on: the last two tiles are no longer wanted and never fetched.
        fetcher.want({{15, 26096, 15397}, {15, 26097, 15397}});
        server.resume();
        QTRY_COMPARE(arrived.count(), 2);
        QCOMPARE(fetcher.downloading(), 0);
        QCOMPARE(fetcher.requestsStarted(), 2);
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(fetcher.tile({15, 26096, 15397}).pixelColor(5, 5), QColor(Qt::green));
        QVERIFY(fetcher.tile({15, 26096, 15398}).isNull());
    }

    // A missing tile (or no network) is asked for again only after a pause, however often the
    // map repaints and asks; the pause is waited on the injected clock.
    void failedTilesBackOff() {
        ScriptedHttpsServer server;
        server.setFallback([](const RecordedRequest&) {
            return ScriptedReply{404, "{\"error\":\"No such tile\"}"};
        });
        ManualClock clock(start());
        TileFetcher fetcher(settingsFor(server), clock);
        const TileId missing{3, 1, 2};
        fetcher.want({missing});
        QTRY_COMPARE(fetcher.downloading(), 0);
        QCOMPARE(server.requests().size(), 1);
        for (int i = 0; i < 50; ++i) // a map repainting while it pans
            fetcher.want({missing});
        clock.advance(59s);
        QCOMPARE(fetcher.requestsStarted(), 1);
        // After the pause, one more try; the next pause is twice as long.
        clock.advance(1s);
        QCOMPARE(fetcher.requestsStarted(), 2);
        QTRY_COMPARE(fetcher.downloading(), 0);
        clock.advance(119s);
        QCOMPARE(fetcher.requestsStarted(), 2);
        clock.advance(1s);
        QCOMPARE(fetcher.requestsStarted(), 3);
        QVERIFY(fetcher.tile(missing).isNull());
    }

    void retryAfterReads_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("seconds"); // -1: not a Retry-After value
        QTest::newRow("seconds") << QByteArray("3600") << 3600;
        QTest::newRow("seconds, spaced") << QByteArray(" 120 ") << 120;
        QTest::newRow("longer than allowed") << QByteArray("86400") << 3600;
        QTest::newRow("beyond any integer") << QByteArray("99999999999999999999999") << 3600;
        QTest::newRow("HTTP-date") << QByteArray("Sat, 02 Jan 2027 00:10:00 GMT") << 600;
        QTest::newRow("RFC 850 date") << QByteArray("Saturday, 02-Jan-27 00:10:00 GMT") << 600;
        QTest::newRow("asctime date") << QByteArray("Sat Jan  2 00:10:00 2027") << 600;
        QTest::newRow("date passed") << QByteArray("Fri, 01 Jan 2027 23:00:00 GMT") << 0;
        QTest::newRow("negative") << QByteArray("-5") << -1;
        QTest::newRow("fraction") << QByteArray("1.5") << -1;
        QTest::newRow("words") << QByteArray("soon") << -1;
        QTest::newRow("empty") << QByteArray("") << -1;
    }
    void retryAfterReads() {
        QFETCH(QByteArray, value);
        QFETCH(int, seconds);
        const auto pause = TileFetcher::retryAfter(value, start(), std::chrono::hours(1));
        QCOMPARE(pause ? int(pause->count()) : -1, seconds);
    }

    // A server that answers 429 or 503 gets no request at all, for any tile, until the pause
    // it names has passed (or, naming none, the tile's own back-off).
    void serverPausesAreHonoured_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<int>("pause");
        QTest::newRow("429, an hour") << 429 << QByteArray("3600") << 3600;
        QTest::newRow("503, two minutes") << 503 << QByteArray("120") << 120;
        QTest::newRow("429, until a date")
            << 429 << QByteArray("Sat, 02 Jan 2027 00:10:00 GMT") << 600;
        QTest::newRow("429, years: cut to an hour") << 429 << QByteArray("99999999") << 3600;
        QTest::newRow("429 naming no pause") << 429 << QByteArray() << 60;
        QTest::newRow("503, unreadable pause") << 503 << QByteArray("soon") << 60;
    }
    void serverPausesAreHonoured() {
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, pause);
        ScriptedHttpsServer server;
        ScriptedReply busy{status, "{\"error\":\"Slow down\"}"};
        if (!retryAfter.isEmpty())
            busy.headers = {{"Retry-After", retryAfter}};
        server.enqueue(busy);
        server.setFallback([](const RecordedRequest&) {
            return ScriptedReply{200, png(Qt::green), "image/png"};
        });
        ManualClock clock(start());
        TileFetcher fetcher(settingsFor(server), clock);
        QSignalSpy arrived(&fetcher, &TileFetcher::tileArrived);
        fetcher.want({{1, 0, 0}});
        QTRY_COMPARE(fetcher.downloading(), 0);
        QCOMPARE(arrived.count(), 0);

        // Neither the refused tile nor a new one is asked for during the pause.
        fetcher.want({{1, 0, 0}, {1, 1, 0}});
        clock.advance(std::chrono::seconds(pause) - 1s);
        fetcher.want({{1, 0, 0}, {1, 1, 0}});
        QCOMPARE(fetcher.requestsStarted(), 1);
        clock.advance(1s);
        QCOMPARE(fetcher.requestsStarted(), 3);
        QTRY_COMPARE(arrived.count(), 2);
        QCOMPARE(server.requests().size(), 3);
    }

    // Refused before a pixel is decoded: a picture whose header names more than 1024 px a side,
    // anything that is not a picture, and a body over the cap, whether its length is declared
    // or not (and however slowly it comes).
    void hostileTilesAreRefused_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("kept");
        QByteArray padded = png(Qt::green);
        padded.append(QByteArray(3 * MiB, '\0')); // decodes all the same, if anyone reads it
        ScriptedReply unannounced{200, padded, "image/png"};
        unannounced.announceLength = false;
        ScriptedReply trickled = unannounced;
        trickled.trickleChunks = 48;
        trickled.trickleEvery = 5ms;
        QTest::newRow("256 px") << ScriptedReply{200, png(Qt::green), "image/png"} << true;
        QTest::newRow("512 px") << ScriptedReply{200, png(Qt::green, {512, 512}), "image/png"}
                                << true;
        QTest::newRow("4096 px") << ScriptedReply{200, png(Qt::green, {4096, 4096}), "image/png"}
                                 << false;
        QTest::newRow("a strip 2048 px long")
            << ScriptedReply{200, png(Qt::green, {2048, 256}), "image/png"} << false;
        QTest::newRow("no picture") << ScriptedReply{200, "<html>", "image/png"} << false;
        QTest::newRow("declared body over the cap")
            << ScriptedReply{200, padded, "image/png"} << false;
        QTest::newRow("undeclared body over the cap") << unannounced << false;
        QTest::newRow("trickled body over the cap") << trickled << false;
    }
    void hostileTilesAreRefused() {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, kept);
        QTemporaryDir cache;
        ScriptedHttpsServer server;
        server.enqueue(reply);
        server.setFallback([](const RecordedRequest&) { return ScriptedReply{404, "{}"}; });
        ManualClock clock(start());
        TileFetcher fetcher(settingsFor(server, cache.path()), clock);
        fetcher.want({{1, 0, 0}});
        QTRY_COMPARE(fetcher.downloading(), 0);
        QCOMPARE(!fetcher.tile({1, 0, 0}).isNull(), kept);
        QCOMPARE(fetcher.bytesHeld() > 0, kept);
        QCOMPARE(filesIn(cache.path()) > 0, kept);
        if (kept)
            return;
        // A refused tile is a failed one: asked for again only after the pause, and not from
        // the disk cache.
        fetcher.want({{1, 0, 0}});
        QCOMPARE(fetcher.requestsStarted(), 1);
        clock.advance(1min);
        QCOMPARE(fetcher.requestsStarted(), 2);
        QTRY_COMPARE(fetcher.downloading(), 0);
        QCOMPARE(server.requests().size(), 2);
        QVERIFY(fetcher.tile({1, 0, 0}).isNull());
    }

    // A 60 MB "tile" is never downloaded whole: reading stops once the body passes the cap,
    // declared or not, so only what the connection's buffers held in between was ever sent.
    void aHugeBodyIsCutShort_data() {
        QTest::addColumn<bool>("announced");
        QTest::newRow("length declared") << true;
        QTest::newRow("length not declared") << false;
    }
    void aHugeBodyIsCutShort() {
        QFETCH(bool, announced);
        ScriptedHttpsServer server;
        server.streamNext("image/png", png(Qt::green), 60 * MiB, announced);
        ManualClock clock(start());
        TileFetcher fetcher(settingsFor(server), clock);
        fetcher.want({{1, 0, 0}});
        QTRY_COMPARE(fetcher.downloading(), 0);
        QVERIFY(fetcher.tile({1, 0, 0}).isNull());
        QVERIFY2(server.bytesStreamed() < 16 * MiB, QByteArray::number(server.bytesStreamed()));
    }

    // A tile that drips in, a piece every few seconds, gives up its download slot at the
    // deadline on the whole download, waited on the injected clock.
    void aDrippingTileEndsAtTheDeadline() {
        ScriptedHttpsServer server;
        ScriptedReply dripping{200, png(Qt::green), "image/png"};
        dripping.trickleChunks = 100;
        dripping.trickleEvery = 5s;
        server.enqueue(dripping);
        server.setFallback([](const RecordedRequest&) {
            return ScriptedReply{200, png(Qt::green), "image/png"};
        });
        ManualClock clock(start());
        TileFetcher::Settings settings = settingsFor(server);
        settings.stallDeadline = 1min; // each piece comes in time, on a real link
        TileFetcher fetcher(settings, clock);
        QSignalSpy arrived(&fetcher, &TileFetcher::tileArrived);
        fetcher.want({{1, 0, 0}});
        QTRY_COMPARE(server.requests().size(), 1);
        clock.advance(29s);
        QCOMPARE(fetcher.downloading(), 1);
        clock.advance(1s);
        QCOMPARE(fetcher.downloading(), 0);
        QVERIFY(fetcher.tile({1, 0, 0}).isNull());
        clock.advance(1min); // the usual pause, then the tile comes whole
        QTRY_COMPARE(arrived.count(), 1);
    }

    // A download that stops moving gives up its slot after 20 s without a byte, on the
    // injected clock; the tile is then a failed one.
    void aStalledDownloadEnds() {
        ScriptedHttpsServer server;
        server.enqueue(ScriptedReply::hanging());
        server.setFallback([](const RecordedRequest&) {
            return ScriptedReply{200, png(Qt::green), "image/png"};
        });
        ManualClock clock(start());
        TileFetcher fetcher(settingsFor(server), clock);
        QSignalSpy arrived(&fetcher, &TileFetcher::tileArrived);
        fetcher.want({{1, 0, 0}});
        QTRY_COMPARE(server.requests().size(), 1);
        clock.advance(19s);
        QCOMPARE(fetcher.downloading(), 1);
        clock.advance(1s);
        QCOMPARE(fetcher.downloading(), 0);
        clock.advance(1min);
        QTRY_COMPARE(arrived.count(), 1);
        QCOMPARE(fetcher.requestsStarted(), 2);
    }

    // Redirects stay on the template's server and end after three.
    void redirectsAreBounded_data() {
        QTest::addColumn<QString>("location"); // "self" for the tile's own address
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("elsewhere");
        QTest::addColumn<bool>("arrives");
        QTest::newRow("within the server") << "/moved/1/0/0.png" << 2 << 0 << true;
        QTest::newRow("a loop") << "self" << 4 << 0 << false;
        QTest::newRow("another server") << "other" << 1 << 0 << false;
        QTest::newRow("plain http") << "http" << 1 << 0 << false;
    }
    void redirectsAreBounded() {
        QFETCH(QString, location);
        QFETCH(int, requests);
        QFETCH(int, elsewhere);
        QFETCH(bool, arrives);
        ScriptedHttpsServer server;
        ScriptedHttpsServer other;
        other.setFallback([](const RecordedRequest&) {
            return ScriptedReply{200, png(Qt::red), "image/png"};
        });
        const QByteArray to =
            location == "self"    ? QByteArray("/tiles/1/0/0.png")
            : location == "other" ? other.baseUrl("/moved/1/0/0.png").toEncoded()
            : location == "http"
                ? "http://localhost:" + QByteArray::number(server.baseUrl().port()) +
                      "/moved/1/0/0.png"
                : location.toUtf8();
        server.setFallback([to](const RecordedRequest& request) {
            if (request.target.startsWith("/moved/"))
                return ScriptedReply{200, png(Qt::green), "image/png"};
            ScriptedReply moved{302, ""};
            moved.headers = {{"Location", to}};
            return moved;
        });
        ManualClock clock(start());
        TileFetcher fetcher(settingsFor(server), clock);
        fetcher.want({{1, 0, 0}});
        QTRY_COMPARE(fetcher.downloading(), 0);
        QCOMPARE(!fetcher.tile({1, 0, 0}).isNull(), arrives);
        QCOMPARE(server.requests().size(), requests);
        QCOMPARE(other.requests().size(), elsewhere);
    }

    // However large the tiles a server sends (within the bound on each), the decoded tiles in
    // memory stay within the budget, and those nearest the map's middle are the ones kept.
    void memoryIsBoundedInBytes() {
        ScriptedHttpsServer server;
        server.setFallback([](const RecordedRequest&) {
            return ScriptedReply{200, png(Qt::green, {1024, 1024}), "image/png"};
        });
        ManualClock clock(start());
        TileFetcher fetcher(settingsFor(server), clock);
        const QList<TileId> shown = row(0, 40); // 40 tiles of 4 MiB each
        fetcher.want(shown);
        QTRY_COMPARE(fetcher.downloading(), 0);
        fetcher.want(shown);
        QCOMPARE(fetcher.downloading(), 0); // what did not fit is not fetched again and again
        QVERIFY(fetcher.bytesHeld() <= fetcher.settings().memoryBytes);
        QCOMPARE(bytesShown(fetcher, shown), fetcher.bytesHeld());
        QCOMPARE(fetcher.bytesHeld(), 16 * 4 * MiB);
        QVERIFY(!fetcher.tile(shown.first()).isNull());
        QVERIFY(fetcher.tile(shown.last()).isNull());
        QCOMPARE(fetcher.requestsStarted(), 16);
    }

    // Tiles no map shows any more are kept only up to the spare budget, the ones drawn last
    // kept longest; the shown ones are never evicted for them.
    void offScreenTilesAreEvicted() {
        ScriptedHttpsServer server;
        server.setFallback([](const RecordedRequest&) {
            return ScriptedReply{200, png(Qt::green), "image/png"}; // 256 KiB decoded
        });
        ManualClock clock(start());
        TileFetcher fetcher(settingsFor(server), clock);
        QSignalSpy arrived(&fetcher, &TileFetcher::tileArrived);
        for (int view = 0; view < 10; ++view) { // a map panned across 80 tiles
            fetcher.want(row(view * 8, 8));
            QTRY_COMPARE(arrived.count(), (view + 1) * 8);
        }
        const QList<TileId> shown = row(72, 8);
        QCOMPARE(bytesShown(fetcher, shown), 8 * 256 * 1024);
        const qint64 spare = fetcher.bytesHeld() - bytesShown(fetcher, shown);
        QVERIFY2(spare <= fetcher.settings().spareBytes, QByteArray::number(spare));
        QVERIFY(spare > 0);
        QCOMPARE(bytesShown(fetcher, row(64, 8)), 8 * 256 * 1024); // just left: still at hand
        QCOMPARE(bytesShown(fetcher, row(0, 8)), 0);               // long gone
    }

    // Two maps sharing the fetcher each keep their own tiles, however often they take turns
    // asking; a map that goes leaves its tiles to the spare budget.
    void mapsKeepTheirOwnTiles() {
        ScriptedHttpsServer server;
        server.setFallback([](const RecordedRequest&) {
            return ScriptedReply{200, png(Qt::green), "image/png"};
        });
        ManualClock clock(start());
        TileFetcher::Settings settings = settingsFor(server);
        settings.spareBytes = 0;
        TileFetcher fetcher(settings, clock);
        QSignalSpy arrived(&fetcher, &TileFetcher::tileArrived);
        auto first = std::make_unique<QObject>();
        QObject second;
        for (int turn = 0; turn < 5; ++turn) {
            fetcher.want(row(0, 4), first.get());
            fetcher.want(row(10, 4), &second);
            QTRY_COMPARE(arrived.count(), 8);
        }
        QCOMPARE(fetcher.requestsStarted(), 8);
        QCOMPARE(bytesShown(fetcher, row(0, 4)), 4 * 256 * 1024);
        first.reset();
        QCOMPARE(bytesShown(fetcher, row(0, 4)), 0);
        QCOMPARE(fetcher.bytesHeld(), 4 * 256 * 1024);
    }

    void downloadsLandInTheDiskCache() {
        QTemporaryDir cache;
        ScriptedHttpsServer server;
        server.setFallback([](const RecordedRequest&) {
            ScriptedReply reply{200, png(Qt::blue), "image/png"};
            return reply;
        });
        ManualClock clock(start());
        {
            TileFetcher first(settingsFor(server, cache.path()), clock);
            QSignalSpy arrived(&first, &TileFetcher::tileArrived);
            first.want({{1, 0, 0}});
            QTRY_COMPARE(arrived.count(), 1);
        }
        QVERIFY(!QDir(cache.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    // The disk cache keeps to its size in bytes, however many tiles pass through it.
    void diskCacheIsBoundedInBytes() {
        QTemporaryDir cache;
        ScriptedHttpsServer server;
        quint32 seed = 1;
        server.setFallback([&seed](const RecordedRequest&) {
            ScriptedReply reply{200, noisyPng(seed++), "image/png"};
            reply.headers = {{"Cache-Control", "max-age=86400"}};
            return reply;
        });
        ManualClock clock(start());
        TileFetcher::Settings settings = settingsFor(server, cache.path());
        settings.cacheBytes = 2 * MiB;
        TileFetcher fetcher(settings, clock);
        QSignalSpy arrived(&fetcher, &TileFetcher::tileArrived);
        fetcher.want(row(0, 24)); // about 190 KiB each on disk
        QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 24, 20000);
        const qint64 onDisk = bytesIn(cache.path());
        QVERIFY2(onDisk <= settings.cacheBytes, QByteArray::number(onDisk));
        QVERIFY(onDisk > settings.cacheBytes / 2);
    }

    // The disk cache follows the server's Cache-Control: a fresh tile comes from disk, a stale
    // one is revalidated (and a 304 brings the stored one back), no-store keeps it off disk.
    void cacheControlIsFollowed_data() {
        QTest::addColumn<QByteArray>("cacheControl");
        QTest::addColumn<int>("requestsAgain");
        QTest::addColumn<bool>("revalidated");
        QTest::newRow("fresh") << QByteArray("max-age=3600") << 0 << false;
        QTest::newRow("stale at once") << QByteArray("max-age=0") << 1 << true;
        QTest::newRow("no-cache") << QByteArray("no-cache") << 1 << true;
        QTest::newRow("no-store") << QByteArray("no-store") << 1 << false;
    }
    void cacheControlIsFollowed() {
        QFETCH(QByteArray, cacheControl);
        QFETCH(int, requestsAgain);
        QFETCH(bool, revalidated);
        QTemporaryDir cache;
        ScriptedHttpsServer server;
        server.setFallback([cacheControl](const RecordedRequest& request) {
            ScriptedReply reply{200, png(Qt::blue), "image/png"};
            if (request.header("If-None-Match").value_or("") == "\"v1\"")
                reply = ScriptedReply{304, "", ""};
            reply.headers = {{"Cache-Control", cacheControl}, {"ETag", "\"v1\""}};
            return reply;
        });
        ManualClock clock(start());
        for (int run = 0; run < 2; ++run) {
            TileFetcher fetcher(settingsFor(server, cache.path()), clock);
            QSignalSpy arrived(&fetcher, &TileFetcher::tileArrived);
            fetcher.want({{1, 0, 0}});
            QTRY_COMPARE(arrived.count(), 1);
            QCOMPARE(fetcher.tile({1, 0, 0}).pixelColor(5, 5), QColor(Qt::blue));
        }
        QCOMPARE(server.requests().size(), 1 + requestsAgain);
        QCOMPARE(bool(server.requests().last().header("If-None-Match")), revalidated);
    }

    void templateFillsTheTileAddress() {
        TileFetcher::Settings settings;
        settings.urlTemplate = "https://tiles.example/{z}/{x}/{y}.png?style=day";
        ManualClock clock(start());
        TileFetcher fetcher(settings, clock);
        QCOMPARE(fetcher.urlOf({12, 3768, 2457}).toString(),
                 QString("https://tiles.example/12/3768/2457.png?style=day"));
    }
};

QTEST_GUILESS_MAIN(TestTileFetcher)
#include "tst_tilefetcher.moc"
