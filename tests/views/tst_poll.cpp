/*
 * Drives a PollViewModel through the meeting poll's screens against a scripted server and a clock
 * that moves when a test advances it. A test builds a meeting and a catalogue as JSON, lets
 * PollFixture load them into the store, then acts on the model and reads back its texts, flags and
 * rows. What the server returns is set beforehand: setMeetings() for the data a refresh brings,
 * routes for the answers to votes and additions. Waits such as the search pause and the poll's
 * countdown run on the store's clock, so a test passes through them without real time going by.
 */
#include "ViewFixture.h"
#include "planning/PollViewModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace rondevo;
using namespace rondevo::test;
using namespace std::chrono_literals;

namespace {

// The fixture's clock starts at 2025-03-01T00:00:00Z.
const QString openUntil = "2025-03-02T00:00:00Z";
const QString closedAt = "2025-03-01T00:00:00Z"; // closed from that very instant

// The places share one position and rating, so id, name, address and category are what tells them
// apart here.
QJsonObject placeJson(const QString& id, const QString& name, const QString& address = "1 Lê Lợi",
                      const QString& category = "Quán ăn") {
    return {{"id", id},
            {"name", name},
            {"address", address},
            {"category", category},
            {"lat", 10.77},
            {"lng", 106.70},
            {"image", ""},
            {"rating", 4.5},
            {"avgDistance", "1 km"}};
}

// Gives ids p0 to p(n-1), each number repeated in the name: numberedPlaces(3) holds "Place 0",
// "Place 1" and "Place 2". The tests count on that pairing when they go from an id to a name.
QJsonArray numberedPlaces(int n, const QString& name = "Place") {
    QJsonArray places;
    for (int i = 0; i < n; ++i)
        places.append(placeJson("p" + QString::number(i), name + " " + QString::number(i)));
    return places;
}

// The votes are user ids, so the number of votes is the length of the array.
QJsonObject option(const QString& locationId, const QJsonArray& votes) {
    return {{"locationId", locationId}, {"votes", votes}};
}

// The default id holds a slash on purpose of the request path: it has to arrive escaped, as
// poll%2F1, or the routes set up by the voting tests do not match.
QJsonObject pollJson(const QString& endsAt, const QJsonArray& options,
                     const QString& id = "poll/1") {
    return {{"id", id},
            {"meetingId", "m1"},
            {"options", options},
            {"endsAt", endsAt},
            {"createdBy", "u2"}};
}

// Meeting m1, organised by u2 unless said; the user is u1.
QJsonObject pollMeeting(const QString& status, const QJsonValue& poll, const QString& role,
                        const QString& id = "m1") {
    // u2 is an accepted member in each case. As "organiser" the user u1 becomes the creator
    // without a member entry, as "outsider" u1 appears nowhere, and any other role is passed on as
    // u1's member status.
    QJsonObject meeting = meetingJson(id, "Ăn tối", "2025-03-07", "19:30", status);
    QJsonArray members{memberJson("u2", "accepted")};
    if (role == "organiser")
        meeting["createdBy"] = "u1";
    else if (role != "outsider")
        members.append(memberJson("u1", role));
    meeting["members"] = members;
    // A null poll leaves the key out of the meeting altogether instead of sending a null.
    if (!poll.isNull())
        meeting["poll"] = poll;
    return meeting;
}

struct PollFixture : ViewFixture {
    PollViewModel poll;

    // The catalogue and the meeting must be in place before load(), which brings them into the
    // store. The meeting's own id is used for the model, so a test may pass another id than m1.
    void open(const QJsonObject& meeting, const QJsonArray& places = numberedPlaces(3)) {
        appData["locations"] = places;
        setMeetings({meeting});
        load();
        poll.setStore(store.get());
        poll.setMeetingID(meeting.value("id").toString());
        poll.appear();
        // As long as the search pause. A test that counts from the clock's start has to do without
        // this step: 300 ms in, a poll that ends 24 hours after the start has less than 24 hours
        // left.
        clock.advance(300ms);
    }
    // Looks the row up anew and returns a copy, so call it again after a vote or a refresh; a map
    // kept from before does not change.
    QVariantMap optionRow(const QString& id) const {
        return poll.options()->get(poll.options()->indexOf(id));
    }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot named with _data supplies the rows for its
// namesake. Each test, and each row, builds its own PollFixture, so store, server and clock start
// afresh.
class TestPoll : public QObject {
    Q_OBJECT

private slots:
    // Who may vote and suggest, by the meeting's status, the poll's state and the user's part.
    void enableRules_data() {
        // Voting takes an open poll, a meeting not completed, and a user who organises or has
        // accepted. Suggestions show while the meeting is in planning, and are enabled for the
        // same users unless the poll has closed; no poll at all counts as not closed. The header
        // follows the poll alone, so the completed meeting with an open poll still asks for a
        // vote.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("pollState"); // none, open, closed
        QTest::addColumn<QString>("role");      // organiser, accepted, pending, declined, outsider
        QTest::addColumn<bool>("voteEnabled");
        QTest::addColumn<bool>("showsSuggest");
        QTest::addColumn<bool>("suggestEnabled");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<QString>("header");
        const QString open = "Vote for your favorite", closed = "Poll closed";
        QTest::newRow("planning, no poll, organiser")
            << "planning"
            << "none"
            << "organiser" << false << true << true << false << "";
        QTest::newRow("planning, open, accepted")
            << "planning"
            << "open"
            << "accepted" << true << true << true << false << open;
        QTest::newRow("planning, open, pending")
            << "planning"
            << "open"
            << "pending" << false << true << false << true << open;
        QTest::newRow("planning, open, declined")
            << "planning"
            << "open"
            << "declined" << false << true << false << true << open;
        QTest::newRow("planning, open, outsider")
            << "planning"
            << "open"
            << "outsider" << false << true << false << true << open;
        QTest::newRow("planning, closed, organiser")
            << "planning"
            << "closed"
            << "organiser" << false << true << false << false << closed;
        QTest::newRow("confirmed, open, accepted")
            << "confirmed"
            << "open"
            << "accepted" << true << false << false << false << open;
        QTest::newRow("confirmed, closed, accepted")
            << "confirmed"
            << "closed"
            << "accepted" << false << false << false << false << closed;
        QTest::newRow("completed, open, organiser")
            << "completed"
            << "open"
            << "organiser" << false << false << false << false << open;
    }
    void enableRules() {
        QFETCH(QString, status);
        QFETCH(QString, pollState);
        QFETCH(QString, role);
        QFETCH(bool, voteEnabled);
        QFETCH(bool, showsSuggest);
        QFETCH(bool, suggestEnabled);
        QFETCH(bool, notice);
        QFETCH(QString, header);
        PollFixture f;
        const QJsonValue poll = pollState == "none"
                                    ? QJsonValue()
                                    : pollJson(pollState == "open" ? openUntil : closedAt,
                                               {option("p0", {"u2"}), option("p1", {})});
        f.open(pollMeeting(status, poll, role));
        QVERIFY(f.poll.available());
        QCOMPARE(f.poll.hasPoll(), pollState != "none");
        if (f.poll.hasPoll())
            QCOMPARE(f.poll.voteHeader(), header);
        QCOMPARE(f.poll.options()->count(), pollState == "none" ? 0 : 2);
        // Without a poll there are no rows to go through, and the count above is what covers that
        // case.
        for (const QString& id : f.poll.options()->ids())
            QCOMPARE(f.optionRow(id).value("enabled").toBool(), voteEnabled);
        QCOMPARE(f.poll.showsSuggest(), showsSuggest);
        // All three catalogue places are suggested, p0 and p1 included, although they are already
        // options of the poll.
        QCOMPARE(f.poll.suggestions()->count(), showsSuggest ? 3 : 0);
        QCOMPARE(f.poll.suggestEnabled(), suggestEnabled);
        // The map button does not depend on the meeting's status: for "confirmed, open, accepted"
        // it is enabled while the suggestions are hidden.
        QCOMPARE(f.poll.chooseMapEnabled(), pollState != "closed" && !notice);
        QCOMPARE(!f.poll.canParticipate(), notice);

        // Choosing follows the same rule, and "Add to poll" needs a choice besides.
        QVERIFY(!f.poll.addEnabled());
        // p2 is in the catalogue but not in the poll. Where suggesting is disabled the call has no
        // effect, so the selection stays empty and "Add to poll" stays off.
        f.poll.toggle("p2");
        QCOMPARE(f.poll.selected().size(), suggestEnabled ? 1 : 0);
        QCOMPARE(f.poll.addEnabled(), suggestEnabled);
    }

    // While a vote is on its way every control waits; a failure goes to the store's alert.
    void busyDisablesEverything() {
        PollFixture f;
        f.open(pollMeeting("planning", pollJson(openUntil, {option("p0", {})}), "accepted"));
        // With a place chosen, "Add to poll" would be enabled, so finding it disabled below can
        // only come from the vote under way.
        f.poll.toggle("p1");
        f.routes["POST /api/rondevo/polls/poll%2F1/vote"] = {409,
                                                             "{\"error\":\"The poll is closed\"}"};
        // Holds back the answer so that the busy state lasts long enough to be looked at. vote()
        // starts the request and returns at once, unlike runVote(), which the other tests await.
        f.server.pause();
        f.poll.vote("p0");
        QTRY_VERIFY(f.poll.busy());
        QVERIFY(!f.optionRow("p0").value("enabled").toBool());
        QVERIFY(!f.poll.suggestEnabled() && !f.poll.chooseMapEnabled() && !f.poll.addEnabled());
        f.server.resume();
        QTRY_VERIFY(!f.poll.busy());
        QCOMPARE(f.store->error(), QString("The poll is closed"));
        // The refused vote leaves the choice of p1 in place, so both controls come back as they
        // were.
        QVERIFY(f.optionRow("p0").value("enabled").toBool() && f.poll.addEnabled());
    }

    // A vote, then a vote for another option: the same request each time, escaped, each
    // followed by a refresh that shows the new counts.
    void voteAndMoveTheVote() {
        PollFixture f;
        f.open(pollMeeting(
            "planning", pollJson(openUntil, {option("p0", {"u2"}), option("p1", {})}), "accepted"));
        const QString path = "POST /api/rondevo/polls/poll%2F1/vote";
        f.routes[path] = {200, "{\"ok\":true}"};
        QCOMPARE(f.optionRow("p0").value("votes").toInt(), 1);
        QVERIFY(!f.optionRow("p0").value("voted").toBool());

        // The scripted answer to the vote carries no counts. The new ones come with the refresh
        // that follows, so the meeting has to be changed before the vote is sent.
        f.setMeetings({pollMeeting(
            "planning", pollJson(openUntil, {option("p0", {"u2", "u1"}), option("p1", {})}),
            "accepted")});
        QVERIFY(await(f.poll.runVote("p0")).value);
        // The log and the recorded requests run in parallel, so the last position of the path in
        // the log finds the body of the latest vote.
        QCOMPARE(bodyOf(f.server.requests().at(f.server.log().lastIndexOf(path))),
                 (QJsonObject{{"locationId", "p0"}}));
        QCOMPARE(f.optionRow("p0").value("votes").toInt(), 2);
        QVERIFY(f.optionRow("p0").value("voted").toBool());

        f.setMeetings({pollMeeting(
            "planning", pollJson(openUntil, {option("p0", {"u2"}), option("p1", {"u1"})}),
            "accepted")});
        QVERIFY(await(f.poll.runVote("p1")).value);
        QCOMPARE(f.count(path), 2);
        QCOMPARE(bodyOf(f.server.requests().at(f.server.log().lastIndexOf(path))),
                 (QJsonObject{{"locationId", "p1"}}));
        QVERIFY(!f.optionRow("p0").value("voted").toBool());
        QVERIFY(f.optionRow("p1").value("voted").toBool());
        QVERIFY(!f.store->hasError() && !f.poll.busy());
    }

    // 40 rows a page over the matches; a new search returns to 40, 300 ms after the last
    // keystroke; a search of blanks lists the whole catalogue.
    void countsAreGroupedInTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("count");
        QTest::newRow("English") << "en"
                                 << "Showing 40 of 1,200 places";
        QTest::newRow("Vietnamese") << "vi"
                                    << "Showing 40 of 1.200 places";
    }
    // The catalogue has to pass a thousand places for a group separator to appear: 1200 reads
    // "1,200" in English and "1.200" in Vietnamese.
    void countsAreGroupedInTheInterfaceLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, count);
        QLocale::setDefault(QLocale(language)); // as the interface sets it
        PollFixture f;
        f.open(pollMeeting("planning", QJsonValue(), "organiser"), numberedPlaces(1200, "Phở"));
        QCOMPARE(f.poll.resultCountText(), count);
        // The default locale belongs to the whole process, so it is put back for the tests that
        // follow.
        QLocale::setDefault(QLocale::c());
    }

    void pagingAndSearch() {
        PollFixture f;
        QJsonArray places = numberedPlaces(100, "Phở");
        for (int i = 0; i < 30; ++i)
            places.append(placeJson("b" + QString::number(i), "Bún " + QString::number(i),
                                    "2 Hàm Nghi", "Bún"));
        // 100 places named Phở and 30 named Bún make the 130 of the first count.
        f.open(pollMeeting("planning", QJsonValue(), "organiser"), places);
        QCOMPARE(f.poll.resultCountText(), QString("Showing 40 of 130 places"));
        QCOMPARE(f.poll.suggestions()->count(), 40);

        f.poll.setSearchText("pho");
        f.clock.advance(200ms);
        f.poll.setSearchText("PHO ");
        // 499 ms after the first keystroke but 299 ms after the second: the old count still
        // standing shows that the second one restarted the wait.
        f.clock.advance(299ms);
        QCOMPARE(f.poll.matchCount(), 130); // not yet
        f.clock.advance(1ms);
        // "PHO " finds "Phở": case, accents and the blank at the end make no difference.
        QCOMPARE(f.poll.resultCountText(), QString("Showing 40 of 100 places"));
        QVERIFY(f.poll.canLoadMore());
        f.poll.loadMore();
        QCOMPARE(f.poll.resultCountText(), QString("Showing 80 of 100 places"));
        f.reload(); // a refresh keeps the page
        QCOMPARE(f.poll.suggestions()->count(), 80);
        // The page grows by 40 up to the number of matches: 40, 80, then 100 and not 120.
        f.poll.loadMore();
        QCOMPARE(f.poll.resultCountText(), QString("Showing 100 of 100 places"));
        QVERIFY(!f.poll.canLoadMore());
        QCOMPARE(f.poll.suggestions()->ids().first(), QString("p0")); // catalogue order

        f.poll.setSearchText("bun");
        f.clock.advance(300ms);
        QCOMPARE(f.poll.resultCountText(), QString("Showing 30 of 30 places"));
        f.poll.setSearchText("ham nghi"); // the address, folded
        f.clock.advance(300ms);
        QCOMPARE(f.poll.matchCount(), 30);

        // The page had grown to 100 under "pho"; with all 130 places listed again it is back at
        // 40.
        f.poll.setSearchText("   ");
        f.clock.advance(300ms);
        QCOMPARE(f.poll.resultCountText(), QString("Showing 40 of 130 places"));

        f.poll.setSearchText("no such place");
        f.clock.advance(300ms);
        QVERIFY(f.poll.showsNoPlaces());
        QCOMPARE(f.poll.noPlacesText(), QString("No places match your search."));
        QCOMPARE(f.poll.resultCountText(), QString("Showing 0 of 0 places"));
    }

    void emptyCatalogue() {
        PollFixture f;
        // No search is active here, so the text differs from the one for a search without matches.
        f.open(pollMeeting("planning", QJsonValue(), "organiser"), {});
        QVERIFY(f.poll.showsNoPlaces());
        QCOMPARE(f.poll.noPlacesText(), QString("No places available yet."));
    }

    // At most 20 chosen; the choice survives searching and is what "Add to poll" sends. Success
    // empties it; a failure keeps it for another try.
    void chooseAndAdd() {
        PollFixture f;
        // The slash in the meeting's id must be escaped in the path, as m%2F1.
        f.open(pollMeeting("planning", QJsonValue(), "organiser", "m/1"), numberedPlaces(30));
        // p0 to p19 fill the selection; the 21st call, for p20, is ignored.
        for (int i = 0; i < 21; ++i)
            f.poll.toggle("p" + QString::number(i));
        QCOMPARE(f.poll.selected().size(), 20);
        QVERIFY(!f.poll.selected().contains("p20"));
        // A second toggle takes a place out, which makes room for p20: 20 - 1 + 1 = 20.
        f.poll.toggle("p3");
        QCOMPARE(f.poll.selected().size(), 19);
        f.poll.toggle("p20");
        QCOMPARE(f.poll.selectedCountText(), QString("20 selected"));
        f.poll.setSearchText("Place 25");
        f.clock.advance(300ms);
        QCOMPARE(f.poll.selected().size(), 20); // filtered out, still chosen

        const QString path = "POST /api/rondevo/meetings/m%2F1/poll";
        f.routes[path] = {
            403,
            "{\"error\":\"Only the organizer or accepted members can take part in the poll\"}"};
        // The awaited value is true even though the server answers 403, so a refusal has to be
        // read from the store's error.
        QVERIFY(await(f.poll.runAdd()).value);
        QCOMPARE(f.poll.selected().size(), 20);
        QVERIFY(f.store->hasError() && !f.poll.busy());
        // Clears the first failure, so the next check of hasError() speaks for the second attempt.
        f.store->clearError();

        f.routes[path] = {200, "{}"}; // no pollId: accepted all the same
        // Copied before sending, because success empties the selection.
        const QStringList sent = f.poll.selected();
        QVERIFY(await(f.poll.runAdd()).value);
        QVERIFY(!f.store->hasError());
        QVERIFY(f.poll.selected().isEmpty());
        // JSON arrays compare position by position, so the ids must go out in the order of
        // selected().
        QJsonArray expected;
        for (const QString& id : sent)
            expected.append(id);
        QCOMPARE(bodyOf(f.server.requests().at(f.server.log().lastIndexOf(path))),
                 (QJsonObject{{"locationIds", expected}}));
        // Refreshed afterwards, without the catalogue.
        const QStringList after = f.server.log().mid(f.server.log().lastIndexOf(path) + 1);
        QVERIFY(after.contains("GET /api/rondevo/app-data?includeLocations=false"));
    }

    // A closed poll names the place the server confirmed; an option whose place the catalogue
    // lacks reads "Place" with no address.
    void closedPollAndMissingPlace() {
        PollFixture f;
        QJsonObject meeting = pollMeeting(
            "confirmed", pollJson(closedAt, {option("p1", {"u1", "u2"}), option("gone", {"u3"})}),
            "accepted");
        meeting["confirmedLocationId"] = "p1";
        // The default catalogue holds p0 to p2, so p1 has a name to show and "gone" has none.
        f.open(meeting);
        QCOMPARE(f.poll.voteHeader(), QString("Poll closed"));
        QCOMPARE(f.poll.winnerName(), QString("Place 1"));
        QVERIFY(f.optionRow("p1").value("winner").toBool());
        QVERIFY(!f.optionRow("gone").value("winner").toBool());
        QCOMPARE(f.optionRow("gone").value("name").toString(), QString("Place"));
        QCOMPARE(f.optionRow("gone").value("address").toString(), QString());
        QVERIFY(!f.poll.showsSuggest());
    }

    // Who voted for each place, the user first and marked as such.
    void votersAreNamed() {
        PollFixture f;
        f.open(pollMeeting("planning",
                           pollJson(openUntil, {option("p0", {"u2", "u1"}), option("p1", {"u9"}),
                                                option("p2", {})}),
                           "accepted"));
        // The votes list u2 before u1, yet the text starts with the user.
        QCOMPARE(f.optionRow("p0").value("voters").toString(), QString("You, Minh"));
        QCOMPARE(f.optionRow("p1").value("voters").toString(), QString("Member")); // unknown
        QCOMPARE(f.optionRow("p2").value("voters").toString(), QString());
    }

    // The end of the poll and the time left, on the store's clock; at the end it closes on
    // screen without waiting for a refresh.
    void countdownRunsToTheEnd_data() {
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<QString>("countdown");
        QTest::addColumn<bool>("open");
        // The poll ends 2025-03-02T00:00:00Z, 24 hours after the fixture's start.
        QTest::newRow("at the start") << 0 << "24 h 00 min left" << true;
        // 86400 - 5400 = 81000 s, which is 22 h 30 min. While hours are left, seconds are not
        // shown.
        QTest::newRow("an hour and a half on") << 5400 << "22 h 30 min left" << true;
        // 185 s is 3 min 5 s. Under an hour the seconds appear, padded to two digits; under a
        // minute they stand alone.
        QTest::newRow("a few minutes before") << 86400 - 185 << "3 min 05 s left" << true;
        QTest::newRow("a second before") << 86399 << "1 s left" << true;
        QTest::newRow("at the end") << 86400 << "" << false;
    }
    void countdownRunsToTheEnd() {
        QFETCH(int, secondsLater);
        QFETCH(QString, countdown);
        QFETCH(bool, open);
        PollFixture f;
        f.appData["locations"] = numberedPlaces(1);
        f.setMeetings(
            {pollMeeting("planning", pollJson(openUntil, {option("p0", {})}), "accepted")});
        f.signIn("token-1", std::int64_t(10) * 365 * 86400); // outlives the day the test spans
        f.poll.setStore(f.store.get());
        f.poll.setMeetingID("m1");
        // Midnight UTC is 07:00 at UTC+7, on the same date.
        QCOMPARE(f.poll.closesText(), QString("Closes 2025-03-02 at 07:00 (UTC+7)"));
        // Set up after the meeting is chosen, so signals from the set-up do not count as ticks.
        QSignalSpy ticks(&f.poll, &PollViewModel::countdownChanged);
        // There is no reload after this, so whatever changes below is driven by the clock. At
        // exactly 86400 s the poll already counts as closed.
        f.clock.advance(std::chrono::seconds(secondsLater));
        QCOMPARE(f.poll.countdown(), countdown);
        QCOMPARE(f.poll.pollOpen(), open);
        QCOMPARE(f.optionRow("p0").value("enabled").toBool(), open);
        QCOMPARE(f.poll.voteHeader(),
                 open ? QString("Vote for your favorite") : QString("Poll closed"));
        if (!open)
            QCOMPARE(f.poll.closesText(), QString("Closed 2025-03-02 at 07:00 (UTC+7)"));
        if (secondsLater > 0)
            QVERIFY(!ticks.isEmpty());
    }

    void missingMeeting() {
        PollFixture f;
        f.open(pollMeeting("planning", QJsonValue(), "organiser"));
        // The known meeting opened first had three suggestions, so the zero below shows that
        // changing to an unknown id clears the rows.
        f.poll.setMeetingID("nope");
        QVERIFY(!f.poll.available() && !f.poll.hasPoll() && !f.poll.showsSuggest());
        QCOMPARE(f.poll.options()->count(), 0);
        QCOMPARE(f.poll.suggestions()->count(), 0);
    }
};

// The Q_OBJECT class is defined in this source file, so the code moc generates for it has to be
// included at the end, after the class; without it the meta-object is missing at link time.
QTEST_MAIN(TestPoll)
#include "tst_poll.moc"
