/*
 * Exercises a form that creates a meeting or edits an existing one, with a clock the cases can
 * move and scripted server replies. A case fixes the time, fills the form through its setters,
 * awaits the submit and then reads the last request body, the form's error and its signals. Dates
 * and times are read as Vietnam's, UTC+7, whatever zone the process is in. A chosen start is held
 * to the present twice, when it is picked and again when it is sent. Creating posts the full set
 * of fields, editing patches just the changed ones.
 */
#include "ViewFixture.h"
#include "planning/CreateMeetingViewModel.h"
#include "time/DateTools.h"

#include <QSignalSpy>
#include <QtTest>

#include <ctime>

using namespace rondevo;
using namespace rondevo::test;
using namespace std::chrono_literals;

namespace {

// Both the key for scripting the reply and the entry looked up in the request log.
const QString meetingsPath = "POST /api/rondevo/meetings";

// The result is dereferenced unchecked, so pass a literal that is known to parse.
Instant at(const char* iso) {
    return *DateTools::isoDate(iso);
}

// The computer's own zone, for the length of a test: none of the form's dates may follow it.
class DeviceZone {
public:
    // The old value is saved in the initializer list, before the body overwrites TZ. tzset() makes
    // the C library take up the new zone, which it otherwise may keep cached.
    explicit DeviceZone(const QByteArray& zone)
        : previous_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    // Runs on early exits too: a failed QCOMPARE returns from the test function, and the zone must
    // not leak into later cases, since TZ belongs to the whole process.
    ~DeviceZone() {
        qputenv("TZ", previous_);
        tzset();
    }

private:
    QByteArray previous_;
};

struct FormFixture : ViewFixture {
    CreateMeetingViewModel form;

    // The clock is set before the sign-in and before the form gets the store, so the session and
    // the form's default date, a day ahead, both start from the given time.
    explicit FormFixture(Instant now = Instant(std::chrono::seconds(startSeconds))) {
        clock.setNow(now);
        // A session that outlives every clock the cases set.
        signIn("token-1", std::int64_t(10) * 365 * 86400);
        routes[meetingsPath] = {200, "{\"meetingId\":\"m9\"}"};
        form.setStore(store.get());
    }
    // Reads the newest create request, as one case may submit several times. Call it after at
    // least one has gone out: otherwise lastIndexOf() gives -1, which is no valid index.
    QJsonObject sent() const {
        return bodyOf(server.requests().at(server.log().lastIndexOf(meetingsPath)));
    }
    // Finds a day in the grid now shown, which can include days of the neighbouring months. A date
    // outside it gives an empty map whose values read as false, so a positive check fails on it.
    QVariantMap cell(const QString& date) const {
        for (const QVariant& day : form.days())
            if (day.toMap().value("date") == date)
                return day.toMap();
        return {};
    }
};

} // namespace

class TestCreateMeeting : public QObject {
    Q_OBJECT

private slots:
    // The coffee emoji is spelled by code points because its second one, the U+FE0F variation
    // selector, is invisible in source text, yet the comparison fails without it.
    void initialState() {
        FormFixture f(at("2025-03-01T00:00:00Z"));
        QCOMPARE(f.form.emojiChoices(),
                 (QStringList{"🎉", QString::fromUcs4(U"\u2615\uFE0F"), "🍜", "🍻", "🎮", "🏃", "🎬"}));
        QCOMPARE(f.form.emoji(), QString("🎉"));
        QCOMPARE(f.form.type(), QString("private"));
        QCOMPARE(f.form.capacity(), 10);
        // A new form is private and has no title, hence no capacity field and nothing to submit.
        QVERIFY(!f.form.showsCapacity() && !f.form.canSubmit() && !f.form.busy());
        QVERIFY(!f.form.hasError());
        QVERIFY(f.form.date() == at("2025-03-02T00:00:00Z")); // a day from now
    }

    // Titles and addresses are judged differently: a title needs something besides spaces and
    // tabs, while a public meeting's address just has to be non-empty.
    void submitRule_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("canSubmit");
        QTest::newRow("blank title") << "   "
                                     << "private"
                                     << "" << false;
        QTest::newRow("tabs and spaces") << " \t "
                                         << "private"
                                         << "x" << false;
        // Only spaces and tabs count as blank in a title, so a lone line break is accepted.
        QTest::newRow("line break is no blank") << "\n"
                                                << "private"
                                                << "" << true;
        QTest::newRow("private needs no venue") << "Lunch"
                                                << "private"
                                                << "" << true;
        QTest::newRow("public without address") << "Lunch"
                                                << "public"
                                                << "" << false;
        QTest::newRow("public with address") << "Lunch"
                                             << "public"
                                             << "1 Lê Lợi" << true;
        QTest::newRow("address of blanks passes") << "Lunch"
                                                  << "public"
                                                  << "  " << true;
    }
    void submitRule() {
        QFETCH(QString, title);
        QFETCH(QString, type);
        QFETCH(QString, address);
        QFETCH(bool, canSubmit);
        FormFixture f;
        f.form.setTitle(title);
        f.form.setType(type);
        f.form.setAddress(address);
        QCOMPARE(f.form.canSubmit(), canSubmit);
        QCOMPARE(f.form.showsCapacity(), type == "public");
        // The submit is run even where canSubmit() is false, so it has to hold the rule itself and
        // not lean on a disabled button. The awaited value is true in both cases; whether anything
        // was sent shows in the request count.
        QVERIFY(await(f.form.runSubmit()).value);
        QCOMPARE(f.count(meetingsPath), canSubmit ? 1 : 0);
    }

    // The date and time are Vietnam's whatever zone the computer is in, around midnight and at
    // the ends of months; the grid's "today" is Vietnam's day too.
    void vietnamTime_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("pickDay"); // empty: the default, a day ahead
        QTest::addColumn<int>("hour");        // -1: unchanged
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        // 17:30:59 UTC is 00:30:59 on 1 April in Vietnam but still 13:30 on 31 March in New York.
        // The default is one day on, so 2 April at 00:30.
        QTest::newRow("default, New York, Vietnam already on the 1st")
            << QByteArray("America/New_York") << "2025-03-31T17:30:59Z"
            << "" << -1 << -1 << "2025-04-01"
            << "2025-04-02"
            << "00:30";
        // 16:59:59 UTC is 23:59:59 on 31 January in Vietnam, and a day later falls in February. 31
        // January and 1 February 2025 share a week, so one month grid holds both.
        QTest::newRow("default at a month's last second")
            << QByteArray("America/Los_Angeles") << "2025-01-31T16:59:59Z"
            << "" << -1 << -1 << "2025-01-31"
            << "2025-02-01"
            << "23:59";
        QTest::newRow("19:30 picked in New York")
            << QByteArray("America/New_York") << "2025-03-01T00:00:00Z"
            << "2025-03-07" << 19 << 30 << "2025-03-01"
            << "2025-03-07"
            << "19:30";
        // 19:30 in Vietnam is 02:30 the next day at UTC+14, so a form that followed the computer's
        // zone would show 8 March.
        QTest::newRow("19:30 picked at UTC+14")
            << QByteArray("Pacific/Kiritimati") << "2025-03-01T00:00:00Z"
            << "2025-03-07" << 19 << 30 << "2025-03-01"
            << "2025-03-07"
            << "19:30";
        // 00:05 on the 30th in Vietnam is 13:05 on the 29th in New York, so here the computer's
        // zone would be a day behind.
        QTest::newRow("just after midnight on a month's end")
            << QByteArray("America/New_York") << "2025-04-29T10:00:00Z"
            << "2025-04-30" << 0 << 5 << "2025-04-29"
            << "2025-04-30"
            << "00:05";
        QTest::newRow("leap day at 23:59") << QByteArray("UTC") << "2028-02-01T00:00:00Z"
                                           << "2028-02-29" << 23 << 59 << "2028-02-01"
                                           << "2028-02-29"
                                           << "23:59";
    }
    void vietnamTime() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, now);
        QFETCH(QString, pickDay);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, today);
        QFETCH(QString, date);
        QFETCH(QString, time);
        // Must come before the fixture, so that the form is built and used under this zone, and it
        // is restored after the fixture is gone.
        DeviceZone device(zone);
        FormFixture f(at(now.toLatin1().constData()));
        // Checked before a day is picked. Today stays enabled even though part of it has passed.
        QVERIFY(f.cell(today).value("today").toBool());
        QVERIFY(f.cell(today).value("enabled").toBool());
        if (!pickDay.isEmpty())
            f.form.selectDay(pickDay);
        if (hour >= 0)
            f.form.setTime(hour, minute);
        QCOMPARE(f.form.dateText(), date);
        QCOMPARE(f.form.timeText(), time);
        QVERIFY(f.cell(date).value("selected").toBool());
        // The readable text names the zone, so a user elsewhere does not take the time for local
        // time.
        QVERIFY(f.form.whenText().endsWith(time + " (UTC+7)"));

        f.form.setTitle("Phở");
        // The request must carry the same date and time as shown, with no second conversion on the
        // way out.
        QVERIFY(await(f.form.runSubmit()).value);
        QCOMPARE(f.sent().value("date").toString(), date);
        QCOMPARE(f.sent().value("time").toString(), time);
    }

    // Nothing before now can be picked; the month grid starts at today's month.
    void pastInstantsCannotBePicked() {
        DeviceZone device("America/New_York");
        FormFixture f(at("2025-03-10T05:20:30Z")); // 12:20:30 in Vietnam
        QVERIFY(!f.cell("2025-03-09").value("enabled").toBool());
        QVERIFY(f.cell("2025-03-10").value("enabled").toBool());
        QVERIFY(!f.form.canShowPreviousMonth());
        // Called although it is not allowed, to show that it does nothing: the grid still begins
        // on 24 February, the Monday of the week that holds 1 March.
        f.form.showPreviousMonth();
        QCOMPARE(f.form.days().at(0).toMap().value("date").toString(), QString("2025-02-24"));

        // The default time of day is 12:20:30, so this asks for exactly a day ago and gets the
        // present instant, seconds included.
        f.form.selectDay("2025-03-09"); // yesterday: moved forward to now
        QVERIFY(f.form.date() == at("2025-03-10T05:20:30Z"));
        f.form.setTime(8, 0); // this morning: now again
        QCOMPARE(f.form.timeText(), QString("12:20"));
        // Later than 12:20 today, so it is taken as given; the earlier corrections leave no trace.
        f.form.setTime(18, 45);
        QCOMPARE(f.form.timeText(), QString("18:45"));
        QCOMPARE(f.form.dateText(), QString("2025-03-10"));

        f.form.showNextMonth();
        QVERIFY(f.form.canShowPreviousMonth());
        f.form.selectDay("2025-04-01");
        QCOMPARE(f.form.dateText(), QString("2025-04-01"));
        QCOMPARE(f.form.timeText(), QString("18:45")); // the time is kept
    }

    // A form left open past its chosen minute is refused, unsent, with its own message; a
    // later time goes through.
    void submitChecksTheLowerBoundAgain() {
        FormFixture f(at("2025-03-10T05:20:30Z"));
        f.form.setTitle("Cà phê");
        f.form.selectDay("2025-03-10"); // today
        // Picked at 12:20:30, so it is in the future and passes the first check; the cases below
        // test the second one, at submit.
        f.form.setTime(12, 30);
        f.clock.advance(9min + 29s); // 12:29:59: the minute has not begun
        QVERIFY(await(f.form.runSubmit()).value);
        QCOMPARE(f.count(meetingsPath), 1);

        f.clock.advance(1s); // 12:30:00: still that minute
        QVERIFY(await(f.form.runSubmit()).value);
        QCOMPARE(f.count(meetingsPath), 2);

        f.clock.advance(1min); // 12:31:00
        // A spy counts from its construction, so the two successful creates above do not show up
        // in it.
        QSignalSpy created(&f.form, &CreateMeetingViewModel::created);
        QVERIFY(await(f.form.runSubmit()).value);
        QCOMPARE(f.count(meetingsPath), 2);
        QVERIFY(created.isEmpty() && !f.form.busy());
        QCOMPARE(f.form.error(), QString("That time has passed. Choose a later time."));

        // A new time is all it takes to recover; the title and the day are still in the form.
        f.form.setTime(13, 0);
        QVERIFY(await(f.form.runSubmit()).value);
        QCOMPARE(f.count(meetingsPath), 3);
        QCOMPARE(f.sent().value("time").toString(), QString("13:00"));
    }

    // The range for a public meeting is 2 to 1000, so 1 becomes 2 and 5000 becomes 1000. A private
    // meeting sends 0 whatever the stepper holds.
    void capacity_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("stepper");
        QTest::addColumn<int>("sent");
        QTest::newRow("public at its lower end") << "public" << 2 << 2;
        QTest::newRow("public below the range") << "public" << 1 << 2;
        QTest::newRow("public above the range") << "public" << 5000 << 1000;
        QTest::newRow("private sends 0") << "private" << 40 << 0;
    }
    void capacity() {
        QFETCH(QString, type);
        QFETCH(int, stepper);
        QFETCH(int, sent);
        FormFixture f;
        f.form.setTitle("Chợ đêm");
        f.form.setAddress("Bến Thành");
        // Set to public first, so that the capacity is entered while its field is shown; the row's
        // own type follows.
        f.form.setType("public");
        f.form.setCapacity(stepper);
        f.form.setType(type); // back to private keeps the value, but sends 0
        QVERIFY(await(f.form.runSubmit()).value);
        // The default of -1 tells a missing field from the 0 that the private row expects.
        QCOMPARE(f.sent().value("capacity").toInt(-1), sent);
        QCOMPARE(f.sent().value("type").toString(), type);
    }

    void createSendsEveryFieldThenCloses() {
        FormFixture f(at("2025-03-01T00:00:00Z"));
        f.form.setTitle(" Lunch ");
        f.form.setDescription("Bring\nfriends");
        f.form.setEmoji(QString::fromUcs4(U"\u2615\uFE0F"));
        // u2 is given twice; the request must name it once, with the first occurrence keeping its
        // place.
        f.form.setMembers({"u2", "u3", "u2"});
        // In place before the submit, so that the refresh after the create can find the new
        // meeting under the ID in the scripted reply.
        f.appData["meetings"] = QJsonArray{meetingJson("m9", " Lunch ")};
        QSignalSpy created(&f.form, &CreateMeetingViewModel::created);
        f.form.submit();
        // busy() is true as soon as submit() returns, before the event loop has run; QTRY_COMPARE
        // then runs the loop until the signal comes.
        QVERIFY(f.form.busy());
        QTRY_COMPARE(created.size(), 1);
        QCOMPARE(created.at(0).at(0).toString(), QString("m9"));
        QVERIFY(!f.form.busy());
        QVERIFY(f.store->meeting("m9").has_value()); // refreshed before the sheet closes

        const QJsonObject body = f.sent();
        // Ten fields go out even when some are empty, type and capacity included.
        QCOMPARE(body.keys().size(), 10);
        QCOMPARE(body.value("title").toString(), QString(" Lunch "));
        QCOMPARE(body.value("description").toString(), QString("Bring\nfriends"));
        QCOMPARE(body.value("emoji").toString(), QString::fromUcs4(U"\u2615\uFE0F"));
        // An untouched venue is sent as an empty string; the "absent" default would show up if the
        // key were left out.
        QCOMPARE(body.value("venueName").toString("absent"), QString());
        QCOMPARE(body.value("venueAddress").toString("absent"), QString());
        QCOMPARE(body.value("memberIds").toArray(), (QJsonArray{"u2", "u3"}));
        QCOMPARE(body.value("date").toString(), QString("2025-03-02"));
        // 00:00 UTC is 07:00 in Vietnam, and the default start is a day later.
        QCOMPARE(body.value("time").toString(), QString("07:00"));
    }

    // The same form edits a meeting: filled from the store, it sends only what changed, keeps
    // the seats already taken and holds a moved start to the same lower bound.
    void editSendsWhatChanged_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QJsonObject>("sent");
        // The last column is the whole expected body, so a field sent without having changed fails
        // the row.
        QTest::newRow("the title") << "2025-03-07"
                                   << "19:30"
                                   << "title" << QJsonObject{{"title", "Late phở"}};
        QTest::newRow("an hour later") << "2025-03-07"
                                       << "19:30"
                                       << "time" << QJsonObject{{"time", "20:30"}};
        QTest::newRow("another day") << "2025-03-07"
                                     << "19:30"
                                     << "day" << QJsonObject{{"date", "2025-03-09"}};
        QTest::newRow("capacity below the seats taken")
            << "2025-03-07"
            << "19:30"
            << "capacity" << QJsonObject{{"capacity", 3}};
        // A removed venue goes out as an empty string, since leaving the key out would mean no
        // change. The address was not touched and is not sent.
        QTest::newRow("the venue removed") << "2025-03-07"
                                           << "19:30"
                                           << "venue" << QJsonObject{{"venueName", ""}};
        // An unchanged form still sends a PATCH, with an empty object, and reports itself saved.
        QTest::newRow("nothing") << "2025-03-07"
                                 << "19:30"
                                 << "none" << QJsonObject{};
        // 06:00 lies an hour behind the clock: the start stays, the title may change.
        QTest::newRow("started already, the title")
            << "2025-03-01"
            << "06:00"
            << "title" << QJsonObject{{"title", "Late phở"}};
    }
    void editSendsWhatChanged() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, change);
        QFETCH(QJsonObject, sent);
        FormFixture f(at("2025-03-01T00:00:00Z")); // 07:00 in Vietnam
        QJsonObject meeting = meetingJson("m1", "Phở", date, time, "confirmed");
        meeting["type"] = "public";
        meeting["capacity"] = 10;
        meeting["createdBy"] = "u1";
        meeting["venueName"] = "Phở Hòa";
        meeting["venueAddress"] = "1 Lê Lợi"; // a public meeting needs one, as when created
        // Three accepted and one pending: just the accepted ones hold a seat, so the capacity
        // cannot go below 3.
        meeting["members"] = QJsonArray{memberJson("u1", "accepted"), memberJson("u2", "accepted"),
                                        memberJson("u3", "accepted"), memberJson("u4", "pending")};
        f.appData["meetings"] = QJsonArray{meeting};
        // The meeting has to be in the store before editMeeting() fills the form from it.
        f.reload();
        const QString path = "PATCH /api/rondevo/meetings/m1";
        f.routes[path] = {200, "{\"ok\":true}"};
        f.form.editMeeting("m1");
        QVERIFY(f.form.editing());
        QCOMPARE(f.form.title(), QString("Phở"));
        QCOMPARE(f.form.venue(), QString("Phở Hòa"));
        QCOMPARE(f.form.capacity(), 10);
        QCOMPARE(f.form.minimumCapacity(), 3);
        // A start in the past is shown as stored, 06:00 in the last row, and not moved forward to
        // now as a picked one would be.
        QCOMPARE(f.form.dateText() + " " + f.form.timeText(), date + " " + time);

        // "none" matches no branch and leaves the form as it was filled. In the capacity branch
        // the 1 asked for is raised to 3.
        if (change == "title")
            f.form.setTitle("Late phở");
        else if (change == "time")
            f.form.setTime(20, 30);
        else if (change == "day")
            f.form.selectDay("2025-03-09");
        else if (change == "capacity")
            f.form.setCapacity(1);
        else if (change == "venue")
            f.form.setVenue("");
        QSignalSpy saved(&f.form, &CreateMeetingViewModel::saved);
        QVERIFY(await(f.form.runSubmit()).value);
        QCOMPARE(saved.size(), 1);
        // An edit goes to the meeting's own path and must not create a second meeting.
        QCOMPARE(f.count(meetingsPath), 0);
        QCOMPARE(bodyOf(f.server.requests().at(f.server.log().lastIndexOf(path))), sent);
    }

    // A start moved into a minute that has gone by is refused as on a new meeting.
    void editHoldsAMovedStartToTheLowerBound() {
        FormFixture f(at("2025-03-01T00:00:00Z")); // 07:00 in Vietnam
        QJsonObject meeting = meetingJson("m1", "Phở", "2025-03-01", "09:00", "planning");
        meeting["createdBy"] = "u1";
        f.appData["meetings"] = QJsonArray{meeting};
        f.reload();
        f.routes["PATCH /api/rondevo/meetings/m1"] = {200, "{\"ok\":true}"};
        f.form.editMeeting("m1");
        // At 07:00 the new start is still an hour ahead, so picking it is allowed; it is the
        // submit at 08:30 that has to refuse it.
        f.form.setTime(8, 0);
        f.clock.advance(90min); // 08:30: the new start has gone by
        QVERIFY(await(f.form.runSubmit()).value);
        QCOMPARE(f.count("PATCH /api/rondevo/meetings/m1"), 0);
        QCOMPARE(f.form.error(), QString("That time has passed. Choose a later time."));
    }

    // The error belongs to the form, not the store, and the text typed in survives. The second
    // reply has another status and message, so the form has to replace the old error with the new
    // one.
    void failedCreateStaysOnTheForm() {
        FormFixture f;
        f.routes[meetingsPath] = {400, "{\"error\":\"Title is too long\"}"};
        f.form.setTitle("Lunch");
        QSignalSpy created(&f.form, &CreateMeetingViewModel::created);
        QVERIFY(await(f.form.runSubmit()).value);
        QCOMPARE(f.form.error(), QString("Title is too long"));
        QVERIFY(!f.form.busy() && created.isEmpty() && !f.store->hasError());

        f.routes[meetingsPath] = {409, "{\"error\":\"Slow down\"}"};
        QVERIFY(await(f.form.runSubmit()).value);
        QCOMPARE(f.form.error(), QString("Slow down"));
        QCOMPARE(f.form.title(), QString("Lunch"));
    }

    // An empty choice leaves the typed venue alone; otherwise the first place in the list supplies
    // both name and address, and any further ones are ignored.
    void chosenPlaceFillsTheVenue() {
        FormFixture f;
        f.form.setVenue("typed");
        f.form.placesChosen({});
        QCOMPARE(f.form.venue(), QString("typed"));
        f.form.placesChosen(
            {QVariantMap{{"id", "p2"}, {"name", "Phở Hòa"}, {"address", "260C Pasteur"}},
             QVariantMap{{"id", "p1"}, {"name", "Other"}, {"address", "x"}}});
        QCOMPARE(f.form.venue(), QString("Phở Hòa"));
        QCOMPARE(f.form.address(), QString("260C Pasteur"));
        f.form.setAddress("260C Pasteur, Q3"); // still editable
        QCOMPARE(f.form.address(), QString("260C Pasteur, Q3"));
    }
};

// Each test function builds its own fixture, so the order they run in carries no state from one to
// the next. The moc include after this supplies the meta-object code for the class above.
QTEST_MAIN(TestCreateMeeting)
#include "tst_create_meeting.moc"
