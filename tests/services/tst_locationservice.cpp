/*
 * Checks that a location request ends exactly once, whatever ends it: a position, an error, the
 * watchdog, a cancel or a lost permission. Each test starts a request as a coroutine on a `Rig`,
 * then triggers events on the scripted manager, the service or the manual clock. The caller
 * resumes inside the triggering call, so results are checked on the next line with no event loop
 * wait. A `Call` records how often and with what its caller resumed, which makes a second
 * resumption visible as well as a missing one.
 */
#include "location/LocationService.h"
#include "location/ScriptedLocationManager.h"
#include "store/AppState.h"
#include "time/ManualClock.h"

#include <QtTest>

using namespace rondevo;
using namespace std::chrono_literals;

namespace {

// One caller of current(): how often it resumed, and with what.
struct Call {
    int resumed = 0;
    // Stays empty unless the request succeeds, which is how `outcome()` tells success from
    // failure.
    std::optional<Position> position;
    QString failure; // the message, or "cancelled"
};

// Runs up to the first suspension as soon as it is called, so tests start it without awaiting the
// task. Both arguments are references and must outlive the request, as the answer is written to
// `call` when the coroutine resumes.
QCoro::Task<> ask(LocationService& service, Call& call) {
    try {
        call.position = co_await service.current();
    } catch (const CancelledError&) {
        call.failure = QStringLiteral("cancelled");
    } catch (const std::exception& error) {
        call.failure = messageOf(error);
    }
    // Placed after the handlers so that success, cancellation and failure all count as one
    // resumption.
    ++call.resumed;
}

// Asks, and asks again as soon as the first answer comes, whatever it is.
QCoro::Task<> askAgainAfter(LocationService& service, Call& second) {
    // Swallows the first outcome, failure included, so that the second request starts from inside
    // the first one's resumption.
    try {
        co_await service.current();
    } catch (...) {
    }
    co_await ask(service, second);
}

const Position here{10.7769, 106.7009};
const Position there{10.78, 106.70};

// Holds a service with its scripted surroundings. The clock is declared before the service, so it
// is destroyed after it and outlasts any watchdog still sleeping on it.
struct Rig {
    ManualClock clock{Instant(std::chrono::seconds(1740787200))};
    // Points into the object the service owns, so it must not be used once `service` has been
    // reset.
    ScriptedLocationManager* manager;
    std::unique_ptr<LocationService> service;

    explicit Rig(LocationAuthorization status = LocationAuthorization::AuthorizedWhenInUse) {
        auto owned = std::make_unique<ScriptedLocationManager>();
        // The permission is set before the service exists, so the service starts out with it and
        // sees no change of status.
        owned->status = status;
        manager = owned.get();
        service = std::make_unique<LocationService>(std::move(owned), clock);
    }

    // The events that can end a request.
    void fire(const QString& event) {
        // Each branch also has to be harmless with no request running, since tests fire a second
        // event after the first has ended the request.
        if (event == "position")
            manager->deliver({here});
        else if (event == "error")
            manager->fail(std::make_exception_ptr(LocationError("No fix")));
        else if (event == "timeout")
            clock.advance(LocationService::timeout);
        else if (event == "cancel")
            service->cancel();
        else if (event == "refusal")
            manager->setStatus(LocationAuthorization::Denied);
        else
            QFAIL("unknown event");
    }
};

// The expected `outcome()` for each event name `fire()` knows. The last return covers "refusal":
// permission withdrawn during a request gives the denied message, not the one for access that was
// already off.
QString outcomeOf(const QString& event) {
    if (event == "position")
        return QStringLiteral("position");
    if (event == "error")
        return QStringLiteral("No fix");
    if (event == "timeout")
        return LocationService::timedOutMessage();
    if (event == "cancel")
        return QStringLiteral("cancelled");
    return LocationService::deniedMessage();
}

QString outcome(const Call& call) {
    return call.position ? QStringLiteral("position") : call.failure;
}

} // namespace

class TestLocationService : public QObject {
    Q_OBJECT

private slots:
    // Whatever two events come, in whichever order, the caller resumes once with the first,
    // the watchdog is gone, and the next request starts afresh.
    void eachRequestFinishesExactlyOnce_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        const QStringList events{"position", "error", "timeout", "cancel", "refusal"};
        // Five events paired with each of the other four give 20 rows, so both orders of every
        // pair are covered.
        for (const QString& first : events)
            for (const QString& second : events)
                if (first != second)
                    QTest::newRow(qPrintable(first + " then " + second)) << first << second;
    }

    void eachRequestFinishesExactlyOnce() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        Rig rig;
        Call call;
        ask(*rig.service, call);
        QCOMPARE(call.resumed, 0);
        // The single sleeper is the watchdog of the running request. It has to be gone after the
        // first event, or it could later end a request it does not belong to.
        QCOMPARE(rig.clock.sleepers(), std::size_t(1));

        rig.fire(first);
        QCOMPARE(call.resumed, 1);
        QCOMPARE(outcome(call), outcomeOf(first));
        if (call.position)
            QCOMPARE(*call.position, here);
        QCOMPARE(rig.clock.sleepers(), std::size_t(0));
        QVERIFY(!rig.service->isRunning());

        // Arrives with no request running, so nothing may change. In "position then timeout", for
        // example, the clock passes the full timeout and the call keeps its position.
        rig.fire(second);
        QCOMPARE(call.resumed, 1);
        QCOMPARE(outcome(call), outcomeOf(first));

        // Either event may have been the refusal, which leaves permission denied, and the next
        // request would then fail before asking for a position.
        rig.manager->setStatus(LocationAuthorization::AuthorizedWhenInUse);
        Call next;
        ask(*rig.service, next);
        // A different position from the first one, so an answer left over from the earlier request
        // would be noticed.
        rig.manager->deliver({there});
        QCOMPARE(next.resumed, 1);
        QCOMPARE(*next.position, there);
    }

    void secondRequestFailsAtOnceAndLeavesTheFirstAlone() {
        Rig rig;
        Call first, second;
        ask(*rig.service, first);
        ask(*rig.service, second);
        QCOMPARE(second.resumed, 1);
        QCOMPARE(second.failure, LocationService::alreadyRunningMessage());
        QCOMPARE(first.resumed, 0);
        rig.manager->deliver({here});
        QCOMPARE(first.resumed, 1);
        QCOMPARE(*first.position, here);
        // The refused second request never reached the manager.
        QCOMPARE(rig.manager->locationRequests, 1);
    }

    void permissionDecidesHowTheRequestGoes_data() {
        QTest::addColumn<LocationAuthorization>("status");
        // What the user answers while the request runs. An empty value means no change of status
        // is sent.
        QTest::addColumn<std::optional<LocationAuthorization>>("answer");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<int>("locationRequests");
        using A = LocationAuthorization;
        QTest::newRow("asked and granted")
            << A::NotDetermined << std::optional<A>(A::AuthorizedWhenInUse) << "position" << 1 << 1;
        QTest::newRow("asked and refused") << A::NotDetermined << std::optional<A>(A::Denied)
                                           << LocationService::deniedMessage() << 1 << 0;
        QTest::newRow("asked, restricted meanwhile")
            << A::NotDetermined << std::optional<A>(A::Restricted)
            << LocationService::deniedMessage() << 1 << 0;
        // The watchdog also covers the time the permission prompt is open, so an unanswered prompt
        // ends as a timeout without a position being requested.
        QTest::newRow("prompt left open") << A::NotDetermined << std::optional<A>()
                                          << LocationService::timedOutMessage() << 1 << 0;
        // Permission that was off beforehand fails without a prompt and with its own message,
        // unlike a refusal given at the prompt.
        QTest::newRow("refused before")
            << A::Denied << std::optional<A>() << LocationService::accessOffMessage() << 0 << 0;
        QTest::newRow("restricted before")
            << A::Restricted << std::optional<A>() << LocationService::accessOffMessage() << 0 << 0;
        QTest::newRow("allowed always")
            << A::AuthorizedAlways << std::optional<A>() << "position" << 0 << 1;
    }

    void permissionDecidesHowTheRequestGoes() {
        QFETCH(LocationAuthorization, status);
        QFETCH(std::optional<LocationAuthorization>, answer);
        QFETCH(QString, expected);
        QFETCH(int, prompts);
        QFETCH(int, locationRequests);
        Rig rig(status);
        rig.manager->answer = here; // answers every position request at once
        Call call;
        ask(*rig.service, call);
        if (answer)
            rig.manager->setStatus(*answer);
        // Ends the row whose prompt stays open. In the others the request is already over, and the
        // count of one shows that the timeout adds nothing.
        rig.clock.advance(LocationService::timeout);
        QCOMPARE(call.resumed, 1);
        QCOMPARE(outcome(call), expected);
        QCOMPARE(rig.manager->authorizationRequests, prompts);
        QCOMPARE(rig.manager->locationRequests, locationRequests);
    }

    void watchdogFiresAtTwentySecondsNotBefore() {
        Rig rig;
        Call call;
        ask(*rig.service, call);
        rig.clock.advance(LocationService::timeout - 1ms);
        QCOMPARE(call.resumed, 0);
        rig.clock.advance(1ms);
        QCOMPARE(call.failure, LocationService::timedOutMessage());
        rig.manager->deliver({here}); // a late position is dropped
        QCOMPARE(call.resumed, 1);
    }

    void theLatestOfADeliveryIsReturnedAndAnEmptyOneIgnored() {
        Rig rig;
        Call call;
        ask(*rig.service, call);
        // An empty delivery is no answer: the request goes on waiting. Of several positions the
        // last in the list is taken.
        rig.manager->deliver({});
        QCOMPARE(call.resumed, 0);
        rig.manager->deliver({here, there});
        QCOMPARE(*call.position, there);
    }

    void cancelWhileIdleChangesNothingLater() {
        Rig rig;
        // The cancel must not be remembered, or it would end the next request as soon as that one
        // started.
        rig.service->cancel();
        Call call;
        ask(*rig.service, call);
        rig.manager->deliver({here});
        QCOMPARE(*call.position, here);
    }

    // Its caller would otherwise wait forever.
    void destroyingTheServiceEndsItsRequestAsCancelled() {
        Rig rig;
        Call call;
        ask(*rig.service, call);
        // The caller resumes during the destruction, with its coroutine still referring to `call`,
        // which is alive here.
        rig.service.reset();
        QCOMPARE(call.resumed, 1);
        QCOMPARE(call.failure, QString("cancelled"));
        QCOMPARE(rig.clock.sleepers(), std::size_t(0));
        rig.clock.advance(LocationService::timeout); // the watchdog is gone with it
    }

    // The caller may start its next request from inside the answer to the last one.
    void aNewRequestMayStartWhileTheLastOneResumes() {
        Rig rig;
        Call second;
        askAgainAfter(*rig.service, second);
        // The advance ends the first request by timeout, and the second starts within that same
        // advance. Its own watchdog counts from the new time, so it is still running afterwards.
        // Cleanup of the first request must not wipe out the state of the second.
        rig.clock.advance(LocationService::timeout);
        QVERIFY(rig.service->isRunning());
        rig.manager->deliver({there});
        QCOMPARE(second.resumed, 1);
        QCOMPARE(*second.position, there);
    }
};

Q_DECLARE_METATYPE(rondevo::LocationAuthorization)
Q_DECLARE_METATYPE(std::optional<rondevo::LocationAuthorization>)

QTEST_GUILESS_MAIN(TestLocationService)
#include "tst_locationservice.moc"
