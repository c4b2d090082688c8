#include "components/MemberPickerModel.h"
#include "events/PublicEventsViewModel.h"
#include "home/HomeViewModel.h"
#include "meetings/MeetingDetailViewModel.h"
#include "meetings/MeetingsViewModel.h"
#include "notifications/NotificationsViewModel.h"
#include "squads/CreateSquadViewModel.h"
#include "squads/SquadsViewModel.h"
#include "support/SignedUpPerson.h"

#include <QtTest>

#include <memory>

using namespace rondevo;
using rondevo::test::await;
using rondevo::test::Person;
using rondevo::test::signUp;

namespace {

int rowOf(const QAbstractListModel* model, const QString& role, const QString& value) {
    const int key = model->roleNames().key(role.toUtf8(), -1);
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->data(model->index(row), key).toString() == value)
            return row;
    return -1;
}

QVariant valueAt(const QAbstractListModel* model, int row, const QString& role) {
    return model->data(model->index(row), model->roleNames().key(role.toUtf8(), -1));
}

} // namespace

class TestScreensAgainstServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!server->baseUrl.isEmpty(), "rondevo-server did not start");
        QCOMPARE(trustCertificateAuthorities(server->caFile), std::nullopt);
        first = signUp(*server, "Thảo Lê", "first");
        second = signUp(*server, "Minh Trần", "second");
        third = signUp(*server, "An Phạm", "third");
        QVERIFY(first && second && third);
    }

    void invitationAcceptedFromHome() {
        const NewMeeting plan("Cà phê sáng", "", "2031-05-01", "08:00", "☕", "private", "", "", 0,
                              {first->id().toStdString()});
        const auto created = await(second->store->createMeeting(plan));
        QVERIFY2(created.value, created.apiError ? qPrintable(created.apiError->message()) : "");
        const QString meetingId = *created.value;

        // The first person's home, after pulling to refresh.
        HomeViewModel home;
        home.setStore(first->store.get());
        QVERIFY(await(home.runRefresh()).value);
        QVERIFY(!home.refreshing());
        QCOMPARE(home.upcoming()->ids(), QStringList{meetingId});
        QVERIFY(home.hasUnread());

        NotificationsViewModel notifications;
        notifications.setStore(first->store.get());
        const int invite = rowOf(notifications.notifications(), "meetingId", meetingId);
        QVERIFY(invite >= 0);
        const QString notificationId =
            valueAt(notifications.notifications(), invite, "id").toString();
        QCOMPARE(valueAt(notifications.notifications(), invite, "typeLine").toString(),
                 QString("Meeting Invite"));
        QCOMPARE(valueAt(notifications.notifications(), invite, "title").toString(),
                 QString("Cà phê sáng"));
        QCOMPARE(valueAt(notifications.notifications(), invite, "unread").toBool(), true);

        // Opening the invitation: its page shows the meeting and marks it read.
        MeetingDetailViewModel detail;
        detail.setStore(first->store.get());
        detail.setMeetingID(valueAt(notifications.notifications(), invite, "meetingId").toString());
        QVERIFY(await(notifications.runOpened(notificationId)).value);
        QVERIFY(!first->store->hasError());
        const int read = notifications.notifications()->indexOf(notificationId);
        QCOMPARE(valueAt(notifications.notifications(), read, "unread").toBool(), false);
        QVERIFY(!home.hasUnread());

        QVERIFY(detail.available());
        QVERIFY(detail.showInvitation());
        QVERIFY(detail.showTogether()); // invited counts as a member until declining
        QCOMPARE(detail.acceptedCount(), 1);
        QVERIFY(await(detail.runRespond(MemberStatus::Accepted)).value);
        QVERIFY2(!first->store->hasError(), qPrintable(first->store->error()));
        QVERIFY(!detail.showInvitation() && detail.showTogether() && !detail.busy());
        QCOMPARE(detail.acceptedCount(), 2);
        const int me = detail.members()->indexOf(first->id());
        QCOMPARE(valueAt(detail.members(), me, "statusTitle").toString(), QString("Accepted"));
        QCOMPARE(valueAt(detail.members(), me, "name").toString(), QString("Thảo Lê"));

        // Still upcoming, and under "Planning" in the meetings tab.
        QCOMPARE(home.upcoming()->ids(), QStringList{meetingId});
        MeetingsViewModel meetings;
        meetings.setStore(first->store.get());
        meetings.setFilter("planning");
        QCOMPARE(meetings.meetings()->ids(), QStringList{meetingId});
        meetings.setFilter("completed");
        QVERIFY(meetings.isEmpty());
    }

    void publicEventFillsUp() {
        const NewMeeting event("Chạy bộ quanh hồ Tao Đàn", "5 km", "2031-06-01", "06:00", "🏃",
                               "public", "Công viên Tao Đàn", "Trương Định, Quận 1", 2, {});
        const auto created = await(second->store->createMeeting(event));
        QVERIFY2(created.value, created.apiError ? qPrintable(created.apiError->message()) : "");
        const QString eventId = *created.value;

        PublicEventsViewModel events;
        events.setStore(third->store.get());
        QVERIFY(await(events.runRefresh()).value);
        events.setSearch("QUANH HỒ TAO");
        QCOMPARE(events.events()->ids(), QStringList{eventId});

        MeetingDetailViewModel seenByThird;
        seenByThird.setStore(third->store.get());
        seenByThird.setMeetingID(eventId);
        QVERIFY(seenByThird.showJoin() && seenByThird.joinEnabled());
        QVERIFY(!seenByThird.showTogether());

        // The first person takes the last seat (the organiser holds the other).
        MeetingDetailViewModel seenByFirst;
        seenByFirst.setStore(first->store.get());
        QVERIFY(await(seenByFirst.runRefresh()).value);
        seenByFirst.setMeetingID(eventId);
        QVERIFY(seenByFirst.joinEnabled());
        QVERIFY(await(seenByFirst.runAction(rondevo::api::Route::joinPublicMeeting)).value);
        QVERIFY2(!first->store->hasError(), qPrintable(first->store->error()));
        QVERIFY(!seenByFirst.showJoin() && seenByFirst.showTogether());
        QCOMPARE(seenByFirst.acceptedCount(), 2);

        QVERIFY(await(seenByThird.runRefresh()).value);
        QVERIFY(seenByThird.showJoin());
        QVERIFY(!seenByThird.joinEnabled());
        // The server agrees: a join that slipped through is refused.
        QVERIFY(await(seenByThird.runAction(rondevo::api::Route::joinPublicMeeting)).value);
        QCOMPARE(third->store->error(), QString("This event is full"));
        third->store->clearError();
    }

    void squadWithSomeoneFoundByEmail() {
        CreateSquadViewModel form;
        form.setStore(first->store.get());
        MemberPickerModel picker;
        picker.setStore(first->store.get());
        QObject::connect(&picker, &MemberPickerModel::selectionEdited, &form,
                         &CreateSquadViewModel::setMembers);

        // Someone the first person never dealt with is found only when their account is public.
        picker.setEmail(third->email);
        QVERIFY(await(picker.runFind()).value);
        QVERIFY(picker.hasError());
        const QJsonObject publicAccount{{"shareMyLocation", false},
                                        {"meetingInvites", true},
                                        {"pollReminders", false},
                                        {"privateAccount", false}};
        QVERIFY(await(third->store->mutate("/api/rondevo/profiles/" + third->id() + "/settings",
                                           "PATCH", publicAccount))
                    .value);

        picker.setEmail(third->email.toUpper());
        QVERIFY(await(picker.runFind()).value);
        QVERIFY2(!picker.hasError(), qPrintable(picker.error()));
        QCOMPARE(form.members(), QStringList{third->id()});
        QVERIFY(picker.candidates()->indexOf(third->id()) >= 0);

        // Finding oneself adds no one.
        picker.setEmail(first->email);
        QVERIFY(await(picker.runFind()).value);
        QCOMPARE(form.members(), QStringList{third->id()});

        form.setName("Hội chạy sáng");
        form.setEmoji("🏃");
        QSignalSpy created(&form, &CreateSquadViewModel::created);
        QVERIFY(await(form.runSubmit()).value);
        QVERIFY2(!form.hasError(), qPrintable(form.error()));
        QCOMPARE(created.size(), 1);

        SquadsViewModel squads;
        squads.setStore(first->store.get());
        const int row = rowOf(squads.squads(), "name", "Hội chạy sáng");
        QVERIFY(row >= 0);
        QCOMPARE(valueAt(squads.squads(), row, "memberCount").toInt(), 2);
        QCOMPARE(valueAt(squads.squads(), row, "emoji").toString(), QString("🏃"));

        // The member sees it too.
        SquadsViewModel theirs;
        theirs.setStore(third->store.get());
        QVERIFY(await(theirs.runRefresh()).value);
        QVERIFY(rowOf(theirs.squads(), "name", "Hội chạy sáng") >= 0);
    }

private:
    std::unique_ptr<test::RunningServer> server = std::make_unique<test::RunningServer>();
    std::unique_ptr<Person> first, second, third;
};

QTEST_MAIN(TestScreensAgainstServer)
#include "tst_screens_against_server.moc"
