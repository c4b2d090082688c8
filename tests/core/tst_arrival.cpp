#include "rules/Arrival.h"

#include <QtTest>

#include <cmath>

using namespace rondevo;
using namespace std::chrono_literals;

namespace {

const GeoPoint destination{10.7769, 106.7009};
const Instant start = std::chrono::sys_days{std::chrono::year{2026} / 3 / 9} + 12h;

// `metres` due north of the destination by the core's own distance.
GeoPoint north(double metres) {
    return {destination.lat + metres / geo::metresPerDegree, destination.lng};
}

// A track: at second t[i], the member stood d[i] metres north of the place.
using Track = QList<QPair<int, double>>;

Track walk(int from, int count, double startMetres, double metresPerStep, int stepSeconds = 10) {
    Track track;
    for (int i = 0; i < count; ++i)
        track.append({from + i * stepSeconds, startMetres - i * metresPerStep});
    return track;
}

ArrivalEstimator follow(const Track& track) {
    ArrivalEstimator estimator;
    for (const auto& [second, metres] : track)
        estimator.add(start + std::chrono::seconds(second), north(metres));
    return estimator;
}

} // namespace

class TestArrival : public QObject {
    Q_OBJECT

private slots:
    void speedIsSmoothedAndStillnessIsNone_data() {
        QTest::addColumn<Track>("track");
        QTest::addColumn<double>("speed"); // negative: none
        QTest::newRow("two positions are too few") << walk(0, 2, 800, 14) << -1.0;
        QTest::newRow("three within 20 s are too short a span") << walk(0, 3, 800, 14, 5) << -1.0;
        QTest::newRow("steady walk at 1.4 m/s") << walk(0, 6, 800, 14) << 1.4;
        QTest::newRow("standing still") << walk(0, 6, 500, 0) << -1.0;
        // A receiver on a table wanders by metres from fix to fix: no walking in that.
        QTest::newRow("jitter while standing")
            << Track{{0, 500}, {10, 515}, {20, 488}, {30, 512}, {40, 494}, {50, 505}} << -1.0;
        // Walking on after one fast step of 14 m/s: the window says 3.92 m/s, smoothing
        // halves the jump.
        QTest::newRow("one fast step is smoothed")
            << (walk(0, 6, 800, 14) << QPair<int, double>{60, 730 - 140}) << 2.66;
        // Stopped after a walk: the speed fades fix by fix and is none after the fourth.
        QTest::newRow("stopped for 10 s")
            << (walk(0, 6, 800, 14) << QPair<int, double>{60, 730}) << 1.26;
        QTest::newRow("stopped for 30 s")
            << (walk(0, 6, 800, 14) << Track{{60, 730}, {70, 730}, {80, 730}}) << 0.525;
        QTest::newRow("stopped for 40 s")
            << (walk(0, 6, 800, 14) << Track{{60, 730}, {70, 730}, {80, 730}, {90, 730}}) << -1.0;
        // The same share read from the next snapshot again is not a new position.
        QTest::newRow("repeated position ignored")
            << (walk(0, 6, 800, 14) << QPair<int, double>{50, 730}) << 1.4;
    }

    void speedIsSmoothedAndStillnessIsNone() {
        QFETCH(Track, track);
        QFETCH(double, speed);
        const std::optional<double> measured = follow(track).speed();
        if (speed < 0) {
            QVERIFY2(!measured, qPrintable(QString::number(measured.value_or(0))));
            return;
        }
        QVERIFY(measured);
        QVERIFY2(std::abs(*measured - speed) < 0.01, qPrintable(QString::number(*measured)));
    }

    void estimateIsDistanceOverSpeed_data() {
        QTest::addColumn<Track>("track");
        QTest::addColumn<int>("nowSecond");
        QTest::addColumn<int>("seconds"); // negative: none
        // 730 m at 1.4 m/s.
        QTest::newRow("walking") << walk(0, 6, 800, 14) << 55 << 521;
        QTest::newRow("last position two minutes old is still used")
            << walk(0, 6, 800, 14) << 170 << 521;
        QTest::newRow("stale: no position for over two minutes")
            << walk(0, 6, 800, 14) << 171 << -1;
        QTest::newRow("within the arrival radius") << walk(0, 6, 270, 14) << 55 << -1;
        QTest::newRow("standing still") << walk(0, 6, 500, 0) << 55 << -1;
    }

    void estimateIsDistanceOverSpeed() {
        QFETCH(Track, track);
        QFETCH(int, nowSecond);
        QFETCH(int, seconds);
        const auto estimate =
            follow(track).estimate(destination, start + std::chrono::seconds(nowSecond));
        if (seconds < 0)
            QVERIFY(!estimate);
        else
            QCOMPARE(estimate, std::optional(std::chrono::seconds(seconds)));
    }

    void arrivalRadiusIsInclusive_data() {
        QTest::addColumn<double>("metres");
        QTest::addColumn<bool>("within");
        QTest::newRow("200.0 m") << 200.0 << true;
        QTest::newRow("200.1 m") << 200.1 << false;
    }
    void arrivalRadiusIsInclusive() {
        QFETCH(double, metres);
        QFETCH(bool, within);
        QCOMPARE(isWithinArrival(metres), within);
    }
};

QTEST_GUILESS_MAIN(TestArrival)
#include "tst_arrival.moc"
