/*
 * Checks which meetings, events and notifications the home, meetings and public events models
 * show, and in what order. A test turns short texts into JSON, loads them through the fixture,
 * attaches a model to the store and mostly compares the resulting ids as an ordered list. The home
 * and meetings tests share one rule: upcoming means neither completed nor cancelled, with home
 * showing just the first five. The device time test stands apart and calls LocalDates directly
 * without a store.
 */
#include "ViewFixture.h"
#include "components/LocalDates.h"
#include "events/PublicEventsViewModel.h"
#include "home/HomeViewModel.h"
#include "meetings/MeetingsViewModel.h"

#include <QtTest>

using namespace rondevo;
using namespace rondevo::test;

namespace {

// "id date time status" per meeting; "-" for an empty date.
QJsonArray meetingsOf(const QStringList& specs) {
    // A spec needs four fields divided by single blanks, because they are read by position and
    // at() requires the position to exist. A doubled blank would shift the fields, and a status of
    // two words would lose the second.
    QJsonArray meetings;
    for (const QString& spec : specs) {
        const QStringList parts = spec.split(' ');
        // The title is made from the id, so "a" becomes "Meet a".
        meetings.append(meetingJson(parts.at(0), "Meet " + parts.at(0),
                                    parts.at(1) == "-" ? QString() : parts.at(1), parts.at(2),
                                    parts.at(3)));
    }
    return meetings;
}

// The snapshot most tests of the meetings list use: out of order, one of each status, one
// undated and one whose status no filter offers.
const QStringList mixedMeetings{
    "late 2025-04-01 10:00 planning",  "done 2025-02-01 10:00 completed",
    "soon 2025-03-05 09:00 confirmed", "nodate - 10:00 planning",
    "gone 2025-03-06 12:00 cancelled", "early 2025-03-02 18:00 planning",
};

} // namespace

// Comparing whole id lists checks three things at once: what is shown, what is left out and the
// order. Each row starts from a new fixture.
class TestMeetingLists : public QObject {
    Q_OBJECT

private slots:
    void greetingNamesTheCurrentUser_data() {
        // A null value stands for a snapshot without a current user.
        QTest::addColumn<QJsonValue>("currentUser");
        QTest::addColumn<bool>("hasCurrentUser");
        QTest::addColumn<QString>("userName");
        QTest::newRow("signed-in user") << QJsonValue(profileJson("u1", "Linh")) << true << "Linh";
        QTest::newRow("no current user: a friend") << QJsonValue() << false << "";
        // The name is empty here as in the row before, so only hasCurrentUser tells a nameless
        // user from no user.
        QTest::newRow("empty name stays empty") << QJsonValue(profileJson("u1", "")) << true << "";
    }

    void greetingNamesTheCurrentUser() {
        QFETCH(QJsonValue, currentUser);
        QFETCH(bool, hasCurrentUser);
        QFETCH(QString, userName);
        ViewFixture f;
        // The key is removed, not set to null, so the snapshot really lacks a current user.
        if (currentUser.isNull())
            f.appData.remove("currentUser");
        else
            f.appData["currentUser"] = currentUser;
        f.load();
        HomeViewModel home;
        home.setStore(f.store.get());
        QCOMPARE(home.hasCurrentUser(), hasCurrentUser);
        QCOMPARE(home.userName(), userName);
    }

    void homeListsTheNextFiveNotCompleted_data() {
        QTest::addColumn<QStringList>("meetings");
        QTest::addColumn<QStringList>("shown");
        // The ids follow the alphabet by date while the input is shuffled. Sorting must come
        // before cutting to five, otherwise g and f would be among those shown.
        QTest::newRow("seven upcoming: the five earliest")
            << QStringList{"g 2025-03-09 10:00 planning", "a 2025-03-02 10:00 planning",
                           "f 2025-03-08 10:00 planning", "b 2025-03-03 10:00 confirmed",
                           "e 2025-03-07 10:00 planning", "c 2025-03-04 10:00 planning",
                           "d 2025-03-05 10:00 planning"}
            << QStringList{"a", "b", "c", "d", "e"};
        // February 30 and 25:00 do not exist, so y and z count as undated just like x. Even a
        // meeting in 2030 comes before them.
        QTest::newRow("undated after dated, undated in snapshot order")
            << QStringList{"x - 10:00 planning", "late 2030-01-01 10:00 planning",
                           "y 2025-02-30 10:00 planning", "z 2025-03-01 25:00 planning"}
            << QStringList{"late", "x", "y", "z"};
        QTest::newRow("completed and cancelled left out")
            << mixedMeetings << QStringList{"early", "soon", "late", "nodate"};
        // Meetings are excluded by status, not admitted by it, so a status the list does not know
        // stays in.
        QTest::newRow("unknown status kept")
            << QStringList{"b 2025-03-03 10:00 postponed", "a 2025-03-02 10:00 planning"}
            << QStringList{"a", "b"};
        // The sort has to be stable: b and a start together and keep the order b, a, although
        // their ids would sort the other way round.
        QTest::newRow("same start keeps snapshot order")
            << QStringList{"b 2025-03-02 10:00 planning", "a 2025-03-02 10:00 planning",
                           "c 2025-03-01 10:00 planning"}
            << QStringList{"c", "b", "a"};
        // "Completed" with a capital is not the status "completed", so a stays in the list.
        QTest::newRow("status is compared exactly")
            << QStringList{"a 2025-03-02 10:00 Completed", "b 2025-03-03 10:00 completed"}
            << QStringList{"a"};
        QTest::newRow("none") << QStringList{"done 2025-02-01 10:00 completed"} << QStringList{};
    }

    // Also checks that hasUpcoming agrees with the list, including the row where nothing is left.
    void homeListsTheNextFiveNotCompleted() {
        QFETCH(QStringList, meetings);
        QFETCH(QStringList, shown);
        ViewFixture f;
        f.setMeetings(meetingsOf(meetings));
        f.load();
        HomeViewModel home;
        home.setStore(f.store.get());
        QCOMPARE(home.upcoming()->ids(), shown);
        QCOMPARE(home.hasUpcoming(), !shown.isEmpty());
    }

    // The section links to the whole list only when it leaves some out.
    void homeLinksToTheWholeListWhenItLeavesSomeOut_data() {
        QTest::addColumn<QStringList>("meetings");
        QTest::addColumn<bool>("hasMore");
        // Five upcoming meetings fill the section exactly. The other rows add a sixth, and only
        // one that counts as upcoming may turn the link on.
        const QStringList five{"a 2025-03-02 10:00 planning", "b 2025-03-03 10:00 planning",
                               "c 2025-03-04 10:00 confirmed", "d 2025-03-05 10:00 planning",
                               "e 2025-03-06 10:00 planning"};
        QTest::newRow("five") << five << false;
        QTest::newRow("six") << five + QStringList{"f 2025-03-07 10:00 planning"} << true;
        QTest::newRow("six, one cancelled")
            << five + QStringList{"f 2025-03-07 10:00 cancelled"} << false;
        QTest::newRow("six, one completed")
            << five + QStringList{"f 2025-02-07 10:00 completed"} << false;
    }
    void homeLinksToTheWholeListWhenItLeavesSomeOut() {
        QFETCH(QStringList, meetings);
        QFETCH(bool, hasMore);
        ViewFixture f;
        f.setMeetings(meetingsOf(meetings));
        f.load();
        HomeViewModel home;
        home.setStore(f.store.get());
        QCOMPARE(home.hasMore(), hasMore);
        // A second model on the same store shows what the link leads to. Its upcoming filter has
        // no limit of five, so it counts 6 exactly where home reports more.
        MeetingsViewModel all;
        all.setStore(f.store.get());
        all.setFilter("upcoming");
        QCOMPARE(all.meetings()->count(), hasMore ? 6 : 5);
    }

    void homeBellShowsUnread_data() {
        QTest::addColumn<QJsonArray>("notifications");
        QTest::addColumn<bool>("unread");
        const QString at = "2025-02-28T10:00:00Z";
        QTest::newRow("none") << QJsonArray{} << false;
        // The last argument is the time of reading; any time there makes the notification read.
        QTest::newRow("all read") << QJsonArray{notificationJson("n1", "meeting_invite", at, at)}
                                  << false;
        // One unread notification is enough, even next to a read one. An empty text counts as not
        // read.
        QTest::newRow("empty readAt is unread")
            << QJsonArray{notificationJson("n1", "meeting_invite", at, at),
                          notificationJson("n2", "poll_closed", at, "")}
            << true;
        QTest::newRow("no readAt is unread")
            << QJsonArray{notificationJson("n1", "meeting_invite", at, QJsonValue())} << true;
    }

    void homeBellShowsUnread() {
        QFETCH(QJsonArray, notifications);
        QFETCH(bool, unread);
        ViewFixture f;
        f.setNotifications(notifications);
        f.load();
        HomeViewModel home;
        home.setStore(f.store.get());
        QCOMPARE(home.hasUnread(), unread);
    }

    // The model is attached once and must pick up a later snapshot without another setStore.
    void homeFollowsTheStore() {
        ViewFixture f;
        f.load();
        HomeViewModel home;
        home.setStore(f.store.get());
        QVERIFY(!home.hasUpcoming());
        f.setMeetings(meetingsOf({"a 2025-03-02 10:00 planning"}));
        // The spy is created after the model is attached, so signals from the first setup are not
        // counted.
        QSignalSpy changed(&home, &HomeViewModel::contentChanged);
        f.reload();
        // At least one signal is asked for, since one reload may announce more than one change.
        QVERIFY(changed.size() >= 1);
        QCOMPARE(home.upcoming()->ids(), QStringList{"a"});
        QCOMPARE(home.upcoming()->get(0).value("title").toString(), QString("Meet a"));
        QCOMPARE(home.upcoming()->get(0).value("statusTitle").toString(), QString("Planning"));
    }

    void meetingsListFiltersByStatus_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        // Sorted by start and not by snapshot position: done on February 1 comes first and the
        // undated meeting last.
        QTest::newRow("all, in meeting order")
            << "all" << QStringList{"done", "early", "soon", "gone", "late", "nodate"};
        QTest::newRow("planning") << "planning" << QStringList{"early", "late", "nodate"};
        QTest::newRow("confirmed") << "confirmed" << QStringList{"soon"};
        QTest::newRow("completed") << "completed" << QStringList{"done"};
        QTest::newRow("cancelled") << "cancelled" << QStringList{"gone"};
        // The same four meetings as home shows for this snapshot, so the two rules must be changed
        // together.
        QTest::newRow("upcoming: neither over nor called off")
            << "upcoming" << QStringList{"early", "soon", "late", "nodate"};
    }

    // Checks the filter a new model starts with before setting the one from the row.
    void meetingsListFiltersByStatus() {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        ViewFixture f;
        f.setMeetings(meetingsOf(mixedMeetings));
        f.load();
        MeetingsViewModel meetings;
        meetings.setStore(f.store.get());
        QCOMPARE(meetings.filter(), QString("all"));
        meetings.setFilter(filter);
        QCOMPARE(meetings.meetings()->ids(), shown);
        QVERIFY(!meetings.isEmpty());
    }

    void meetingsListOffersTheStatusFilters() {
        // The order matters as well as the content. "upcoming" is not in this list although
        // setFilter takes it, as the table above shows.
        QCOMPARE(MeetingsViewModel::filters(),
                 (QStringList{"all", "planning", "confirmed", "completed", "cancelled"}));
    }

    // A status only a newer server knows matches no filter, not even one spelt like it.
    void meetingsListUnknownStatusMatchesNoFilter() {
        ViewFixture f;
        f.setMeetings(meetingsOf({"a 2025-03-02 10:00 postponed"}));
        f.load();
        MeetingsViewModel meetings;
        meetings.setStore(f.store.get());
        // The filter has the same spelling as the status, so a plain text comparison between the
        // two would wrongly find the meeting.
        meetings.setFilter("postponed");
        QVERIFY(meetings.isEmpty());
    }

    // Distinguishes an empty result from an empty store: the meeting is still loaded and returns
    // with the "all" filter.
    void meetingsListEmptyWhenTheFilterFindsNothing() {
        ViewFixture f;
        f.setMeetings(meetingsOf({"a 2025-03-02 10:00 planning"}));
        f.load();
        MeetingsViewModel meetings;
        meetings.setStore(f.store.get());
        QSignalSpy changed(&meetings, &MeetingsViewModel::contentChanged);
        meetings.setFilter("completed");
        QVERIFY(meetings.isEmpty());
        // One change of filter gives exactly one signal, sent before setFilter returns.
        QCOMPARE(changed.size(), 1);
        meetings.setFilter("all");
        QVERIFY(!meetings.isEmpty());
    }

    // The second line for a computer outside Vietnam's zone: its own day and clock, none where
    // its clock reads as Vietnam's.
    void deviceTimesOnlyWhereTheZoneDiffers_data() {
        // An empty line means that no second line is shown.
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        QTest::newRow("in Vietnam") << "Asia/Ho_Chi_Minh"
                                    << "2025-03-07"
                                    << "19:30"
                                    << "en"
                                    << "";
        // Bangkok is also at UTC+7. The comparison must go by the clock, because the zone names
        // differ.
        QTest::newRow("another zone on Vietnam's clock") << "Asia/Bangkok"
                                                         << "2025-03-07"
                                                         << "19:30"
                                                         << "en"
                                                         << "";
        // 19:30 in Vietnam is 12:30 UTC, and Paris is one hour ahead of that in March, which gives
        // 13:30.
        QTest::newRow("Paris in winter") << "Europe/Paris"
                                         << "2025-03-07"
                                         << "19:30"
                                         << "en"
                                         << "Fri, Mar 7, 2025 · 13:30 (UTC+01:00)";
        // The same time in July gives 14:30. The offset has to be that of the meeting's own date,
        // not one fixed for the zone.
        QTest::newRow("Paris in summer") << "Europe/Paris"
                                         << "2025-07-07"
                                         << "19:30"
                                         << "en"
                                         << "Mon, Jul 7, 2025 · 14:30 (UTC+02:00)";
        // 06:00 on March 7 is 23:00 UTC on March 6, and ten hours earlier is 13:00 on that same
        // Thursday. The day is converted along with the time.
        QTest::newRow("the day before, in Vietnamese") << "Pacific/Honolulu"
                                                       << "2025-03-07"
                                                       << "06:00"
                                                       << "vi"
                                                       << "Th 5, 6 thg 3, 2025 · 13:00 (UTC-10:00)";
        // A date that does not exist cannot be converted, so the result is empty and not a shifted
        // day.
        QTest::newRow("no such day") << "Europe/Paris"
                                     << "2025-02-30"
                                     << "19:30"
                                     << "en"
                                     << "";
    }
    void deviceTimesOnlyWhereTheZoneDiffers() {
        QFETCH(QString, zone);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, language);
        QFETCH(QString, line);
        // The zone is passed in, so the result does not depend on where the test runs. QTimeZone
        // takes its id as bytes, hence toLatin1.
        QCOMPARE(LocalDates::dayAndTimeIn(date, time, language, QTimeZone(zone.toLatin1())), line);
    }

    // Search text and titles are compared without regard to case or accents, while blanks count
    // exactly as typed.
    void publicEventsSearchTheTitle_data() {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        // "Book  club" has two blanks on purpose, for the row that searches for exactly that.
        const QStringList titles{"Zumba in the park", "Cafe night", "Book  club", "Phở Sunday"};
        QTest::newRow("no search: all, in snapshot order")
            << titles << ""
            << QStringList{"Zumba in the park", "Cafe night", "Book  club", "Phở Sunday"};
        QTest::newRow("other case") << titles << "CAFE" << QStringList{"Cafe night"};
        QTest::newRow("substring inside a word")
            << titles << "umb" << QStringList{"Zumba in the park"};
        QTest::newRow("two blanks match only two blanks")
            << titles << "  " << QStringList{"Book  club"};
        // "Cafe night" has a blank before the word but none after it, so the untrimmed text is not
        // found.
        QTest::newRow("search is not trimmed") << titles << " night " << QStringList{};
        QTest::newRow("Vietnamese letters in another case")
            << titles << "PHỞ" << QStringList{"Phở Sunday"};
        QTest::newRow("typed without marks") << titles << "pho" << QStringList{"Phở Sunday"};
        // Unicode does not split đ into d and a mark, so removing marks is not enough and the
        // letter needs its own replacement.
        QTest::newRow("a stroked d typed plain")
            << QStringList{"Đi bộ Hồ Gươm", "Dinner"} << "di bo" << QStringList{"Đi bộ Hồ Gươm"};
        // The search text loses its marks too, not just the title.
        QTest::newRow("marks typed, title without")
            << QStringList{"Cafe night"} << "càfé" << QStringList{"Cafe night"};
        QTest::newRow("only the title is searched") << titles << "planning" << QStringList{};
        // Here the last letter is typed as o followed by two combining marks, while the title
        // holds it as one character. Both forms must come out the same.
        QTest::newRow("decomposed search finds a composed title")
            << titles << QString("pho\u031B\u0309") << QStringList{"Phở Sunday"};
        // Lower-casing İ gives an i followed by a combining dot, so that mark has to go as well
        // before "istanbul" matches.
        QTest::newRow("dotted capital I")
            << QStringList{"İstanbul trip"} << "istanbul" << QStringList{"İstanbul trip"};
    }

    void publicEventsSearchTheTitle() {
        QFETCH(QStringList, titles);
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        ViewFixture f;
        QJsonArray events;
        // The title doubles as the id, so ids() can be compared with titles. Dates run backwards,
        // from 2025-03-09 for the first event to 2025-03-08 for the second, so a model sorting by
        // date would fail the row that expects snapshot order. The day stays valid for up to nine
        // titles.
        for (const QString& title : titles)
            events.append(
                meetingJson(title, title, "2025-03-0" + QString::number(9 - events.size())));
        f.setPublicMeetings(events);
        f.load();
        PublicEventsViewModel model;
        model.setStore(f.store.get());
        model.setSearch(search);
        QCOMPARE(model.events()->ids(), shown);
        // The empty state must follow the search result, not the number of events loaded.
        QCOMPARE(model.isEmpty(), shown.isEmpty());
    }
};

// Provides the main function and the application object whose event loop the fixture's loading
// runs on.
QTEST_MAIN(TestMeetingLists)
#include "tst_meeting_lists.moc"
