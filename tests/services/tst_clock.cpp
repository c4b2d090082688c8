/*
 * Checks sleeping on a clock that moves when told to and on one that follows real time and needs
 * the event loop. Both go through one coroutine that adds a name to a shared list on waking or on
 * cancellation, so comparing the list proves order and outcome together. That coroutine refers to
 * the test's locals, so in a passing run each sleep has ended before its test returns.
 */
#include "support/Await.h"
#include "time/ManualClock.h"
#include "time/SystemClock.h"

#include <QCoroTask>
#include <QtTest>

using namespace rondevo;
using namespace std::chrono_literals;

namespace {

// Sleeps, then notes its name: the order of the notes is the order of the wake-ups.
QCoro::Task<> sleeper(Clock& clock, std::chrono::nanoseconds delay, QString name,
                      QStringList& woken, Cancellation* cancellation = nullptr) {
    try {
        co_await clock.sleep(delay, cancellation);
        woken << name;
    } catch (const CancelledError&) {
        woken << name + " cancelled";
    }
}

} // namespace

class TestClock : public QObject {
    Q_OBJECT

private slots:
    void manualClockWakesSleepersInTimeOrder() {
        ManualClock clock(Instant{});
        QStringList woken;
        auto late = sleeper(clock, 10s, "late", woken);
        auto early = sleeper(clock, 3s, "early", woken);
        // A task runs as soon as it is created, so a zero delay adds its note inside this call,
        // while the two sleepers above stay suspended.
        auto now = sleeper(clock, 0s, "now", woken);
        QCOMPARE(woken, QStringList{"now"});

        // This stops 1 ms short of the 3 s sleeper. The next step lands exactly on it, so reaching
        // the due time is enough to wake.
        clock.advance(2999ms);
        QCOMPARE(woken, QStringList{"now"});
        clock.advance(1ms);
        QCOMPARE(woken, (QStringList{"now", "early"}));
        clock.advance(1h);
        QCOMPARE(woken, (QStringList{"now", "early", "late"}));
        QCOMPARE(clock.sleepers(), 0u);
    }

    void cancelledSleepEndsWithoutWaiting() {
        ManualClock clock(Instant{});
        QStringList woken;
        Cancellation cancellation;
        auto task = sleeper(clock, 10s, "timer", woken, &cancellation);
        // The sleeper is resumed before cancel() returns. Passing its 10 s afterwards must not add
        // a second note.
        cancellation.cancel();
        QCOMPARE(woken, QStringList{"timer cancelled"});
        clock.advance(1min);
        QCOMPARE(woken, QStringList{"timer cancelled"});

        // A cancellation stays cancelled: a sleep started with it ends at once.
        auto again = sleeper(clock, 1s, "after", woken, &cancellation);
        QCOMPARE(woken, (QStringList{"timer cancelled", "after cancelled"}));
    }

    void systemClockSleepsOnTheEventLoop() {
        SystemClock clock;
        const Instant before = clock.now();
        QStringList woken;
        auto task = sleeper(clock, 30ms, "slept", woken);
        QTRY_COMPARE_WITH_TIMEOUT(woken, QStringList{"slept"}, 2000);
        QVERIFY(clock.now() - before >= 30ms);

        Cancellation cancellation;
        auto cancelled = sleeper(clock, 1h, "long", woken, &cancellation);
        cancellation.cancel();
        QCOMPARE(woken, (QStringList{"slept", "long cancelled"}));
    }

    // A session lasts a month: more milliseconds than a timer's int holds.
    void systemClockWaitsLongerThanATimerCan() {
        QTest::failOnWarning(QRegularExpression("negative interval"));
        SystemClock clock;
        QStringList woken;
        Cancellation cancellation;
        // 30 days are 2,592,000,000 ms, above the int maximum of 2,147,483,647; squeezed into an
        // int the interval would turn negative.
        auto month = sleeper(clock, std::chrono::hours(24 * 30), "month", woken, &cancellation);
        QTest::qWait(50);
        QVERIFY(woken.isEmpty());
        cancellation.cancel();
        QCOMPARE(woken, QStringList{"month cancelled"});
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
