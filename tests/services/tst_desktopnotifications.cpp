// The desktop notification centre against a notification service on a private session bus
// (run through dbus-run-session).

#include "reminders/DesktopNotificationCenter.h"
#include "support/Await.h"
#include "time/ManualClock.h"

#include <QDBusConnection>
#include <QtTest>

using namespace rondevo;
using namespace std::chrono_literals;
using rondevo::test::await;

// Stands in for the desktop's notification daemon and remembers what it was asked to show.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One "summary | body" entry for each Notify call, in the order the calls came.
    QStringList shown;
    QList<uint> closed;

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout) {
        Q_UNUSED(app)
        Q_UNUSED(replaces)
        Q_UNUSED(icon)
        Q_UNUSED(actions)
        Q_UNUSED(hints)
        Q_UNUSED(timeout)
        shown << summary + " | " + body;
        // The size is taken after the append, so ids count from 1; the notification specification
        // does not allow 0 as an id.
        return uint(shown.size());
    }
    void CloseNotification(uint id) { closed << id; }
};

class TestDesktopNotifications : public QObject {
    Q_OBJECT

    static NotificationRequest due(const QString& id, Instant at) {
        NotificationRequest request;
        request.identifier = id;
        request.title = "🍜 " + id;
        request.body = "Your meeting starts in 30 minutes.";
        request.trigger.instant = at;
        return request;
    }

private slots:
    // Relies on nobody owning org.freedesktop.Notifications on the private bus, which is why no
    // fake service is registered here.
    void withoutTheServiceNothingCanBeShown() {
        ManualClock clock(Instant{});
        DesktopNotifier notifier;
        DesktopNotificationCenter center(clock, notifier);
        QCOMPARE(await(center.authorizationStatus()).value,
                 std::optional(NotificationAuthorization::Denied));
        // The answer is a definite false, not a missing value or a request left hanging.
        QCOMPARE(await(center.requestAuthorization()).value, std::optional(false));
    }

    void pendingRequestsAreShownWhenDueAndCanBeWithdrawn() {
        FakeNotificationService service;
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The object is exported before the name is claimed, so whoever finds the name on the bus
        // can already call its slots.
        QVERIFY(bus.registerObject("/org/freedesktop/Notifications", &service,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService("org.freedesktop.Notifications"));

        ManualClock clock(Instant{});
        DesktopNotifier notifier;
        DesktopNotificationCenter center(clock, notifier);
        QCOMPARE(await(center.authorizationStatus()).value,
                 std::optional(NotificationAuthorization::Authorized));

        QVERIFY(await(center.add(due("m1", Instant{} + 60s))).value);
        QVERIFY(await(center.add(due("m2", Instant{} + 120s))).value);
        QVERIFY(await(center.add(due("m1", Instant{} + 90s))).value); // replaces the first m1
        // About 8,000 years ahead of the clock, while a 32-bit count of milliseconds ends after
        // about 25 days: a wait cut down to that size would fire early.
        const Instant lastDay = std::chrono::sys_days(std::chrono::year(9999) / 12 / 31);
        QVERIFY(await(center.add(due("far", lastDay))).value); // waits, however far away
        clock.advance(60s);
        // 60 s is when the first m1 was due. Its replacement is due at 90 s, which the next 30 s
        // reach.
        QVERIFY(service.shown.isEmpty());
        clock.advance(30s);
        // The bus is spoken to asynchronously: the service sees the call a moment later.
        QTRY_COMPARE(service.shown, QStringList{"🍜 m1 | Your meeting starts in 30 minutes."});

        center.removeAllPending();
        // Goes well past the 120 s of m2, so it would be shown now if it were still pending.
        clock.advance(1h);
        QTest::qWait(50);
        QCOMPARE(service.shown.size(), 1); // m2 was withdrawn
        center.removeAllDelivered();
        // 1 is the id Notify returned for m1, the one notification shown.
        QTRY_COMPARE(service.closed, QList<uint>{1});

        // sessionBus() is one connection shared by the whole process, so the name and the path
        // would otherwise stay registered after this test.
        bus.unregisterService("org.freedesktop.Notifications");
        bus.unregisterObject("/org/freedesktop/Notifications");
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotifications)
#include "tst_desktopnotifications.moc"
