/*
 * Feeds one Metrics object four requests and a few counter increments, renders it once and
 * compares whole lines of the resulting text. Nothing is read back except through render(), so
 * callbacks registered for a gauge or a counter are exercised there too.
 */
#include "http/Metrics.h"

#include <QTest>

using namespace rondevo::server;
using namespace std::chrono_literals;

// The metrics text as Prometheus reads it: cumulative latency buckets, one series per route
// and status, label values escaped.
class MetricsTest : public QObject {
    Q_OBJECT

    static bool has(const std::string& text, const std::string& line) {
        // Newlines on both sides force a whole-line match, so an expected count of 2 is not
        // satisfied by 25.
        return text.find("\n" + line + "\n") != std::string::npos;
    }

private slots:
    void rendersTheSeries() {
        Metrics metrics;
        metrics.setOpenConnections([] { return std::size_t(7); });
        // The four durations set the bucket counts below: 1 ms and 3 ms fall under 0.005, 30 ms
        // first shows at 0.05 and 3 s at 5, giving 2, 2, 3, 3, 4, 4.
        metrics.countRequest("GET /api/rondevo/app-data", 200, 3ms);
        metrics.countRequest("GET /api/rondevo/app-data", 200, 30ms);
        metrics.countRequest("POST /api/auth/sign-in", 429, 3s);
        metrics.countRequest("GET /a \"quoted\" \\ route", 404, 1ms);
        metrics.count(Metrics::Counter::rateLimited);
        metrics.count(Metrics::Counter::rateLimited);
        // Kept elsewhere, read when rendered, added to what was counted here.
        std::uint64_t elsewhere = 3;
        // The lambda captures by reference, so render() sees 5, not 3; with the one counted here
        // the total is 6.
        metrics.countFrom(Metrics::Counter::databaseErrors, [&] { return elsewhere; });
        metrics.count(Metrics::Counter::databaseErrors);
        elsewhere = 5;
        const std::string text = metrics.render();

        for (const char* line : {
                 "rondevo_http_requests_total{route=\"GET /api/rondevo/app-data\",status=\"200\"} "
                 "2",
                 "rondevo_http_requests_total{route=\"POST /api/auth/sign-in\",status=\"429\"} 1",
                 "rondevo_http_requests_total{route=\"GET /a \\\"quoted\\\" \\\\ "
                 "route\",status=\"404\"} 1",
                 "rondevo_http_request_duration_seconds_bucket{le=\"0.005\"} 2",
                 "rondevo_http_request_duration_seconds_bucket{le=\"0.025\"} 2",
                 "rondevo_http_request_duration_seconds_bucket{le=\"0.05\"} 3",
                 "rondevo_http_request_duration_seconds_bucket{le=\"2.5\"} 3",
                 "rondevo_http_request_duration_seconds_bucket{le=\"5\"} 4",
                 "rondevo_http_request_duration_seconds_bucket{le=\"+Inf\"} 4",
                 "rondevo_http_request_duration_seconds_count 4",
                 "rondevo_rate_limited_total 2",
                 "rondevo_database_errors_total 6",
                 "rondevo_idempotent_replays_total 0",
                 "# TYPE rondevo_http_open_connections gauge",
             })
            QVERIFY2(has(text, line), line);
        QVERIFY(text.ends_with("\nrondevo_http_open_connections 7\n"));
    }
};

QTEST_GUILESS_MAIN(MetricsTest)
#include "tst_metrics.moc"
