/*
 * Checks how accepted meetings become pending notifications, and when planning must leave the
 * pending ones alone. StoreFixture supplies the store with a scripted server, clock, preferences
 * and notification centre; a test sets those up, drives the store and reads what is pending.
 * Meetings go into the app-data route before signIn, because signing in already loads them.
 * scheduleReminders then plans directly, while refresh plans only if the preference and the
 * system's authorization allow it.
 */
#include "support/LogCapture.h"
#include "support/StoreFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <qcorosignal.h>

using namespace rondevo;
using namespace std::chrono;
using rondevo::test::await;
using rondevo::test::LogCapture;
using rondevo::test::StoreFixture;

namespace {

// The fixture's clock starts at 2025-03-01 07:00 in Vietnam (00:00 UTC).
QJsonObject meeting(const QString& id, const QString& time, const QString& myStatus,
                    const QString& status = "planning", const QString& date = "2025-03-01") {
    QJsonArray members;
    // An empty status leaves u1 out of the members while createdBy still names u1, which gives a
    // meeting the user organises without having accepted it.
    if (!myStatus.isEmpty())
        members.append(QJsonObject{{"userId", "u1"}, {"status", myStatus}});
    // u2 has accepted in each meeting, so a reminder planned on someone else's acceptance would
    // show up in the pending, declined and organiser-only cases.
    members.append(QJsonObject{{"userId", "u2"}, {"status", "accepted"}});
    return {{"id", id},          {"title", "Phở " + id}, {"description", ""}, {"date", date},
            {"time", time},      {"type", "private"},    {"status", status},  {"emoji", "🍜"},
            {"createdBy", "u1"}, {"members", members}};
}

void serveMeetings(StoreFixture& f, const QJsonArray& meetings) {
    QJsonObject data = QJsonDocument::fromJson(StoreFixture::appData({"p1"}, true)).object();
    data["meetings"] = meetings;
    // The public list carries a 20:00 meeting that u1 accepted. The expected identifiers never
    // include meeting:public, so planning from this list as well would fail the comparisons.
    data["publicMeetings"] = QJsonArray{meeting("public", "20:00", "accepted")};
    f.routes["GET /api/rondevo/app-data"] = {200, QJsonDocument(data).toJson()};
}

QStringList identifiers(const ScriptedNotificationCenter& center) {
    QStringList ids;
    for (const NotificationRequest& request : center.pending)
        ids << request.identifier;
    return ids;
}

// A notification centre whose permission question stays open until the test answers it.
class AskingNotificationCenter final : public QObject, public NotificationCenter {
    Q_OBJECT

public:
    // Both kinds of removal add to this one counter, so zero means that neither pending nor
    // delivered notifications were touched.
    int removals = 0;
    int additions = 0;
    void answer() { emit answered(); }

    QCoro::Task<bool> requestAuthorization() override {
        // The wait connects to the signal when it starts, so answer() has to come after the
        // request; an earlier emission would be lost and the task would stay suspended.
        co_await qCoro(this, &AskingNotificationCenter::answered);
        co_return true;
    }
    QCoro::Task<NotificationAuthorization> authorizationStatus() override {
        co_return NotificationAuthorization::Authorized;
    }
    void removeAllPending() override { ++removals; }
    void removeAllDelivered() override { ++removals; }
    QCoro::Task<> add(NotificationRequest) override {
        ++additions;
        co_return;
    }

signals:
    void answered();
};

} // namespace

class TestReminders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // New York is UTC-5 on the first tested date and Vietnam UTC+7, so reading a meeting time
        // in the device's zone would move the reminder by twelve hours.
        qputenv("TZ", "America/New_York"); // the device's zone must not matter
    }

    void reminderFiresHalfAnHourBeforeInVietnam() {
        StoreFixture f;
        serveMeetings(f, {meeting("m1", "19:30", "accepted")});
        f.signIn();
        QVERIFY(await(f.store->scheduleReminders(false)).value);

        QCOMPARE(f.notifications.pending.size(), 1);
        const NotificationRequest& request = f.notifications.pending.first();
        QCOMPARE(request.identifier, QString("meeting:m1"));
        QCOMPARE(request.title, QString("🍜 Phở m1"));
        QCOMPARE(request.body, QString("Your meeting starts in 30 minutes."));
        QCOMPARE(request.userInfo, (QVariantMap{{"meetingId", "m1"}}));
        // 19:30 less 30 minutes is 19:00 on the wall clock in Vietnam, and 19:00 less 7 hours is
        // 12:00 UTC, the instant given last. The trigger has to agree in both forms.
        const NotificationRequest::Trigger expected{
            2025,
            3,
            1,
            19,
            0,
            "Asia/Ho_Chi_Minh",
            Instant(sys_days(year(2025) / 3 / 1) + hours(12))};
        QVERIFY(request.trigger == expected);
    }

    void onlyUpcomingAcceptedMeetingsAreReminded() {
        StoreFixture f;
        // With the clock at 07:00, a 07:20 meeting would need its reminder at 06:50 and a 07:30
        // one at 07:00 sharp, and both are dropped; 07:31 gives 07:01 and stays. The reminder must
        // lie strictly after now. A time that cannot be read is skipped without failing the run.
        serveMeetings(
            f, {meeting("pending", "19:30", "pending"), meeting("declined", "19:30", "declined"),
                meeting("completed", "19:30", "accepted", "completed"),
                meeting("cancelled", "19:30", "accepted", "cancelled"),
                meeting("organiser only", "19:30", ""), meeting("bad time", "7pm", "accepted"),
                meeting("in 20 minutes", "07:20", "accepted"),
                meeting("in exactly 30", "07:30", "accepted"),
                meeting("in 31 minutes", "07:31", "accepted"),
                meeting("tomorrow", "08:00", "accepted", "confirmed", "2025-03-02")});
        f.signIn();
        QVERIFY(await(f.store->scheduleReminders(false)).value);
        QCOMPARE(identifiers(f.notifications),
                 (QStringList{"meeting:in 31 minutes", "meeting:tomorrow"}));
    }

    void eachRunStartsFromScratch() {
        StoreFixture f;
        serveMeetings(f, {meeting("m1", "19:30", "accepted"), meeting("m2", "21:00", "accepted")});
        f.signIn();
        QVERIFY(await(f.store->scheduleReminders(false)).value);
        QVERIFY(await(f.store->scheduleReminders(false)).value);
        QCOMPARE(identifiers(f.notifications), (QStringList{"meeting:m1", "meeting:m2"}));
    }

    void refreshPlansRemindersOnlyWhenTheUserWantsThem() {
        StoreFixture f;
        serveMeetings(f, {meeting("m1", "19:30", "accepted")});
        f.signIn();
        QVERIFY(f.notifications.pending.isEmpty()); // preference off: nothing

        f.preferences.setNativeReminders(true);
        f.notifications.status = NotificationAuthorization::Denied;
        // This leftover shows whether a refresh touched the list: with permission denied neither
        // clearing nor planning may run, and the refresh still succeeds.
        f.notifications.pending.append(NotificationRequest{"meeting:old", {}, {}, {}, {}});
        QVERIFY(await(f.store->refresh(true)).value);
        QCOMPARE(identifiers(f.notifications), QStringList{"meeting:old"}); // untouched
        QVERIFY(!f.store->hasError());

        f.notifications.status = NotificationAuthorization::Provisional;
        QVERIFY(await(f.store->refresh(true)).value);
        QCOMPARE(identifiers(f.notifications), QStringList{"meeting:m1"});
    }

    void askingForPermission_data() {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }

    void askingForPermission() {
        QFETCH(bool, granted);
        StoreFixture f;
        serveMeetings(f, {meeting("m1", "19:30", "accepted")});
        f.signIn();
        f.notifications.status = NotificationAuthorization::NotDetermined;
        f.notifications.grantOnRequest = granted;

        // Passing true lets the store ask for permission, here once. The preference ends up equal
        // to the answer, and a refusal comes back as an API error.
        const auto outcome = await(f.store->scheduleReminders(true));
        QCOMPARE(f.notifications.permissionRequests, 1);
        QCOMPARE(f.preferences.nativeReminders(), granted);
        QCOMPARE(f.notifications.pending.size(), granted ? 1 : 0);
        if (!granted)
            QCOMPARE(outcome.apiError->message(),
                     QString("Allow notifications in your system settings to receive reminders."));
    }

    void aFailingAddStopsThePlanning() {
        StoreFixture f;
        serveMeetings(f, {meeting("m1", "19:30", "accepted"), meeting("m2", "20:00", "accepted"),
                          meeting("m3", "21:00", "accepted")});
        f.signIn();
        f.notifications.failAddOf = "meeting:m2";
        bool failed = false;
        // The exception leaves scheduleReminders through co_await, so it is caught inside a
        // coroutine. waitFor blocks until that ends, which keeps the lambda and its captured
        // locals alive.
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                co_await f.store->scheduleReminders(false);
            } catch (const std::runtime_error&) {
                failed = true;
            }
        }());
        QVERIFY(failed);
        // Requests are added one at a time in meeting order: m1 went in before the failure and
        // stays, and m3 is not added after it.
        QCOMPARE(identifiers(f.notifications), QStringList{"meeting:m1"});
    }

    // The refresh goes on when planning fails, and the cause is in the log for whoever looks.
    void aFailedPlanDuringARefreshIsLogged() {
        StoreFixture f;
        serveMeetings(f, {meeting("m1", "19:30", "accepted")});
        f.preferences.setNativeReminders(true);
        f.notifications.failAddOf = "meeting:m1";
        // Capturing starts before signIn because the refresh that signing in sets off does the
        // planning; the line may arrive after signIn returns, hence the retrying check.
        LogCapture log;
        f.signIn();
        QVERIFY(!f.store->hasError());
        QTRY_VERIFY2(
            log.lines.contains("rondevo.reminders: reminders not planned: unexpected failure"),
            qPrintable(log.lines.join('\n')));
    }

    void signingOutRemovesEveryReminder() {
        StoreFixture f;
        serveMeetings(f, {meeting("m1", "19:30", "accepted")});
        f.signIn();
        QVERIFY(await(f.store->scheduleReminders(false)).value);
        f.store->clearSession();
        QVERIFY(f.notifications.pending.isEmpty());
        QCOMPARE(f.notifications.deliveredRemovals, 1);
    }

    // The app quits while the system asks for permission: the answer arriving after the store
    // went is kept as the user's choice, and nothing of the gone store is read or planned.
    void theStoreGoingWhileAskingPlansNothing() {
        StoreFixture f;
        AskingNotificationCenter asking;
        AppState::Platform platform = f.platform();
        // The asking centre takes the place of the fixture's own. It is declared before the store
        // and so outlives it.
        auto store = std::make_unique<AppState>(
            ApiConfiguration::fromText(f.server.baseUrl().toString()),
            AppState::Platform{platform.network, platform.credentials, platform.clock, asking,
                               platform.preferences, platform.location});
        // The task runs at once up to the permission question and stops there, so the reset below
        // destroys the store with the coroutine still suspended.
        QCoro::Task<> task = store->scheduleReminders(true);
        QVERIFY(!task.isReady());
        store.reset();

        asking.answer();
        QTRY_VERIFY(task.isReady());
        QVERIFY(f.preferences.nativeReminders());
        QCOMPARE(asking.removals, 0);
        QCOMPARE(asking.additions, 0);
    }
};

QTEST_GUILESS_MAIN(TestReminders)
#include "tst_reminders.moc"
