/*
 * Checks how waits end: a Completion by finishing or by cancellation, and a clock's sleep by time
 * or by CancelledError. Small coroutines write down how their wait ended, and the tests compare
 * these notes after each step. Under ManualClock time passes only in advance(), so a note can be
 * checked right after the call, whereas SystemClock needs the event loop to run. The tasks are
 * held in local variables while their waits are open.
 */
#include "api/Completion.h"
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
        // Caught here because the tests do not await these tasks, so an exception leaving the
        // coroutine would go unnoticed.
        woken << name + " cancelled";
    }
}

// The optional stays empty until the wait ends, which tells a wait still open from one that ended
// without cancellation.
QCoro::Task<> waitFor(Completion& completion, std::optional<bool>& cancelled) {
    cancelled = co_await completion.wait();
}

} // namespace

class TestClock : public QObject {
    Q_OBJECT

private slots:
    // Whatever ends a wait first decides how it ended; the awaiting coroutine resumes inside
    // that emission, whether it awaited before or after.
    void theFirstEndingWins_data() {
        QTest::addColumn<bool>("finishFirst");
        QTest::addColumn<bool>("awaitedBefore");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("finished, then cancelled") << true << true << false;
        QTest::newRow("cancelled, then finished") << false << true << true;
        QTest::newRow("finished before anyone waited") << true << false << false;
        QTest::newRow("cancelled before anyone waited") << false << false << true;
    }
    void theFirstEndingWins() {
        QFETCH(bool, finishFirst);
        QFETCH(bool, awaitedBefore);
        QFETCH(bool, cancelled);
        Completion completion;
        Cancellation done, stop;
        // Both Cancellation objects serve merely as signal sources: cancelling "done" finishes the
        // completion, while cancelling "stop" cancels it.
        completion.finishOn(&done, &Cancellation::cancelled);
        completion.cancelOn(&stop, &Cancellation::cancelled);
        std::optional<bool> result;
        std::optional<QCoro::Task<>> waiting;
        if (awaitedBefore)
            waiting.emplace(waitFor(completion, result));
        (finishFirst ? done : stop).cancel();
        if (awaitedBefore)
            QCOMPARE(result, std::optional(cancelled));
        (finishFirst ? stop : done).cancel();
        if (!awaitedBefore)
            waiting.emplace(waitFor(completion, result));
        // The second ending must leave the result alone. In the first row "done" sets it to false,
        // and "stop" afterwards does not turn it into true.
        QCOMPARE(result, std::optional(cancelled));
    }

    void manualClockWakesSleepersInTimeOrder() {
        ManualClock clock(Instant{});
        QStringList woken;
        auto late = sleeper(clock, 10s, "late", woken);
        auto early = sleeper(clock, 3s, "early", woken);
        auto now = sleeper(clock, 0s, "now", woken);
        // A delay of zero ends without any advance, even though two longer sleeps were started
        // earlier.
        QCOMPARE(woken, QStringList{"now"});

        // The clock stops 1 ms short of the 3 s sleeper. The next millisecond reaches its end
        // exactly, and that is enough to wake it.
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
        cancellation.cancel();
        QCOMPARE(woken, QStringList{"timer cancelled"});
        clock.advance(1min);
        QCOMPARE(woken, QStringList{"timer cancelled"});

        // A cancellation stays in force, so a sleep begun with it later ends at once instead of
        // waiting its second.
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
        // Thirty days are 2592000000 ms, above the int limit of 2147483647. Squeezed into an int
        // the value would turn negative, and the warning about that fails the test.
        QTest::failOnWarning(QRegularExpression("negative interval"));
        SystemClock clock;
        QStringList woken;
        Cancellation cancellation;
        auto month = sleeper(clock, std::chrono::hours(24 * 30), "month", woken, &cancellation);
        // An interval that wrapped round could also end at once, so the sleeper gets a moment in
        // which to wake wrongly.
        QTest::qWait(50);
        QVERIFY(woken.isEmpty());
        cancellation.cancel();
        QCOMPARE(woken, QStringList{"month cancelled"});
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
