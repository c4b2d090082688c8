/*
 * Puts a MeetingDetailViewModel on top of a fixture's store and checks what the screen offers user
 * u1 and which requests its actions send. A test sets the meeting JSON, loads the store, then
 * gives the model the store and a meeting id; new JSON reaches the store only with the next load.
 * Tests of writes also register an answer under "METHOD path" before they act, then wait on the
 * event loop, because the request finishes later. Slots ending in _data fill the table for the
 * slot of the same name, which Qt Test runs once per row.
 */
#include "ViewFixture.h"
#include "meetings/MeetingDetailViewModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

using namespace rondevo;
using namespace rondevo::test;

namespace {

// "user:status" per member row.
QJsonArray membersOf(const QStringList& specs, int extraAccepted = 0) {
    QJsonArray members;
    // The first colon splits user from status: the second section call has no end index, so it
    // takes everything after that colon. A spec without a colon would give an empty status.
    for (const QString& spec : specs)
        members.append(memberJson(spec.section(':', 0, 0), spec.section(':', 1)));
    // Fillers get the ids x0, x1 and so on, which cannot clash with the u1, u2 style ids in the
    // specs. They only take up seats: "u2:accepted" with 4 extras makes 5 accepted members.
    for (int i = 0; i < extraAccepted; ++i)
        members.append(memberJson("x" + QString::number(i), "accepted"));
    return members;
}

// A poll for m1, the meeting id used by the table that needs it. It has no options, because that
// test asks only whether a poll is offered and not what it holds.
QJsonObject pollJson() {
    return {{"id", "p1"},
            {"meetingId", "m1"},
            {"options", QJsonArray{}},
            {"endsAt", "2025-03-02T00:00:00Z"},
            {"createdBy", "u2"}};
}

} // namespace

// Each data row and each plain test builds its own fixture and model, so a changed meeting, route
// or paused server does not carry over into the next one.
class TestMeetingDetail : public QObject {
    Q_OBJECT

private slots:
    // One row per place u1 can have in a meeting: organiser, accepted, pending, declined or not
    // listed. Values are streamed in the order of the columns, so a new column needs a value at
    // the same position in every row. The joinEnabled column is independent of showJoin: a private
    // meeting in planning expects it true although no join button shows.
    void sectionsFollowTheUsersPlace_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("createdBy");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<int>("extraAccepted");
        QTest::addColumn<int>("capacity"); // -1: none
        QTest::addColumn<bool>("poll");
        QTest::addColumn<bool>("showJoin");
        QTest::addColumn<bool>("joinEnabled");
        QTest::addColumn<bool>("showInvitation");
        QTest::addColumn<bool>("showTogether");
        QTest::addColumn<bool>("pollOffered");

        // Accepted members are u2 and three fillers, 4 of 5 seats, so joining is still possible.
        QTest::newRow("public, seats left") << "public"
                                            << "planning"
                                            << "u2" << QStringList{"u2:accepted"} << 3 << 5 << false
                                            << true << true << false << false << true;
        // One filler more makes 5 of 5. The join section stays visible and is only disabled.
        QTest::newRow("public, capacity reached")
            << "public"
            << "planning"
            << "u2" << QStringList{"u2:accepted"} << 4 << 5 << false << true << false << false
            << false << true;
        // Only u2 counts against the capacity of 2. If pending or declined members took a seat as
        // well, there would be 3 and joining would be off.
        QTest::newRow("pending and declined hold no seat")
            << "public"
            << "planning"
            << "u2" << QStringList{"u2:accepted", "u3:pending", "u4:declined"} << 0 << 2 << false
            << true << true << false << false << true;
        // Together with the next row this pins the limit used when a meeting has no capacity: 999
        // accepted members are still below it, 1000 reach it.
        QTest::newRow("no capacity: 999 accepted leave a seat")
            << "public"
            << "confirmed"
            << "u2" << QStringList{} << 999 << -1 << false << true << true << false << false
            << false;
        QTest::newRow("no capacity: 1000 accepted fill it")
            << "public"
            << "confirmed"
            << "u2" << QStringList{} << 1000 << -1 << false << true << false << false << false
            << false;
        // 49 seats are free, so here it is the status alone that disables joining.
        QTest::newRow("completed public event")
            << "public"
            << "completed"
            << "u2" << QStringList{"u2:accepted"} << 0 << 50 << false << true << false << false
            << false << false;
        // The join section depends on u1 having no accepted row, not on who created the meeting.
        // Being the organiser is still enough for the together section.
        QTest::newRow("organiser not listed as accepted still sees join")
            << "public"
            << "planning"
            << "u1" << QStringList{} << 0 << 10 << false << true << true << false << true << true;
        QTest::newRow("accepted member: no join")
            << "public"
            << "planning"
            << "u2" << QStringList{"u2:accepted", "u1:accepted"} << 0 << 10 << false << false
            << true << false << true << true;
        // A pending row does not count as having joined, so both ways in are shown at once, and
        // the together section with them.
        QTest::newRow("invited to a public event: join and invitation")
            << "public"
            << "planning"
            << "u2" << QStringList{"u2:accepted", "u1:pending"} << 0 << 10 << false << true << true
            << true << true << true;
        QTest::newRow("private invitation")
            << "private"
            << "confirmed"
            << "u2" << QStringList{"u2:accepted", "u1:pending"} << 0 << -1 << false << false << true
            << true << true << false;
        // A declined row closes the together section, while a pending one in the row above leaves
        // it open.
        QTest::newRow("declined: no invitation, no together")
            << "private"
            << "planning"
            << "u2" << QStringList{"u2:accepted", "u1:declined"} << 0 << -1 << false << false
            << true << false << false << true;
        // Being the organiser wins over the pending row: there is nobody to answer to, so no
        // invitation shows.
        QTest::newRow("organiser listed as pending: no invitation")
            << "private"
            << "planning"
            << "u1" << QStringList{"u1:pending"} << 0 << -1 << false << false << true << false
            << true << true;
        // With two rows for u1 the earlier one, accepted, is used. Had the later pending row been
        // used, showInvitation would be true.
        QTest::newRow("the first row of the user decides")
            << "private"
            << "planning"
            << "u2" << QStringList{"u1:accepted", "u1:pending"} << 0 << -1 << false << false << true
            << false << true << true;
        QTest::newRow("not invited to a private meeting")
            << "private"
            << "planning"
            << "u2" << QStringList{"u2:accepted"} << 0 << -1 << false << false << true << false
            << false << true;
        // Planning offers a poll without having one, as the rows above show; in other statuses the
        // meeting must already carry a poll. This row has one, so it is offered even though the
        // meeting is completed.
        QTest::newRow("a poll is offered in any status")
            << "private"
            << "completed"
            << "u1" << QStringList{} << 0 << -1 << true << false << false << false << true << true;
        // "Public" with a capital is not "public", so no join section appears.
        QTest::newRow("type is compared exactly")
            << "Public"
            << "planning"
            << "u2" << QStringList{} << 0 << -1 << false << false << true << false << false << true;
    }

    // Builds the meeting from the row, loads it and compares the five getters. QFETCH finds
    // columns by name and type, so both must match the _data slot.
    void sectionsFollowTheUsersPlace() {
        QFETCH(QString, type);
        QFETCH(QString, status);
        QFETCH(QString, createdBy);
        QFETCH(QStringList, members);
        QFETCH(int, extraAccepted);
        QFETCH(int, capacity);
        QFETCH(bool, poll);
        ViewFixture f;
        QJsonObject meeting = meetingJson("m1", "Phở", "2025-03-07", "19:30", status);
        meeting["type"] = type;
        meeting["createdBy"] = createdBy;
        meeting["members"] = membersOf(members, extraAccepted);
        // A negative number leaves the key out, which is how a meeting without a capacity looks to
        // the model. 0 would be sent as a real capacity.
        if (capacity >= 0)
            meeting["capacity"] = capacity;
        if (poll)
            meeting["poll"] = pollJson();
        // The meeting has to be in place before load(), since the store reads its snapshot then.
        f.setMeetings({meeting});
        f.load();
        MeetingDetailViewModel model;
        model.setStore(f.store.get());
        model.setMeetingID("m1");

        // Checked first because a model that finds no meeting also reports false for join,
        // invitation and together. Rows expecting false there could otherwise pass for the wrong
        // reason.
        QVERIFY(model.available());
        // QTEST compares the getter with the column of the given name and leaves the row at the
        // first mismatch.
        QTEST(model.showJoin(), "showJoin");
        QTEST(model.joinEnabled(), "joinEnabled");
        QTEST(model.showInvitation(), "showInvitation");
        QTEST(model.showTogether(), "showTogether");
        QTEST(model.pollOffered(), "pollOffered");
    }

    // What the meeting rules let the signed-in user (u1) change from this screen, and what it
    // says about seats.
    void changesOffered_data() {
        // The offered column holds the expected actions as words separated by blanks; an action
        // not named there must not be offered. An empty string therefore means that none of the
        // four is.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("createdBy");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<int>("capacity");    // -1: none
        QTest::addColumn<QString>("offered"); // of: edit cancel leave change
        QTest::addColumn<int>("seatsLeft");   // -1: no seats shown
        QTest::addColumn<QString>("joinNote");
        // Keeps the streaming order in one place so that the rows read like calls. A const char*
        // streamed into a row is stored as a QString, which is what the text columns need.
        const auto row = [](const char* name, const char* type, const char* status,
                            const char* createdBy, const QStringList& members, int capacity,
                            const char* offered, int seatsLeft, const char* joinNote) {
            QTest::newRow(name) << type << status << createdBy << members << capacity << offered
                                << seatsLeft << joinNote;
        };
        row("organiser, planning", "private", "planning", "u1", {"u1:accepted"}, -1, "edit cancel",
            -1, "");
        // Once a meeting is cancelled or completed, even its organiser can no longer edit or
        // cancel it.
        row("organiser, cancelled", "private", "cancelled", "u1", {"u1:accepted"}, -1, "", -1, "");
        row("organiser, completed", "private", "completed", "u1", {"u1:accepted"}, -1, "", -1, "");
        // Seats are the capacity minus the accepted members, here 5 - 1 = 4. The organiser's own
        // accepted row takes a seat like any other.
        row("organiser of an event", "public", "confirmed", "u1", {"u1:accepted"}, 5, "edit cancel",
            4, "");
        // A member of a private meeting can change the answer but not leave; leaving is offered
        // for the seat at a public event further down.
        row("accepted member", "private", "planning", "u2", {"u2:accepted", "u1:accepted"}, -1,
            "change", -1, "");
        row("declined member", "private", "confirmed", "u2", {"u2:accepted", "u1:declined"}, -1,
            "change", -1, "");
        // While the answer is still pending there is nothing to change. That first answer is given
        // through the invitation.
        row("invited, no answer yet", "private", "planning", "u2", {"u2:accepted", "u1:pending"},
            -1, "", -1, "");
        row("member of a cancelled meeting", "private", "cancelled", "u2",
            {"u2:accepted", "u1:accepted"}, -1, "", -1, "");
        // Two accepted members of 5 leave 3 seats.
        row("seat at an event", "public", "planning", "u2", {"u2:accepted", "u1:accepted"}, 5,
            "leave change", 3, "");
        // 2 - 2 = 0 seats. Zero is a number the screen shows, unlike the -1 that stands for no
        // seat display at all.
        row("passer-by, full event", "public", "planning", "u2", {"u2:accepted", "u3:accepted"}, 2,
            "", 0, "This event is full.");
        // The seats are still counted, 10 - 1 = 9, so the note here comes from the status and not
        // from a lack of seats. The same holds for the next row.
        row("passer-by, cancelled event", "public", "cancelled", "u2", {"u2:accepted"}, 10, "", 9,
            "This event has been cancelled.");
        row("passer-by, event over", "public", "completed", "u2", {"u2:accepted"}, 10, "", 9,
            "This event has already taken place.");
    }
    // Runs the same setup as the sections test, then checks each permission in both directions:
    // true if its word is in the row, false if it is not.
    void changesOffered() {
        QFETCH(QString, type);
        QFETCH(QString, status);
        QFETCH(QString, createdBy);
        QFETCH(QStringList, members);
        QFETCH(int, capacity);
        QFETCH(QString, offered);
        QFETCH(int, seatsLeft);
        QFETCH(QString, joinNote);
        ViewFixture f;
        QJsonObject meeting = meetingJson("m1", "Phở", "2025-03-07", "19:30", status);
        meeting["type"] = type;
        meeting["createdBy"] = createdBy;
        meeting["members"] = membersOf(members);
        if (capacity >= 0)
            meeting["capacity"] = capacity;
        f.setMeetings({meeting});
        f.load();
        MeetingDetailViewModel model;
        model.setStore(f.store.get());
        model.setMeetingID("m1");
        // Without SkipEmptyParts an empty string would split into one empty word instead of an
        // empty list.
        const QStringList expected = offered.split(' ', Qt::SkipEmptyParts);
        QCOMPARE(model.canEdit(), expected.contains("edit"));
        QCOMPARE(model.canCancel(), expected.contains("cancel"));
        QCOMPARE(model.canLeave(), expected.contains("leave"));
        QCOMPARE(model.canChangeAnswer(), expected.contains("change"));
        QCOMPARE(model.hasSeats(), seatsLeft >= 0);
        // The -1 is only this table's marker, so the getter is compared just where seats are
        // shown.
        if (seatsLeft >= 0)
            QCOMPARE(model.seatsLeft(), seatsLeft);
        QCOMPARE(model.joinNote(), joinNote);
        // The meeting carries only the organiser's id; the names for u1 and u2 come from the
        // fixture's data. A third organiser in the table would need this line extended.
        QCOMPARE(model.organiserName(), createdBy == "u1" ? QString("Linh") : QString("Minh"));
        QCOMPARE(model.isOrganiser(), createdBy == "u1");
        QCOMPARE(model.isCancelled(), status == "cancelled");
    }

    // Each change goes to its route; an answer is turned into the other one.
    void changesGoToTheirRoutes_data() {
        // The request text serves twice: as the key under which the answer is registered and as
        // the entry looked for in the server log. It must match method and path exactly.
        QTest::addColumn<QString>("createdBy");
        QTest::addColumn<QString>("ownAnswer");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QJsonObject>("body");
        // The change action takes no argument. The model has to read the own answer from the
        // snapshot and send the opposite, so this row and the next differ in both ownAnswer and
        // body.
        QTest::newRow("accepted changes to declined")
            << "u2"
            << "accepted"
            << "change"
            << "PATCH /api/rondevo/meetings/m1/respond" << QJsonObject{{"status", "declined"}};
        QTest::newRow("declined changes to accepted")
            << "u2"
            << "declined"
            << "change"
            << "PATCH /api/rondevo/meetings/m1/respond" << QJsonObject{{"status", "accepted"}};
        // Leaving and cancelling have nothing to say beyond the path, so their body is an empty
        // object.
        QTest::newRow("leave") << "u2"
                               << "accepted"
                               << "leave"
                               << "POST /api/rondevo/meetings/m1/leave" << QJsonObject{};
        QTest::newRow("cancel") << "u1"
                                << "accepted"
                                << "cancel"
                                << "POST /api/rondevo/meetings/m1/cancel" << QJsonObject{};
    }
    // Picks the model's method by the action column, waits for the request and then checks what
    // was sent. Any action other than "change" or "leave" falls through to cancelling.
    void changesGoToTheirRoutes() {
        QFETCH(QString, createdBy);
        QFETCH(QString, ownAnswer);
        QFETCH(QString, action);
        QFETCH(QString, request);
        QFETCH(QJsonObject, body);
        ViewFixture f;
        QJsonObject meeting = meetingJson("m1");
        // Public with free seats, because leaving is offered to a member of such an event.
        meeting["type"] = "public";
        meeting["capacity"] = 10;
        meeting["createdBy"] = createdBy;
        // In the cancel row createdBy is u1 as well, so the list holds two u1 rows. Both say
        // accepted, so it makes no difference which one is used.
        meeting["members"] = membersOf({createdBy + ":accepted", "u1:" + ownAnswer});
        f.setMeetings({meeting});
        f.load();
        MeetingDetailViewModel model;
        model.setStore(f.store.get());
        model.setMeetingID("m1");
        f.routes[request] = {200, "{\"ok\":true}"};
        if (action == "change")
            model.changeAnswer();
        else if (action == "leave")
            model.leave();
        else
            model.cancelMeeting();
        // The request must be in the log before its body is read below: indexOf would give -1 for
        // a missing entry, which is no valid position.
        QTRY_COMPARE(f.count(request), 1);
        QTRY_VERIFY(!model.busy());
        // The log and the list of requests run in parallel, so the position of the text in one
        // finds the full request in the other.
        QCOMPARE(bodyOf(f.server.requests().at(f.server.log().indexOf(request))), body);
        QVERIFY(!f.store->hasError());
    }

    // Two meetings, one complete and one with unreadable values, are shown by the same model in
    // turn. This covers both the formatting and the fallbacks.
    void summaryLines() {
        ViewFixture f;
        // The status is in capitals on purpose; it must come out as "Planning".
        QJsonObject meeting = meetingJson("m1", "Phở tối", "2025-03-07", "19:30", "PLANNING");
        meeting["type"] = "public";
        meeting["description"] = "Bring friends";
        meeting["venueName"] = "Phở Hòa";
        // Neither the date nor the time can be parsed, and the status is unknown. All three must
        // still produce readable text.
        QJsonObject bare = meetingJson("m2", "Bare", "bad date", "7pm", "on the way");
        f.setMeetings({meeting, bare});
        f.load();
        MeetingDetailViewModel model;
        model.setStore(f.store.get());
        model.setMeetingID("m1");
        QCOMPARE(model.emoji(), QString("🍜"));
        QCOMPARE(model.title(), QString("Phở tối"));
        QVERIFY(model.hasDescription());
        // The day as the interface language writes it, Vietnam's wall clock as it is.
        QCOMPARE(model.dateLine(), QString("Thứ Sáu, 7 tháng 3, 2025 · 19:30 (UTC+7)"));
        // Until here the model used Vietnamese, its language without a call to setLanguage.
        // Switching rewrites the day but leaves the time and zone part unchanged.
        model.setLanguage("en");
        QCOMPARE(model.dateLine(), QString("Friday, March 7, 2025 · 19:30 (UTC+7)"));
        QCOMPARE(model.typeTitle() + " · " + model.statusTitle(), QString("Public · Planning"));
        QVERIFY(model.hasVenueName());
        QCOMPARE(model.venueName(), QString("Phở Hòa"));
        QVERIFY(!model.hasVenueAddress());

        // Changing the id replaces the whole content, so neither the description nor the venue of
        // m1 may linger.
        model.setMeetingID("m2");
        QVERIFY(!model.hasDescription() && !model.hasVenueName());
        // An unreadable date and time are passed through as they came, with the separator and zone
        // still added. The unknown status is shown with each word capitalised.
        QCOMPARE(model.dateLine(), QString("bad date · 7pm (UTC+7)"));
        QCOMPARE(model.typeTitle() + " · " + model.statusTitle(), QString("Private · On The Way"));
    }

    void shareText_data() {
        // The address is a QJsonValue so that null can stand for a meeting without one.
        QTest::addColumn<QJsonValue>("address");
        QTest::addColumn<QString>("text");
        QTest::newRow("with an address")
            << QJsonValue("12 Lê Lợi") << QString("🍜 Phở\n2025-03-07 19:30 (UTC+7)\n12 Lê Lợi");
        // The line break after the time is there even if no address follows it.
        QTest::newRow("without: ends with the line break")
            << QJsonValue() << QString("🍜 Phở\n2025-03-07 19:30 (UTC+7)\n");
    }

    // Unlike the date line on the screen, the shared text keeps date and time in the form they
    // have in the JSON.
    void shareText() {
        QFETCH(QJsonValue, address);
        QFETCH(QString, text);
        ViewFixture f;
        QJsonObject meeting = meetingJson("m1", "Phở");
        // For null the key is left out instead of being sent as a null value.
        if (!address.isNull())
            meeting["venueAddress"] = address;
        f.setMeetings({meeting});
        f.load();
        MeetingDetailViewModel model;
        model.setStore(f.store.get());
        model.setMeetingID("m1");
        QCOMPARE(model.shareText(), text);

        // No share sheet on the desktop: the text goes to the clipboard, and the screen says so.
        QSignalSpy shared(&model, &MeetingDetailViewModel::shared);
        // The signal is expected during the call itself, so the spy is read at once without
        // waiting.
        model.share();
        QCOMPARE(shared.size(), 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    // Members are listed whatever their answer, u1 included, and in the order of the snapshot.
    void membersListEveryParticipant() {
        ViewFixture f;
        QJsonObject meeting = meetingJson("m1");
        meeting["members"] = membersOf({"u2:pending", "u1:declined", "u9:pending"});
        f.setMeetings({meeting});
        f.load();
        MeetingDetailViewModel model;
        model.setStore(f.store.get());
        model.setMeetingID("m1");
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QCOMPARE(model.members()->ids(), (QStringList{"u2", "u1", "u9"}));
        QCOMPARE(model.members()->get(0).value("name").toString(), QString("Minh"));
        QCOMPARE(model.members()->get(1).value("statusTitle").toString(), QString("Declined"));
        // No name is known for u9, so the general word "Member" takes its place.
        QCOMPARE(model.members()->get(2).value("name").toString(), QString("Member"));
        QCOMPARE(model.acceptedCount(), 0); // the header counts only accepted members
    }

    void unavailableUntilTheSnapshotHoldsIt() {
        ViewFixture f;
        // Only a public meeting is loaded, so the id m1 set below finds nothing.
        f.setPublicMeetings({meetingJson("pub", "Open to all")});
        f.load();
        MeetingDetailViewModel model;
        model.setStore(f.store.get());
        model.setMeetingID("m1");
        QVERIFY(!model.available());
        QCOMPARE(model.members()->count(), 0);

        // Found among the public meetings as well.
        model.setMeetingID("pub");
        QVERIFY(model.available());
        QCOMPARE(model.title(), QString("Open to all"));

        // Gone from the snapshot: the screen switches to the card.
        f.setPublicMeetings({});
        // The model is not touched here; it must notice the new snapshot through the store.
        f.reload();
        QVERIFY(!model.available());
        QVERIFY(!model.showJoin() && !model.showTogether() && !model.showInvitation());
    }

    // Holds the answer back on the server so that the time between sending and finishing can be
    // examined.
    void joinPostsAndHoldsBusyUntilDone() {
        ViewFixture f;
        // The blank in the id shows that it is escaped in the path: "m 1" has to arrive as
        // "m%201".
        QJsonObject meeting = meetingJson("m 1");
        meeting["type"] = "public";
        f.setMeetings({meeting});
        f.load();
        MeetingDetailViewModel model;
        model.setStore(f.store.get());
        model.setMeetingID("m 1");
        const QString path = "POST /api/rondevo/meetings/m%201/join-public";
        f.routes[path] = {200, "{\"ok\":true}"};

        // Pausing comes before join(), otherwise the answer could arrive before the busy state is
        // checked. A paused server still logs requests, as the count below relies on.
        f.server.pause();
        model.join();
        QVERIFY(model.busy());
        QTRY_COMPARE(f.count(path), 1);
        // Both calls are dropped, not queued: after the server resumes there is still one join and
        // no respond request.
        model.join(); // one request at a time from this screen
        model.accept();
        f.server.resume();
        QTRY_VERIFY(!model.busy());
        QCOMPARE(f.count(path), 1);
        QCOMPARE(f.server.log().filter("/respond").size(), 0);
        // A join has no data to send, yet the body is an empty JSON object and not an empty
        // string.
        QCOMPARE(f.server.requests().at(f.server.log().indexOf(path)).body, QByteArray("{}"));
        QVERIFY(!f.store->hasError());
    }

    void respondSendsTheAnswer_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("together");
        // The together column is what the section should show once the answer has been saved.
        QTest::newRow("accept") << true << "accepted" << true;
        QTest::newRow("decline: no longer a member") << false << "declined" << false;
    }

    // Answers a pending invitation and checks both the request and the screen afterwards.
    void respondSendsTheAnswer() {
        QFETCH(bool, accept);
        QFETCH(QString, status);
        QFETCH(bool, together);
        ViewFixture f;
        QJsonObject meeting = meetingJson("m1");
        meeting["members"] = membersOf({"u2:accepted", "u1:pending"});
        f.setMeetings({meeting});
        f.load();
        MeetingDetailViewModel model;
        model.setStore(f.store.get());
        model.setMeetingID("m1");
        QVERIFY(model.showInvitation());

        f.routes["PATCH /api/rondevo/meetings/m1/respond"] = {200, "{\"ok\":true}"};
        // The server's meeting is changed before the model acts. The test does not reload by
        // itself, so the new answer must be visible by the time busy clears.
        meeting["members"] = membersOf({"u2:accepted", "u1:" + status});
        f.setMeetings({meeting});
        accept ? model.accept() : model.decline();
        QVERIFY(model.busy());
        QTRY_VERIFY(!model.busy());

        const auto& request = f.server.requests().at(
            f.server.log().indexOf("PATCH /api/rondevo/meetings/m1/respond"));
        QCOMPARE(bodyOf(request), (QJsonObject{{"status", status}}));
        QVERIFY(!model.showInvitation());
        QCOMPARE(model.showTogether(), together);
        // u2 counts in both rows, and u1 joins the count only after accepting.
        QCOMPARE(model.acceptedCount(), accept ? 2 : 1);
    }

    // Covers a rejected write: the reason goes to the store, and the screen is ready for another
    // attempt.
    void failedWriteGoesToTheAlert() {
        ViewFixture f;
        QJsonObject meeting = meetingJson("m1");
        meeting["type"] = "public";
        f.setMeetings({meeting});
        f.load();
        MeetingDetailViewModel model;
        model.setStore(f.store.get());
        model.setMeetingID("m1");
        f.routes["POST /api/rondevo/meetings/m1/join-public"] = {
            409, "{\"error\":\"This event is full\"}"};
        // Calling runAction directly gives a result to wait for. Its value is true even though the
        // route answers 409, so the failure has to be read from the store's error.
        QVERIFY(await(model.runAction(rondevo::api::Route::joinPublicMeeting)).value);
        QCOMPARE(f.store->error(), QString("This event is full"));
        QVERIFY(!model.busy());
        // Join is still shown because the failed request left u1 without an accepted row.
        QVERIFY(model.showJoin());
    }

    // The model may be destroyed while its request is under way, and the outcome must still reach
    // the store.
    void writeOutlivesTheScreen() {
        ViewFixture f;
        QJsonObject meeting = meetingJson("m1");
        meeting["members"] = membersOf({"u1:pending"});
        f.setMeetings({meeting});
        f.load();
        // Kept on the heap so that the test can destroy it at a chosen moment, before the fixture
        // and its store.
        auto model = std::make_unique<MeetingDetailViewModel>();
        model->setStore(f.store.get());
        model->setMeetingID("m1");
        f.routes["PATCH /api/rondevo/meetings/m1/respond"] = {500, "{\"error\":\"Later\"}"};
        f.server.pause();
        model->decline();
        // Waits until the request has reached the paused server, so that the model is destroyed
        // with a write truly in progress.
        QTRY_COMPARE(f.count("PATCH /api/rondevo/meetings/m1/respond"), 1);
        model.reset(); // the user went back before the answer came
        f.server.resume();
        // The error text can only come from the held-back answer, which shows that it was handled
        // without the model.
        QTRY_COMPARE(f.store->error(), QString("Later"));
    }
};

// Creates the application object that the clipboard and the event loop need. The .moc include
// follows because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMeetingDetail)
#include "tst_meeting_detail.moc"
