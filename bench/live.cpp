// By hand, against the real rondevo-server (it needs the server's push channel, GET
// /api/events): what the push channel changes for a friend who has the conversation open.
//
//   build/release/bench/bench_live                       # 100 writes, 3 minutes each way
//   LIVE_WRITES=200 LIVE_MINUTES=5 build/release/bench/bench_live
//   LIVE_SERVER=/path/to/rondevo-server build/release/bench/bench_live
//
// It starts the server on loopback with a scratch database, signs up two people, A and B, in
// one squad, and measures B's store twice: with the push channel (the app as it ships), and
// without it (the conversation's 5 s reload loop, as before the channel). B runs the same reload
// loop either way, so the difference is the channel alone.
//
// Latency: A posts a message; the time from A's write being acknowledged to the message being
// in B's store, over LIVE_WRITES writes, each a random 0–5 s after the last arrived (so the
// writes do not keep step with the 5 s poll). Printed: p50 and p95 of both, then `RATIO
// live_latency_vs_poll` (p95 with push ÷ p95 with polling; target at most 0.1, and p95 at most 300
// ms).
//
// Requests: B's requests per minute over LIVE_MINUTES minutes with the conversation open and
// one message from A a minute. Printed: both, then `RATIO live_requests_per_user_minute`
// (push ÷ polling; target at most 0.1).

#include "api/Cancellation.h"
#include "config/ApiConfiguration.h"
#include "support/PlatformDoubles.h"
#include "time/SystemClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace rondevo;

namespace {

// Counts what a person's app sends, the push channel's one long request included.
class CountingNetwork : public QNetworkAccessManager {
public:
    int requests = 0;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* data) override {
        ++requests;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

struct Server {
    QTemporaryDir directory;
    QProcess process;
    QString baseUrl;
    QString caFile;

    explicit Server(const QString& binary) {
        process.start(binary,
                      {"--data-dir", directory.path(), "--listen", "127.0.0.1:0", "--seed-demo",
                       "--demo-places", "300", "--threads", "2", "--dev-outbox"});
        static const QRegularExpression caLine("CA certificate: (\\S+)");
        static const QRegularExpression listenLine("Listening on (https://\\S+)");
        while (baseUrl.isEmpty() && process.waitForReadyRead(20000)) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (const auto match = caLine.match(line); match.hasMatch())
                    caFile = match.captured(1);
                if (const auto match = listenLine.match(line); match.hasMatch())
                    baseUrl = match.captured(1);
            }
        }
        if (baseUrl.isEmpty())
            throw std::runtime_error("rondevo-server did not start");
    }
    ~Server() {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
    }
};

template <class T>
std::optional<T> wait(QCoro::Task<T> task, int ms = 30000) {
    std::optional<T> result;
    bool done = false;
    [](QCoro::Task<T> running, std::optional<T>& out, bool& finished) -> QCoro::Task<> {
        try {
            out = co_await std::move(running);
        } catch (const std::exception&) {
        }
        finished = true;
    }(std::move(task), result, done);
    QTest::qWaitFor([&] { return done; }, ms);
    return result;
}

bool wait(QCoro::Task<> task, int ms = 30000) {
    bool done = false;
    bool ok = false;
    [](QCoro::Task<> running, bool& succeeded, bool& finished) -> QCoro::Task<> {
        try {
            co_await std::move(running);
            succeeded = true;
        } catch (const std::exception&) {
        }
        finished = true;
    }(std::move(task), ok, done);
    QTest::qWaitFor([&] { return done; }, ms);
    return ok;
}

struct Person {
    test::PlatformDoubles doubles;
    CountingNetwork network;
    SystemClock clock;
    std::unique_ptr<AppState> store;

    Person(const Server& server, const QString& name) {
        store = std::make_unique<AppState>(
            ApiConfiguration::fromText(server.baseUrl),
            AppState::Platform{&network, doubles.credentials, clock, doubles.notifications,
                               doubles.preferences, doubles.location});
        const QString email =
            name + "-" + QString::number(QDateTime::currentMSecsSinceEpoch()) + "@rondevo.test";
        const QJsonObject signup{
            {"fullName", name}, {"email", email}, {"password", "correct horse"}};
        if (!wait(store->authAction("/api/auth/signup", signup)))
            throw std::runtime_error("sign-up refused");
        QNetworkReply* reply =
            network.get(QNetworkRequest(QUrl(server.baseUrl + "/api/dev/outbox?email=" + email)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(10000);
        const QJsonArray mails =
            QJsonDocument::fromJson(reply->readAll()).object().value("messages").toArray();
        reply->deleteLater();
        const QString code = mails.isEmpty() ? QString() : mails.last()["code"].toString();
        if (!wait(store->verify(email, code)))
            throw std::runtime_error("sign-in refused");
    }
};

// The conversation screen's reload loop, as it runs in the app: every 5 s, reloading when the
// store says a reload is due (always without the channel, once a minute with it).
class ReloadLoop {
public:
    explicit ReloadLoop(AppState& store)
        : store_(store) {
        timer_.setInterval(5000);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        tick();
        timer_.start();
    }

private:
    void tick() {
        if (store_.refreshing() || !store_.pollDue(last_))
            return;
        last_ = store_.clock().now();
        store_.refresh(false);
    }
    AppState& store_;
    QTimer timer_;
    std::optional<Instant> last_;
};

bool holds(const AppState& store, const std::string& text) {
    const auto& messages = store.squads().messages;
    return std::any_of(messages.begin(), messages.end(),
                       [&](const SquadMessage& message) { return message.content == text; });
}

bool post(Person& author, const QString& squad, const QString& text) {
    const QJsonObject body{{"content", text}};
    return wait(author.store->authorized<OKResponse>(APIClient::path(api::Route::postText, {squad}),
                                                     "POST", APIClient::json(body)))
        .has_value();
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

struct Latencies {
    double p50 = 0;
    double p95 = 0;
};

Latencies latencies(Person& a, Person& b, const QString& squad, int writes, const char* tag) {
    ReloadLoop loop(*b.store);
    std::vector<double> ms;
    for (int i = 0; i < writes; ++i) {
        QTest::qWait(int(QRandomGenerator::global()->bounded(5000)));
        const QString text = QStringLiteral("%1 %2").arg(QLatin1String(tag)).arg(i);
        if (!post(a, squad, text))
            throw std::runtime_error("a write failed");
        QElapsedTimer since;
        since.start();
        if (!QTest::qWaitFor([&] { return holds(*b.store, text.toStdString()); }, 30000))
            throw std::runtime_error("a message never reached the other side");
        ms.push_back(double(since.nsecsElapsed()) / 1e6);
    }
    return {percentile(ms, 0.5), percentile(ms, 0.95)};
}

double requestsPerMinute(Person& a, Person& b, const QString& squad, int minutes, const char* tag) {
    ReloadLoop loop(*b.store);
    QTest::qWait(2000);
    const int before = b.network.requests;
    for (int minute = 0; minute < minutes; ++minute) {
        post(a, squad, QStringLiteral("%1 minute %2").arg(QLatin1String(tag)).arg(minute));
        QTest::qWait(60000);
    }
    return double(b.network.requests - before) / double(minutes);
}

int envOr(const char* name, int fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : value.toInt();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int writes = envOr("LIVE_WRITES", 100);
    const int minutes = envOr("LIVE_MINUTES", 3);
    const QByteArray binary = qgetenv("LIVE_SERVER");
    try {
        Server server(binary.isEmpty() ? QStringLiteral(RONDEVO_SERVER_BINARY)
                                       : QString::fromLocal8Bit(binary));
        if (trustCertificateAuthorities(server.caFile))
            throw std::runtime_error("the server's CA is unreadable");
        Person a(server, "Writer");
        Person b(server, "Reader");
        const QStringList members{b.store->userID()};
        if (!wait(a.store->createSquad("Bench", "🎉", "", members)) ||
            a.store->squads().squads.empty())
            throw std::runtime_error("no squad");
        const QString squad = QString::fromStdString(a.store->squads().squads.at(0).id);

        // Without the channel first: the store as it polls.
        const Latencies poll = latencies(a, b, squad, writes, "poll");
        const double pollRequests = requestsPerMinute(a, b, squad, minutes, "poll");
        std::printf("latency with polling: p50 %.1f ms, p95 %.1f ms\n", poll.p50, poll.p95);
        std::printf("requests per user-minute with polling: %.1f\n", pollRequests);
        std::fflush(stdout);

        b.store->setLiveUpdates(true);
        if (!QTest::qWaitFor([&] { return b.store->live(); }, 10000))
            throw std::runtime_error("the push channel did not open (does the server have it?)");
        const Latencies push = latencies(a, b, squad, writes, "push");
        const double pushRequests = requestsPerMinute(a, b, squad, minutes, "push");

        std::printf("latency with push: p50 %.1f ms, p95 %.1f ms\n", push.p50, push.p95);
        std::printf("requests per user-minute with push: %.1f\n", pushRequests);
        std::printf("RATIO live_latency_vs_poll %.4f\n", push.p95 / poll.p95);
        std::printf("RATIO live_requests_per_user_minute %.4f\n", pushRequests / pollRequests);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_live: %s\n", failure.what());
        return 1;
    }
    return 0;
}
