/*
 * Runs a picture loader against a scripted HTTPS server to check its rules on displayed size, byte
 * limit, scheme, redirects, deadline and cancellation. A test queues replies, starts a load and
 * has its ending turned into a plain value, because a picture, a load error and a cancellation
 * leave the loader in different ways. Deadlines pass by advancing a manual clock, while the
 * network needs the event loop, which waitFor and the QTRY macros keep running.
 */
#include "images/BoundedImageLoader.h"
#include "support/PictureBytes.h"
#include "support/ScriptedHttpsServer.h"
#include "time/ManualClock.h"

#include <QNetworkAccessManager>
#include <QtTest>

using namespace rondevo;
using namespace rondevo::test;

namespace {


// One of three endings. With no error and no cancellation, the image is what the loader returned.
struct Loaded {
    QImage image;
    std::optional<ImageLoadError::Reason> error;
    bool cancelled = false;
};

// Awaits the load inside a try block so that its two expected exceptions become fields. An
// exception of another type passes through and fails the test.
QCoro::Task<Loaded> capture(QCoro::Task<QImage> task) {
    Loaded outcome;
    try {
        // A task can be moved but not copied, hence the move.
        outcome.image = co_await std::move(task);
    } catch (const ImageLoadError& error) {
        outcome.error = error.reason();
    } catch (const CancelledError&) {
        outcome.cancelled = true;
    }
    co_return outcome;
}

// Members are built from top to bottom and destroyed in reverse. The loader is given the network
// and the clock, so both have to stand above it.
struct Loader {
    ScriptedHttpsServer server;
    QNetworkAccessManager network;
    ManualClock clock{Instant(std::chrono::seconds(1740787200))};
    BoundedImageLoader loader{&network, clock};

    // Blocks until the load ends, so it suits loads that need no step of the clock. Without bounds
    // the size is invalid, which means no scaling.
    Loaded load(const QString& path, QSize bounds = {}) {
        return QCoro::waitFor(capture(loader.load(server.baseUrl(path), bounds)));
    }
};

} // namespace

// Pictures linked by any squad member are downloaded under the loader's own limits.
class TestImageLoader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ScriptedHttpsServer::trustTestCa(); }

    void decodesAtTheDisplayedSize_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("bounds");
        QTest::addColumn<QSize>("decoded");
        // The tighter bound decides and the proportions stay. 1600x800 is scaled by 400/1600 =
        // 0.25, not by 240/800 = 0.3, giving 400x200. In the next row 240/1200 = 0.2 decides,
        // giving 120x240.
        QTest::newRow("wide, fitted to the width") << QSize(1600, 800) << QSize(400, 240) << QSize(400, 200);
        QTest::newRow("tall, fitted to the height") << QSize(600, 1200) << QSize(400, 240) << QSize(120, 240);
        QTest::newRow("small pictures are not enlarged") << QSize(100, 50) << QSize(400, 240) << QSize(100, 50);
        QTest::newRow("no bounds: as it is") << QSize(300, 200) << QSize() << QSize(300, 200);
    }

    void decodesAtTheDisplayedSize() {
        QFETCH(QSize, picture);
        QFETCH(QSize, bounds);
        QFETCH(QSize, decoded);
        Loader f;
        f.server.enqueue({200, pngBytes(picture), "image/png"});
        const Loaded outcome = f.load("/photo.png", bounds);
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.image.size(), decoded);
    }

    void refusals_data() {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("reason");
        // 5000 bytes exceed the 4096 set in the test. The body is no picture either, but the size
        // is what gets reported.
        QTest::newRow("larger than the cap")
            << QList<int>{200} << QByteArray(5000, 'x') << QByteArray("image/png")
            << int(ImageLoadError::TooLarge);
        QTest::newRow("a web page") << QList<int>{200} << QByteArray("<html></html>")
                                    << QByteArray("text/html") << int(ImageLoadError::NotAnImage);
        // The content type passes here, so the fault comes to light when the bytes are decoded.
        QTest::newRow("says image, is not one")
            << QList<int>{200} << QByteArray("GIF89a garbage") << QByteArray("image/gif")
            << int(ImageLoadError::NotAnImage);
        QTest::newRow("not found") << QList<int>{404} << QByteArray("{}")
                                   << QByteArray("application/json") << int(ImageLoadError::Failed);
    }

    void refusals() {
        QFETCH(QList<int>, statuses);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(int, reason);
        Loader f;
        f.loader.setMaxBytes(4096);
        f.server.enqueue({statuses.front(), body, contentType});
        const Loaded outcome = f.load("/photo");
        QVERIFY(outcome.error);
        QCOMPARE(int(*outcome.error), reason);
    }

    void onlyHttpsIsFetched() {
        Loader f;
        for (const char* link : {"http://example.com/a.png", "ftp://example.com/a.png",
                                    "file:///etc/passwd", "https:///nohost.png", "not a link"}) {
            const Loaded outcome =
                QCoro::waitFor(capture(f.loader.load(QUrl(QString::fromUtf8(link)), QSize(100, 100))));
            QVERIFY2(outcome.error && *outcome.error == ImageLoadError::NotHttps, link);
        }
        QCOMPARE(f.server.requests().size(), 0);
    }

    // Where plain http is allowed too, it is fetched under the same limits; other schemes
    // still are not.
    void plainHttpWhereAllowed() {
        Loader f;
        f.loader.setPlainHttpAllowed(true);
        const auto reasonFor = [&](const char* link) {
            const Loaded outcome = QCoro::waitFor(
                capture(f.loader.load(QUrl(QString::fromUtf8(link)), QSize(100, 100))));
            return outcome.error;
        };
        // Nothing listens on port 9: the download was tried and failed.
        QCOMPARE(reasonFor("http://127.0.0.1:9/a.png"), std::optional(ImageLoadError::Failed));
        QCOMPARE(reasonFor("ftp://127.0.0.1/a.png"), std::optional(ImageLoadError::NotHttps));
        QCOMPARE(reasonFor("file:///etc/passwd"), std::optional(ImageLoadError::NotHttps));
    }

    void aRedirectToHttpIsNotFollowed() {
        Loader f;
        ScriptedReply moved{302, QByteArray(), "text/plain"};
        // The target of a redirect is held to the same scheme rule. Had it been followed, the dead
        // port would have given Failed.
        moved.headers = {{"Location", "http://127.0.0.1:9/a.png"}};
        f.server.enqueue(moved);
        const Loaded outcome = f.load("/moved");
        QVERIFY(outcome.error);
        QCOMPARE(*outcome.error, ImageLoadError::NotHttps);
        QCOMPARE(f.server.requests().size(), 1);
    }

    void aRedirectToHttpsIsFollowed() {
        Loader f;
        ScriptedReply moved{302, QByteArray(), "text/plain"};
        moved.headers = {{"Location", f.server.baseUrl("/real.png").toEncoded()}};
        // Replies are served in the order they were queued: the first request gets the 302, the
        // one that follows it gets the picture.
        f.server.enqueue(moved);
        f.server.enqueue({200, pngBytes(QSize(20, 10)), "image/png"});
        const Loaded outcome = f.load("/moved");
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.image.size(), QSize(20, 10));
        QCOMPARE(f.server.log(), (QStringList{"GET /moved", "GET /real.png"}));
    }

    void aSlowServerRunsOutOfTime() {
        Loader f;
        f.server.enqueue(ScriptedReply::hanging());
        // The load is kept as a running task, because waiting for it here would block before the
        // clock could be moved.
        auto running = capture(f.loader.load(f.server.baseUrl("/slow"), QSize(10, 10)));
        QTRY_COMPARE(f.server.requests().size(), 1);
        // One second before the deadline the load still runs; on reaching it exactly, the load
        // ends.
        f.clock.advance(BoundedImageLoader::defaultDeadline - std::chrono::seconds(1));
        QVERIFY(!running.isReady());
        f.clock.advance(std::chrono::seconds(1));
        const Loaded outcome = QCoro::waitFor(std::move(running));
        QVERIFY(outcome.error);
        QCOMPARE(*outcome.error, ImageLoadError::TimedOut);
    }

    void cancellingEndsQuietly() {
        Loader f;
        f.server.enqueue(ScriptedReply::hanging());
        Cancellation cancellation;
        auto running = capture(f.loader.load(f.server.baseUrl("/slow"), QSize(10, 10), &cancellation));
        QTRY_COMPARE(f.server.requests().size(), 1);
        // A cancelled load ends with CancelledError, apart from the reasons a load can fail for.
        cancellation.cancel();
        const Loaded outcome = QCoro::waitFor(std::move(running));
        QVERIFY(outcome.cancelled);
    }
};

QTEST_MAIN(TestImageLoader)
#include "tst_imageloader.moc"
