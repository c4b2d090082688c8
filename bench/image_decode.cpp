// The longest time the main thread is blocked while a picture is loaded through the real
// picture loader: a 30000×30000 PNG of 2.6 MB (under the download cap, so only its pixels can
// refuse it), and a 9000×9000 one that is within the bounds and comes back at the size shown.
// The window answers the user only if the loader's share of the main thread does not grow
// with the picture's pixels: headers and pixels belong on a worker thread. Target for the
// 30000×30000 picture: at most 16 ms, one frame at 60 Hz.
//
// Two figures, as for the refresh: the longest stretch of the main thread's own work (its
// CPU clock between two ticks) and the longest gap on the wall clock, which also counts time
// the system gave other threads. The scripted HTTPS server runs on a thread of its own, so
// that encrypting the picture is not counted as the app's work.

#include "images/BoundedImageLoader.h"
#include "store/BenchStore.h"
#include "support/PictureBytes.h"
#include "support/ScriptedHttpsServer.h"
#include "time/SystemClock.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace rondevo;
using namespace rondevo::bench;
using namespace rondevo::test;

namespace {

// The scripted server on a thread of its own, answering every request with one picture.
class PictureServer {
public:
    PictureServer() {
        thread_.start();
        context_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &context_, [this] { server_ = new ScriptedHttpsServer; }, Qt::BlockingQueuedConnection);
    }
    ~PictureServer() {
        QMetaObject::invokeMethod(
            &context_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    void serve(const QByteArray& png) {
        QMetaObject::invokeMethod(
            &context_,
            [this, png] {
                server_->setFallback([png](const RecordedRequest&) {
                    return ScriptedReply{200, png, "image/png"};
                });
            },
            Qt::BlockingQueuedConnection);
    }
    QUrl url() const { return server_->baseUrl("/picture.png"); }

private:
    QThread thread_;
    QObject context_;
    ScriptedHttpsServer* server_ = nullptr;
};

struct Run {
    std::chrono::microseconds busy;
    std::chrono::microseconds wall;
    QString outcome;
};

// What became of one load, taken inside a coroutine: QCoro's waitFor does not return when the
// task it waits for ends with an exception.
QCoro::Task<QString> outcomeOf(QCoro::Task<QImage> loading) {
    try {
        const QImage image = co_await std::move(loading);
        co_return QStringLiteral("shown at %1×%2").arg(image.width()).arg(image.height());
    } catch (const ImageLoadError& error) {
        co_return QStringLiteral("refused: %1").arg(QString::fromUtf8(error.what()));
    }
}

Run loadOnce(QNetworkAccessManager& network, const QUrl& url) {
    BoundedImageLoader loader(&network, SystemClock::shared());
    Run run;
    StallMeter meter;
    run.outcome = QCoro::waitFor(outcomeOf(loader.load(url, QSize(400, 240))));
    run.busy = meter.longestBusy();
    run.wall = meter.longest();
    return run;
}

std::chrono::microseconds median(std::vector<std::chrono::microseconds> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Stalls {
    std::chrono::microseconds busy;
    std::chrono::microseconds wall;
    QString outcome;
};

// The medians over a few loads (the first warms up) of the longest stalls of one load.
Stalls longestStalls(PictureServer& server, QNetworkAccessManager& network, const QByteArray& png) {
    server.serve(png);
    std::vector<std::chrono::microseconds> busy;
    std::vector<std::chrono::microseconds> wall;
    QString outcome;
    for (int run = 0; run < 6; ++run) {
        const Run result = loadOnce(network, server.url());
        outcome = result.outcome;
        if (run > 0) {
            busy.push_back(result.busy);
            wall.push_back(result.wall);
        }
    }
    return {median(std::move(busy)), median(std::move(wall)), outcome};
}

double milliseconds(std::chrono::microseconds value) {
    return static_cast<double>(value.count()) / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ScriptedHttpsServer::trustTestCa();
    PictureServer server;
    QNetworkAccessManager network;

    const QByteArray bomb = blackPng(QSize(30000, 30000));
    const QByteArray big = blackPng(QSize(9000, 9000));
    const Stalls large = longestStalls(server, network, bomb);
    const Stalls allowed = longestStalls(server, network, big);
    std::printf("30000×30000 PNG of %lld bytes, %s: longest main-thread work in one go %.2f ms, "
                "longest wall-clock gap %.2f ms\n",
                static_cast<long long>(bomb.size()), qPrintable(large.outcome),
                milliseconds(large.busy), milliseconds(large.wall));
    std::printf("9000×9000 PNG of %lld bytes, %s: longest main-thread work in one go %.2f ms, "
                "longest wall-clock gap %.2f ms\n",
                static_cast<long long>(big.size()), qPrintable(allowed.outcome),
                milliseconds(allowed.busy), milliseconds(allowed.wall));
    std::printf("RATIO image_decode_ui_wall_gap_ms %.2f\n", milliseconds(large.wall));
    std::printf("RATIO image_decode_ui_stall_ms_9000 %.2f\n", milliseconds(allowed.busy));
    std::printf("RATIO image_decode_ui_stall_ms %.2f\n", milliseconds(large.busy));
    return 0;
}
