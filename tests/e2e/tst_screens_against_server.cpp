/*
 * Drives the app's view models against a real running server, with three signed-up people who each
 * have a store of their own. A test acts through one person's store or view model, then refreshes
 * another person's store and checks what their screens show. View models bound to the same store
 * share its data, so one refresh serves several of them. The server and the people are made once
 * and shared by the tests, so meetings, notifications and settings left by one test are still
 * there in the next.
 */
#include "components/MemberPickerModel.h"
#include "events/PublicEventsViewModel.h"
#include "home/HomeViewModel.h"
#include "meetings/MeetingDetailViewModel.h"
#include "meetings/MeetingsViewModel.h"
#include "notifications/NotificationsViewModel.h"
#include "planning/CreateMeetingViewModel.h"
#include "planning/PollViewModel.h"
#include "squads/CreateSquadViewModel.h"
#include "squads/SquadsViewModel.h"
#include "support/SignedUpPerson.h"

#include <QNetworkReply>
#include <QtTest>

#include <memory>

using namespace rondevo;
using rondevo::test::await;
using rondevo::test::Person;
using rondevo::test::signUp;

namespace {

// Turns the role name into its number through roleNames(), then compares each row's value as text
// and returns the first match. The result is -1 when no row matches, so callers check for a row of
// at least 0 before they use it.
int rowOf(const QAbstractListModel* model, const QString& role, const QString& value) {
    const int key = model->roleNames().key(role.toUtf8(), -1);
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->data(model->index(row), key).toString() == value)
            return row;
    return -1;
}

// The row is passed on unchecked: a row of -1, as from a failed lookup, gives an invalid index.
QVariant valueAt(const QAbstractListModel* model, int row, const QString& role) {
    return model->data(model->index(row), model->roleNames().key(role.toUtf8(), -1));
}

} // namespace

class TestScreensAgainstServer : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so the tests can use
    // the server and all three people without checking them again.
    void initTestCase() {
        QVERIFY2(!server->baseUrl.isEmpty(), "rondevo-server did not start");
        // An empty optional means success. This comes before the sign-ups because their requests
        // already have to accept the server's certificate.
        QCOMPARE(trustCertificateAuthorities(server->caFile), std::nullopt);
        first = signUp(*server, "Thảo Lê", "first");
        second = signUp(*server, "Minh Trần", "second");
        third = signUp(*server, "An Phạm", "third");
        // A failed sign-up leaves a null pointer, which the tests would dereference.
        QVERIFY(first && second && third);
    }

    void invitationAcceptedFromHome() {
        // The date lies far ahead so that the meeting counts as upcoming. Only the first person is
        // listed as invited; the second becomes the organiser by creating it.
        const NewMeeting plan("Cà phê sáng", "", "2031-05-01", "08:00", "☕", "private", "", "", 0,
                              {first->id().toStdString()});
        const auto created = await(second->store->createMeeting(plan));
        QVERIFY2(created.value, created.apiError ? qPrintable(created.apiError->message()) : "");
        const QString meetingId = *created.value;

        // The first person's home, after pulling to refresh.
        HomeViewModel home;
        home.setStore(first->store.get());
        // The only explicit refresh in this test. The notifications, detail and meetings models
        // below are bound to the same store and read what this brought in.
        QVERIFY(await(home.runRefresh()).value);
        QVERIFY(!home.refreshing());
        // An exact list works only while the first person has no other upcoming meeting. A test
        // placed earlier that invites them to one would break it.
        QCOMPARE(home.upcoming()->ids(), QStringList{meetingId});
        QVERIFY(home.hasUnread());

        NotificationsViewModel notifications;
        notifications.setStore(first->store.get());
        const int invite = rowOf(notifications.notifications(), "meetingId", meetingId);
        QVERIFY(invite >= 0);
        // The id is kept because the row may not stay the same: after the notification is opened,
        // its row is looked up again by this id.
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
        // The meeting id is read from the notification row rather than taken from the local
        // variable, so the path from an invitation to its page is covered as well.
        detail.setMeetingID(valueAt(notifications.notifications(), invite, "meetingId").toString());
        QVERIFY(await(notifications.runOpened(notificationId)).value);
        // A finished action does not mean an accepted one: a refused request still yields a value,
        // as the full event in the next test shows. The refusal is found in the store's error.
        QVERIFY(!first->store->hasError());
        const int read = notifications.notifications()->indexOf(notificationId);
        QCOMPARE(valueAt(notifications.notifications(), read, "unread").toBool(), false);
        // The invitation was the only unread notification, and the home model was not refreshed
        // again, so this also shows that it follows the shared store.
        QVERIFY(!home.hasUnread());

        QVERIFY(detail.available());
        QVERIFY(detail.showInvitation());
        QVERIFY(detail.showTogether()); // invited counts as a member until declining
        // The one accepted member is the organiser. The first person's answer below makes it 2.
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
        // Accepting does not move the meeting out of planning. The empty "completed" list
        // afterwards shows that the filter really narrows the result.
        meetings.setFilter("planning");
        QCOMPARE(meetings.meetings()->ids(), QStringList{meetingId});
        meetings.setFilter("completed");
        QVERIFY(meetings.isEmpty());
    }

    void publicEventFillsUp() {
        // Two seats and nobody invited: the organiser takes one, which leaves exactly one to
        // compete for, and the others have to find the event in the public list.
        const NewMeeting event("Chạy bộ quanh hồ Tao Đàn", "5 km", "2031-06-01", "06:00", "🏃",
                               "public", "Công viên Tao Đàn", "Trương Định, Quận 1", 2, {});
        const auto created = await(second->store->createMeeting(event));
        QVERIFY2(created.value, created.apiError ? qPrintable(created.apiError->message()) : "");
        const QString eventId = *created.value;

        PublicEventsViewModel events;
        events.setStore(third->store.get());
        QVERIFY(await(events.runRefresh()).value);
        // The search text is the middle of "Chạy bộ quanh hồ Tao Đàn" in capitals, so the match
        // must ignore case, for accented letters such as "Ồ" too, and must not be tied to the
        // start of the title.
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
        // The event was created after the first person's store was last refreshed, so it has to be
        // fetched before the view can show it.
        QVERIFY(await(seenByFirst.runRefresh()).value);
        seenByFirst.setMeetingID(eventId);
        QVERIFY(seenByFirst.joinEnabled());
        QVERIFY(await(seenByFirst.runAction(rondevo::api::Route::joinPublicMeeting)).value);
        QVERIFY2(!first->store->hasError(), qPrintable(first->store->error()));
        QVERIFY(!seenByFirst.showJoin() && seenByFirst.showTogether());
        QCOMPARE(seenByFirst.acceptedCount(), 2);

        // Until this refresh the third person's store still describes an event with a free seat.
        // Afterwards the join control stays visible but is disabled.
        QVERIFY(await(seenByThird.runRefresh()).value);
        QVERIFY(seenByThird.showJoin());
        QVERIFY(!seenByThird.joinEnabled());
        // The server agrees: a join that slipped through is refused.
        QVERIFY(await(seenByThird.runAction(rondevo::api::Route::joinPublicMeeting)).value);
        // The action itself completed with a value; only the store's error tells that the server
        // refused it.
        QCOMPARE(third->store->error(), QString("This event is full"));
        // The store is shared with later tests, so the expected error is not left behind in it.
        third->store->clearError();
    }

    // A meet changes after it was planned: the organiser moves it, a friend changes their
    // answer, everyone sees who voted where, and the organiser calls it off; the friend's app
    // and calendar feed both learn of it.
    void aMeetIsEditedAnsweredAgainAndCancelled() {
        const NewMeeting plan("Bún chả trưa", "", "2031-07-01", "12:00", "🍜", "private", "", "", 0,
                              {first->id().toStdString()});
        const auto created = await(second->store->createMeeting(plan));
        QVERIFY2(created.value, created.apiError ? qPrintable(created.apiError->message()) : "");
        const QString meetingId = *created.value;

        MeetingDetailViewModel friendView;
        friendView.setStore(first->store.get());
        QVERIFY(await(friendView.runRefresh()).value);
        friendView.setMeetingID(meetingId);
        QCOMPARE(friendView.organiserName(), QString("Minh Trần"));
        // Being invited gives neither right; the organiser's view further down has the right to
        // cancel.
        QVERIFY(!friendView.canEdit() && !friendView.canCancel());
        QVERIFY(await(friendView.runRespond(MemberStatus::Accepted)).value);

        // The organiser moves it with the same form it was made with.
        CreateMeetingViewModel form;
        form.setStore(second->store.get());
        // Loads the existing meeting into the form. Only the time is set afterwards, and the
        // notification checked below still carries the same title.
        form.editMeeting(meetingId);
        QVERIFY(form.editing());
        form.setTime(13, 15);
        // A spy records only what is emitted after it is made, so it has to exist before the form
        // is submitted.
        QSignalSpy saved(&form, &CreateMeetingViewModel::saved);
        QVERIFY(await(form.runSubmit()).value);
        QVERIFY2(saved.size() == 1, qPrintable(form.error()));

        QVERIFY(await(friendView.runRefresh()).value);
        QVERIFY2(friendView.dateLine().contains("13:15"), qPrintable(friendView.dateLine()));
        NotificationsViewModel notifications;
        notifications.setStore(first->store.get());
        // The first person also has notifications from an earlier test. The type line picks out
        // the update, and the title then confirms that it belongs to this meeting.
        const int updated = rowOf(notifications.notifications(), "typeLine", "Meeting Updated");
        QVERIFY(updated >= 0);
        QCOMPARE(valueAt(notifications.notifications(), updated, "title").toString(),
                 QString("Bún chả trưa"));

        // The friend cannot come after all, then can again.
        QVERIFY(friendView.canChangeAnswer() && friendView.hasAcceptedSeat());
        QVERIFY(await(friendView.runRespond(MemberStatus::Declined)).value);
        // Declining gives up the seat but not the right to answer again.
        QVERIFY(friendView.canChangeAnswer() && !friendView.hasAcceptedSeat());
        QVERIFY(await(friendView.runRespond(MemberStatus::Accepted)).value);
        QVERIFY2(!first->store->hasError(), qPrintable(first->store->error()));
        // The organiser and the friend. Accepting, declining and accepting again must not count
        // the friend twice.
        QCOMPARE(friendView.acceptedCount(), 2);

        // A poll of two places; the friend's vote is named on the organiser's screen.
        const auto& places = second->store->data().locations;
        // A poll between two places needs two entries, and at() would throw on a shorter list. The
        // ids are copied into strings straight away because places refers into the store, which
        // the actions below can change.
        QVERIFY(places.size() >= 2);
        const QString place = QString::fromStdString(places.at(0).id);
        const QString other = QString::fromStdString(places.at(1).id);
        PollViewModel organiserPoll;
        organiserPoll.setStore(second->store.get());
        organiserPoll.setMeetingID(meetingId);
        organiserPoll.setSelected({place, other});
        QVERIFY(await(organiserPoll.runAdd()).value);
        QVERIFY2(!second->store->hasError(), qPrintable(second->store->error()));
        PollViewModel friendPoll;
        friendPoll.setStore(first->store.get());
        QVERIFY(await(friendPoll.runRefresh()).value);
        friendPoll.setMeetingID(meetingId);
        QVERIFY(friendPoll.pollOpen());
        QVERIFY(!friendPoll.countdown().isEmpty());
        QVERIFY(await(friendPoll.runVote(place)).value);
        // The vote was cast through the friend's store, so the organiser's has to fetch it before
        // the voter's name can appear.
        QVERIFY(await(organiserPoll.runRefresh()).value);
        // Finds the option by its place id and reads the voters text from that entry.
        const auto voters = [](const PollViewModel& poll, const QString& id) {
            return poll.options()->get(poll.options()->indexOf(id)).value("voters").toString();
        };
        // The same vote reads differently on each side: the organiser sees the friend's name and
        // the friend sees "You". The option without votes gives an empty text.
        QCOMPARE(voters(organiserPoll, place), QString("Thảo Lê"));
        QCOMPARE(voters(friendPoll, place), QString("You"));
        QCOMPARE(voters(organiserPoll, other), QString());

        // Called off: the friend's app marks it and drops it from what is coming up.
        MeetingDetailViewModel organiserView;
        organiserView.setStore(second->store.get());
        organiserView.setMeetingID(meetingId);
        QVERIFY(organiserView.canCancel());
        QVERIFY(await(organiserView.runAction(rondevo::api::Route::cancelMeeting)).value);
        QVERIFY2(!second->store->hasError(), qPrintable(second->store->error()));
        QVERIFY(organiserView.isCancelled() && !organiserView.canEdit());

        QVERIFY(await(friendView.runRefresh()).value);
        QVERIFY(friendView.isCancelled());
        QCOMPARE(friendView.statusTitle(), QString("Cancelled"));
        QVERIFY(!friendView.canChangeAnswer());
        HomeViewModel home;
        home.setStore(first->store.get());
        // The meeting from the first test is still coming up for this person, so this checks that
        // one id is absent instead of comparing the whole list.
        QVERIFY(!home.upcoming()->ids().contains(meetingId));
        MeetingsViewModel meetings;
        meetings.setStore(first->store.get());
        meetings.setFilter("cancelled");
        // An exact list is possible here because no other test cancels a meeting.
        QCOMPARE(meetings.meetings()->ids(), QStringList{meetingId});
        QVERIFY(rowOf(notifications.notifications(), "typeLine", "Meeting Cancelled") >= 0);

        // And so does the friend's calendar, fetched as a subscribed calendar fetches it.
        const auto url = await(first->store->calendarFeed(true));
        QVERIFY(url.value && !url.value->isEmpty());
        // The request carries no access token, as a calendar program would have none: the address
        // alone must be enough to read the feed.
        QNetworkReply* reply = first->device->network.get(QNetworkRequest(QUrl(*url.value)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // The spy is made after the request was sent, which is early enough because the reply
        // finishes only once the event loop runs inside wait().
        QVERIFY(finished.wait(10000));
        // iCalendar folds long lines by inserting a line break and a space. Joining them first
        // lets the search find a UID that was split: "UID:ab\r\n cd" becomes "UID:abcd".
        const QString feed = QString::fromUtf8(reply->readAll()).replace("\r\n ", "");
        reply->deleteLater();
        const qsizetype event = feed.indexOf("UID:" + meetingId + "@rondevo");
        QVERIFY(event >= 0);
        // Cuts out the text from this UID to the end of the same event, so that the status or
        // sequence of another meeting in the feed cannot satisfy the checks.
        const QString block = feed.mid(event, feed.indexOf("END:VEVENT", event) - event);
        QVERIFY2(block.contains("STATUS:CANCELLED\r\n"), qPrintable(block));
        QVERIFY2(block.contains("SEQUENCE:2\r\n"), qPrintable(block)); // moved, then cancelled
        // VALARM is the iCalendar reminder; a cancelled meeting must not ring.
        QVERIFY(!block.contains("VALARM"));
    }

    void squadWithSomeoneFoundByEmail() {
        CreateSquadViewModel form;
        form.setStore(first->store.get());
        MemberPickerModel picker;
        picker.setStore(first->store.get());
        // The form learns of members only through this signal, so it is connected before the first
        // search.
        QObject::connect(&picker, &MemberPickerModel::selectionEdited, &form,
                         &CreateSquadViewModel::setMembers);

        // Someone the first person never dealt with is found only when their account is public.
        picker.setEmail(third->email);
        QVERIFY(await(picker.runFind()).value);
        // Finding nobody still completes with a value; the picker's own error reports it.
        QVERIFY(picker.hasError());
        const QJsonObject publicAccount{{"shareMyLocation", false},
                                        {"meetingInvites", true},
                                        {"pollReminders", false},
                                        {"privateAccount", false}};
        // Sent through the third person's own store, since it changes their own profile. The same
        // search succeeds only after this.
        QVERIFY(await(third->store->mutate("/api/rondevo/profiles/" + third->id() + "/settings",
                                           "PATCH", publicAccount))
                    .value);

        // Capitals show that the address is matched regardless of case.
        picker.setEmail(third->email.toUpper());
        QVERIFY(await(picker.runFind()).value);
        QVERIFY2(!picker.hasError(), qPrintable(picker.error()));
        QCOMPARE(form.members(), QStringList{third->id()});
        QVERIFY(picker.candidates()->indexOf(third->id()) >= 0);

        // Finding oneself adds no one.
        picker.setEmail(first->email);
        QVERIFY(await(picker.runFind()).value);
        // Searching for oneself leaves the earlier selection as it was: neither added to nor
        // cleared.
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
        // The form listed only the third person; the creator is counted as well, which makes 2.
        QCOMPARE(valueAt(squads.squads(), row, "memberCount").toInt(), 2);
        QCOMPARE(valueAt(squads.squads(), row, "emoji").toString(), QString("🏃"));

        // The member sees it too.
        SquadsViewModel theirs;
        theirs.setStore(third->store.get());
        QVERIFY(await(theirs.runRefresh()).value);
        QVERIFY(rowOf(theirs.squads(), "name", "Hội chạy sáng") >= 0);
    }

private:
    // Declared before the people, so it is destroyed after them and the server outlives the stores
    // that talk to it.
    std::unique_ptr<test::RunningServer> server = std::make_unique<test::RunningServer>();
    std::unique_ptr<Person> first, second, third;
};

QTEST_MAIN(TestScreensAgainstServer)
#include "tst_screens_against_server.moc"
