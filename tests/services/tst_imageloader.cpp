/*
 * Runs BoundedImageLoader against a scripted HTTPS server and a hand-driven clock, checking the
 * size of the pictures it returns and the error for those it turns away. A test scripts the
 * replies first, then starts a load through capture, which turns the outcome into a plain Loaded
 * value. The decode observer is set on the loader's class, not on one loader, so it goes in before
 * a load and is taken off when its test ends. Tests of deadlines and cancelling keep the task
 * running and act once the server has seen the request or the decoding has begun.
 */
#include "images/BoundedImageLoader.h"
#include "support/HeldDecoding.h"
#include "support/PictureBytes.h"
#include "support/ScriptedHttpsServer.h"
#include "time/ManualClock.h"

#include <QMutex>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace rondevo;
using namespace rondevo::test;

namespace {

using DecodeStep = BoundedImageLoader::DecodeStep;

// The loader's decoding steps as its test observer tells them, and the threads they ran on.
class ObservedDecoding {
public:
    // The observer holds its own shared pointer to the record, so a step told late still has
    // somewhere to be written after this object has gone.
    ObservedDecoding() {
        BoundedImageLoader::setDecodeObserver([seen = seen_](DecodeStep step) {
            // Steps can be told on a decoding thread while the test reads them on the main one, so
            // both sides take the mutex.
            const QMutexLocker lock(&seen->mutex);
            seen->steps << step;
            // Once true this stays true: one step on the main thread is enough, whatever thread
            // the later ones run on.
            seen->onMainThread = seen->onMainThread || QThread::currentThread() == qApp->thread();
        });
    }
    // Setting an empty observer keeps decoding in later tests out of this record.
    ~ObservedDecoding() { BoundedImageLoader::setDecodeObserver({}); }

    QList<DecodeStep> steps() const {
        const QMutexLocker lock(&seen_->mutex);
        return seen_->steps;
    }
    bool anyOnTheMainThread() const {
        const QMutexLocker lock(&seen_->mutex);
        return seen_->onMainThread;
    }

private:
    struct Seen {
        QMutex mutex;
        QList<DecodeStep> steps;
        bool onMainThread = false;
    };
    std::shared_ptr<Seen> seen_ = std::make_shared<Seen>();
};

// What became of one load: an image, a reason for refusal, or the cancelled mark. The image means
// something only when neither of the other two is set.
struct Loaded {
    QImage image;
    std::optional<ImageLoadError::Reason> error;
    bool cancelled = false;
};

// The task is taken by value so that it lives in this coroutine's frame until it is done. The two
// expected exceptions become fields of the outcome, while any other one passes on to whoever
// awaits it.
QCoro::Task<Loaded> capture(QCoro::Task<QImage> task) {
    Loaded outcome;
    try {
        outcome.image = co_await std::move(task);
    } catch (const ImageLoadError& error) {
        outcome.error = error.reason();
    } catch (const CancelledError&) {
        outcome.cancelled = true;
    }
    co_return outcome;
}

// The order of the members matters: the loader is given the network and the clock, so it is
// declared after them and destroyed before them.
struct Loader {
    ScriptedHttpsServer server;
    QNetworkAccessManager network;
    ManualClock clock{Instant(std::chrono::seconds(1740787200))};
    BoundedImageLoader loader{&network, clock};

    // Runs an event loop until the download has ended. The default bounds are an invalid QSize, -1
    // by -1, which asks for the picture at its own size.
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
        // The smaller scale factor decides, so that neither side passes the bounds: 400/1600 is
        // 0.25 and 240/800 is 0.3, and 0.25 gives 400×200.
        QTest::newRow("wide, fitted to the width")
            << QSize(1600, 800) << QSize(400, 240) << QSize(400, 200);
        QTest::newRow("tall, fitted to the height")
            << QSize(600, 1200) << QSize(400, 240) << QSize(120, 240);
        // Fitting this one to the width would mean a factor of 4 and a 400×200 image; factors
        // above 1 are not applied.
        QTest::newRow("small pictures are not enlarged")
            << QSize(100, 50) << QSize(400, 240) << QSize(100, 50);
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

    // The header is read before any pixel, and a picture beyond the bounds is refused there:
    // a file of a few hundred kilobytes can claim gigabytes of pixels. Nothing of it happens
    // on the thread that draws the window.
    void picturesBeyondTheBoundsAreRefusedFromTheirHeader_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QSize>("bounds");
        const QSize shown(400, 240);
        QTest::newRow("30000×30000 in 2.6 MB")
            << blackPng(QSize(30000, 30000)) << QByteArray("image/png") << shown;
        // The other side is just 16, which keeps the pixel count low, so the limit on a side has
        // to be what refuses it.
        QTest::newRow("a side past the bound")
            << blackPng(QSize(BoundedImageLoader::maxSide + 1, 16)) << QByteArray("image/png")
            << shown;
        // 108 million pixels, against the 81 million of the 9000×9000 picture that
        // bigPicturesComeBackAtTheShownSize gets through.
        QTest::newRow("more pixels than the bound")
            << blackPng(QSize(12000, 9000)) << QByteArray("image/png") << shown;
        // 81 million pixels pass when they can be scaled while read. A picture decoded whole needs
        // room for every pixel at once and meets a lower limit, under which the 4000×3000 grey one
        // below still fits.
        QTest::newRow("greyscale 9000×9000, decoded whole")
            << blackPng(QSize(9000, 9000), PngColour::Grey) << QByteArray("image/png") << shown;
        // Interlacing spreads the pixels over several passes across the whole picture, so it
        // cannot be finished row by row.
        QTest::newRow("interlaced 9000×9000, decoded whole")
            << blackPng(QSize(9000, 9000), PngColour::Rgb, 8, true) << QByteArray("image/png")
            << shown;
        // Without bounds nothing is scaled down, so the 30 million pixels would stay in memory in
        // full.
        QTest::newRow("30 megapixels asked for at their own size")
            << blackPng(QSize(6000, 5000)) << QByteArray("image/png") << QSize();
        // A progressive JPEG refines the whole picture scan by scan, so its full size counts
        // although a small image is asked for.
        QTest::newRow("progressive JPEG of 30 megapixels, decoded whole")
            << jpegClaiming(QSize(6000, 5000), true) << QByteArray("image/jpeg") << shown;
        QTest::newRow("sequential JPEG past the bound")
            << jpegClaiming(QSize(12000, 9000), false) << QByteArray("image/jpeg") << shown;
    }

    void picturesBeyondTheBoundsAreRefusedFromTheirHeader() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QSize, bounds);
        // The body must fit under the byte cap, or the load would end as TooLarge before the pixel
        // limits are reached.
        QVERIFY(body.size() < BoundedImageLoader::defaultMaxBytes);
        const ObservedDecoding decoding;
        Loader f;
        f.server.enqueue({200, body, contentType});
        const Loaded outcome = f.load("/bomb", bounds);
        QVERIFY(outcome.error);
        QCOMPARE(*outcome.error, ImageLoadError::TooManyPixels);
        // No Pixels step between the two means that the header alone led to the refusal.
        QCOMPARE(decoding.steps(), (QList<DecodeStep>{DecodeStep::Header, DecodeStep::Finished}));
        QVERIFY(!decoding.anyOnTheMainThread());
    }

    // Big pictures within the bounds come back at the size asked for, decoded away from the
    // thread that draws the window.
    void bigPicturesComeBackAtTheShownSize_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("9000×9000, scaled while read")
            << blackPng(QSize(9000, 9000)) << QByteArray("image/png") << QSize(240, 240);
        // The height is the tighter bound: 240/5000 is 0.048, and 6000 × 0.048 is 288.
        QTest::newRow("sequential JPEG of 30 megapixels, scaled while read")
            << greyJpeg(QSize(6000, 5000)) << QByteArray("image/jpeg") << QSize(288, 240);
        // 12 million pixels are few enough to decode whole and scale afterwards: 240/3000 is 0.08,
        // and 4000 × 0.08 is 320.
        QTest::newRow("greyscale 4000×3000, decoded whole")
            << blackPng(QSize(4000, 3000), PngColour::Grey) << QByteArray("image/png")
            << QSize(320, 240);
    }

    void bigPicturesComeBackAtTheShownSize() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QSize, decoded);
        const ObservedDecoding decoding;
        Loader f;
        f.server.enqueue({200, body, contentType});
        const Loaded outcome = f.load("/big.png", QSize(400, 240));
        QVERIFY2(!outcome.error, outcome.error ? ImageLoadError(*outcome.error).what() : "");
        QCOMPARE(outcome.image.size(), decoded);
        QCOMPARE(decoding.steps(),
                 (QList<DecodeStep>{DecodeStep::Header, DecodeStep::Pixels, DecodeStep::Finished}));
        QVERIFY(!decoding.anyOnTheMainThread());
    }

    void refusals_data() {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("reason");
        // 5000 bytes against the cap of 4096 that refusals sets. The body is no picture either,
        // yet the size is the reason reported.
        QTest::newRow("larger than the cap")
            << QList<int>{200} << QByteArray(5000, 'x') << QByteArray("image/png")
            << int(ImageLoadError::TooLarge);
        QTest::newRow("a web page") << QList<int>{200} << QByteArray("<html></html>")
                                    << QByteArray("text/html") << int(ImageLoadError::NotAnImage);
        QTest::newRow("says image, is not one")
            << QList<int>{200} << QByteArray("GIF89a garbage") << QByteArray("image/gif")
            << int(ImageLoadError::NotAnImage);
        QTest::newRow("a drawing, whose cost is its content's")
            << QList<int>{200}
            << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>")
            << QByteArray("image/svg+xml") << int(ImageLoadError::NotAnImage);
        // JSON is not an image either, but the status takes precedence: the reason is Failed, not
        // NotAnImage.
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
            const Loaded outcome = QCoro::waitFor(
                capture(f.loader.load(QUrl(QString::fromUtf8(link)), QSize(100, 100))));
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
        moved.headers = {{"Location", "http://127.0.0.1:9/a.png"}};
        f.server.enqueue(moved);
        const Loaded outcome = f.load("/moved");
        QVERIFY(outcome.error);
        // Trying the new address would end as Failed, as it does in plainHttpWhereAllowed.
        // NotHttps shows that the redirect's target was judged before any download from it.
        QCOMPARE(*outcome.error, ImageLoadError::NotHttps);
        QCOMPARE(f.server.requests().size(), 1);
    }

    void aRedirectToHttpsIsFollowed() {
        Loader f;
        ScriptedReply moved{302, QByteArray(), "text/plain"};
        moved.headers = {{"Location", f.server.baseUrl("/real.png").toEncoded()}};
        f.server.enqueue(moved);
        f.server.enqueue({200, pngBytes(QSize(20, 10)), "image/png"});
        const Loaded outcome = f.load("/moved");
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.image.size(), QSize(20, 10));
        QCOMPARE(f.server.log(), (QStringList{"GET /moved", "GET /real.png"}));
    }

    // A picture may move a few times (a link shortener, then a CDN), up to the stated limit.
    void redirectsUpToTheLimit_data() {
        // The number of redirects before the picture. With 3, the paths /hop0 to /hop2 redirect
        // and /hop3 is the picture, which makes four requests.
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("shown");
        QTest::newRow("one") << 1 << true;
        QTest::newRow("three") << 3 << true;
        QTest::newRow("the limit") << BoundedImageLoader::maxRedirects << true;
        QTest::newRow("one past the limit") << BoundedImageLoader::maxRedirects + 1 << false;
    }

    void redirectsUpToTheLimit() {
        QFETCH(int, hops);
        QFETCH(bool, shown);
        Loader f;
        // Answered by path: a client that asks twice for one hop still gets that hop's answer.
        const QUrl base = f.server.baseUrl();
        f.server.setFallback([hops, base](const RecordedRequest& request) {
            const int hop = request.target.mid(qstrlen("/hop")).toInt();
            if (hop >= hops)
                return ScriptedReply{200, pngBytes(QSize(20, 10)), "image/png"};
            ScriptedReply moved{302, QByteArray(), "text/plain"};
            moved.headers = {
                {"Location", base.resolved(QUrl(QString("/hop%1").arg(hop + 1))).toEncoded()}};
            return moved;
        });
        const Loaded outcome = f.load("/hop0");
        if (shown) {
            QVERIFY2(!outcome.error, outcome.error ? ImageLoadError(*outcome.error).what() : "");
            QCOMPARE(outcome.image.size(), QSize(20, 10));
            QCOMPARE(f.server.requests().size(), hops + 1);
        } else {
            // Here the redirect answering the last allowed request is the one too many, so the
            // picture behind it is never asked for.
            QVERIFY(outcome.error);
            QCOMPARE(*outcome.error, ImageLoadError::TooManyRedirects);
            // The redirect past the limit is not followed.
            QCOMPARE(f.server.requests().size(), hops);
        }
    }

    // One deadline for the whole download: the redirects before a slow hop count too.
    void aSlowServerRunsOutOfTime_data() {
        QTest::addColumn<int>("hops");
        QTest::newRow("straight away") << 0;
        QTest::newRow("after two redirects") << 2;
    }

    void aSlowServerRunsOutOfTime() {
        QFETCH(int, hops);
        Loader f;
        for (int hop = 1; hop <= hops; ++hop) {
            ScriptedReply moved{302, QByteArray(), "text/plain"};
            // The address has no host, so the loader has to resolve it against the one that sent
            // the redirect.
            moved.headers = {{"Location", QString("/hop%1").arg(hop).toLatin1()}};
            f.server.enqueue(moved);
        }
        f.server.enqueue(ScriptedReply::hanging());
        auto running = capture(f.loader.load(f.server.baseUrl("/slow"), QSize(10, 10)));
        // The clock must not move before the hanging hop is reached, or the time could run out on
        // a redirect instead.
        QTRY_COMPARE(f.server.requests().size(), hops + 1);
        // One second short of the deadline the load must still be running; the next second ends
        // it.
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
        auto running =
            capture(f.loader.load(f.server.baseUrl("/slow"), QSize(10, 10), &cancellation));
        QTRY_COMPARE(f.server.requests().size(), 1);
        cancellation.cancel();
        const Loaded outcome = QCoro::waitFor(std::move(running));
        QVERIFY(outcome.cancelled);
    }

    // A window closing at exit takes the network access with it while a picture is still on its
    // way: the fetch ends as failed instead of waiting for good for a reply that is gone.
    void aFetchEndsWhenTheNetworkAccessGoes() {
        // Built by hand instead of with Loader, because here the network access has to be
        // destroyed while the loader is still alive.
        ScriptedHttpsServer server;
        auto network = std::make_unique<QNetworkAccessManager>();
        ManualClock clock{Instant(std::chrono::seconds(1740787200))};
        BoundedImageLoader loader{network.get(), clock};
        server.enqueue(ScriptedReply::hanging());
        auto running = capture(loader.load(server.baseUrl("/slow"), QSize(10, 10)));
        QTRY_COMPARE(server.requests().size(), 1);
        network.reset();
        // No event loop runs between the reset and this check, so the fetch has to end while the
        // network access is being destroyed.
        QVERIFY(running.isReady());
        const Loaded outcome = QCoro::waitFor(std::move(running));
        QVERIFY(outcome.error);
        QCOMPARE(*outcome.error, ImageLoadError::Failed);
    }

    // Cancelled while its picture is decoded: the caller resumes at once, and the decoding's
    // result, when it comes, goes nowhere.
    void cancellingDuringTheDecodingEndsQuietly() {
        HeldDecoding decoding;
        Loader f;
        f.server.enqueue({200, pngBytes(QSize(64, 64)), "image/png"});
        // Held by pointer so that it can be destroyed below while the decoding is still held back;
        // the late result must not need it.
        auto cancellation = std::make_unique<Cancellation>();
        auto running = capture(
            f.loader.load(f.server.baseUrl("/photo.png"), QSize(10, 10), cancellation.get()));
        QTRY_COMPARE(decoding.entered(), 1);
        cancellation->cancel();
        // Ready although the decoding has not been released: cancelling does not wait for it.
        QVERIFY(running.isReady());
        QVERIFY(QCoro::waitFor(std::move(running)).cancelled);
        cancellation.reset();
        decoding.release();
        QTRY_COMPARE(decoding.finished(), 1);
        // Lets anything the finished decoding has queued for this thread run while the loader
        // still exists.
        QCoreApplication::processEvents();
    }
};

// Creates the application object before the tests run; ObservedDecoding asks it for the main
// thread, and the downloads need its event handling.
QTEST_MAIN(TestImageLoader)
#include "tst_imageloader.moc"
