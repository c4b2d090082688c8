/*
 * Acts on meetings as different signed-in people and then reads their snapshots back, because one
 * person's call has to show correctly in what the others see. Each test starts from a new world in
 * which the owner has invited the friend to a dinner and the outsider has no part in it. Ids of
 * new records come out of the replies, those of prepared ones from world.ids. Changes that come
 * with time, such as a poll ending or a meeting completing, are looked for in a snapshot read
 * after the server's clock was advanced.
 */
#include "RondevoWorld.h"

#include <QTest>

#include <algorithm>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;
using namespace std::chrono_literals;

namespace {

// Returns a copy, so the result stays valid when the snapshot searched was a temporary, as it is
// in most calls here. An unknown id gives an empty optional, which tests also use to show that
// someone does not see a meeting.
std::optional<Meeting> findMeeting(const std::vector<Meeting>& meetings, const std::string& id) {
    const auto found = std::find_if(meetings.begin(), meetings.end(),
                                    [&](const Meeting& meeting) { return meeting.id == id; });
    return found == meetings.end() ? std::nullopt : std::optional(*found);
}

// Joins type and title into one string, such as "poll_closed:Dinner", and keeps the snapshot's
// order, so front() and std::count can be used on the result directly.
std::vector<std::string> typesOf(const AppData& data) {
    std::vector<std::string> types;
    for (const AppNotification& notification : data.notifications)
        types.push_back(notification.type + ":" + notification.title());
    return types;
}

} // namespace

// Meetings, invitations, public events, polls and live positions through the routes.
class RondevoMeetingsTest : public QObject {
    Q_OBJECT

private slots:
    // Leaving the parameter out means the same as true; the places are dropped when it is false.
    void snapshotCarriesTheCatalogueOnlyWhenAsked_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("included");
        QTest::newRow("full") << "/api/rondevo/app-data" << true;
        QTest::newRow("without places") << "/api/rondevo/app-data?includeLocations=false" << false;
        QTest::newRow("explicitly with places")
            << "/api/rondevo/app-data?includeLocations=true" << true;
    }
    void snapshotCarriesTheCatalogueOnlyWhenAsked() {
        QFETCH(QString, target);
        QFETCH(bool, included);
        RondevoWorld world;
        const Reply response = world.server.call("GET", target.toStdString(), world.owner.token);
        QCOMPARE(response.status, 200);
        const AppData data = AppData::fromJson(response.body);
        QCOMPARE(data.locationsIncluded, std::optional<bool>(included));
        // Whole places are compared in order, not just their number.
        const std::vector<Place> catalogue{testPlace("place-1"), testPlace("place-2", "Bar")};
        QCOMPARE(data.locations, included ? catalogue : std::vector<Place>{});
        QCOMPARE(data.currentUser->id, world.owner.id);
        QVERIFY(data.currentUser->settings.has_value());

        // A new place shows in the next full snapshot: the kept catalogue was let go.
        world.server.storage().addPlaces({testPlace("place-3")});
        // The same target is read again after the place was added straight to the storage. With a
        // stale catalogue the full rows would still see two places; the row without places has to
        // stay at none.
        const AppData next = AppData::fromJson(
            world.server.call("GET", target.toStdString(), world.owner.token).body);
        QCOMPARE(next.locations.size(), included ? std::size_t(3) : std::size_t(0));
    }

    void invitationsMakePendingMembersAndNotifyThem() {
        RondevoWorld world;
        const auto quiet = world.server.signIn("Quiet");
        // Turns meeting invitations off for this account before it is invited. The checks below
        // show that the switch silences the notification and does not block the invitation.
        QCOMPARE(world.server
                     .call("PATCH", "/api/rondevo/profiles/" + quiet.id + "/settings", quiet.token,
                           R"({"shareMyLocation":false,"meetingInvites":false,)"
                           R"("pollReminders":false,"privateAccount":true})")
                     .status,
                 200);
        const NewMeeting request("Phở night", "", "2026-03-12", "19:30", "🍜", "private", "Phở Hòa",
                                 "", 0, {world.friendOfOwner.id, quiet.id});
        const std::string id = RondevoWorld::field(
            world.post(world.owner, "/api/rondevo/meetings", request.toJson()), "meetingId");

        const std::optional<Meeting> meeting = findMeeting(world.appData(world.owner).meetings, id);
        QVERIFY(meeting);
        // The organiser comes first and is accepted from the start; the invited follow in the
        // order of the request and are pending. The comparison includes this order, and other
        // tests here build on it when they take front() for the owner and at(1) for the friend.
        const std::vector<MeetingMember> members{{world.owner.id, "accepted", std::nullopt},
                                                 {world.friendOfOwner.id, "pending", std::nullopt},
                                                 {quiet.id, "pending", std::nullopt}};
        QCOMPARE(meeting->participants(), members);
        QCOMPARE(meeting->venueName, std::optional<std::string>("Phở Hòa"));
        // An empty address in the request comes back as no address at all, not as an empty string.
        QVERIFY(!meeting->venueAddress);

        const AppData invited = world.appData(world.friendOfOwner);
        QVERIFY(findMeeting(invited.meetings, id));
        // The newest notification is in front, so this is the one for the meeting just made.
        QCOMPARE(invited.notifications.front().type, std::string("meeting_invite"));
        QCOMPARE(invited.notifications.front().meetingId, std::optional(id));
        QCOMPARE(invited.notifications.front().title(), std::string("Phở night"));
        QVERIFY(world.appData(quiet).notifications.empty()); // invited all the same, not told
        QVERIFY(findMeeting(world.appData(quiet).meetings, id));
        // A private meeting stays out of the snapshot of someone who was not invited.
        QVERIFY(!findMeeting(world.appData(world.outsider).meetings, id));
    }

    void createMeetingRefusesUnknownMembersAndBadBodies_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("error");
        // The argument is pasted in as raw JSON, so a row can pass a proper list or something that
        // is no list while the rest of the body stays valid.
        const auto meeting = [](const char* members) {
            return QString(R"({"title":"T","description":"","date":"2026-03-10","time":"10:00",)"
                           R"("emoji":"🍜","type":"private","venueName":"","venueAddress":"",)"
                           R"("capacity":0,"memberIds":%1})")
                .arg(members);
        };
        QTest::newRow("unknown member")
            << meeting(R"(["nobody"])") << "Every invited member must be an existing user";
        QTest::newRow("members not a list") << meeting(R"("nobody")") << "Invalid request body";
        QTest::newRow("not JSON") << "{\"title\":"
                                  << "Invalid request body";
    }
    void createMeetingRefusesUnknownMembersAndBadBodies() {
        QFETCH(QString, body);
        QFETCH(QString, error);
        RondevoWorld world;
        // Kept to show that a refused request leaves nothing behind: the owner's view must be the
        // same afterwards, with no meeting created before the members were checked.
        const std::string before = world.ownerView();
        const Reply response = world.server.call("POST", "/api/rondevo/meetings", world.owner.token,
                                                 body.toStdString());
        QCOMPARE(response.status, 400);
        // Looks for the message anywhere in the body and prints the whole body when it is missing.
        QVERIFY2(response.body.find(error.toStdString()) != std::string::npos,
                 response.body.c_str());
        QCOMPARE(world.ownerView(), before);
    }

    void publicEventsFillUpToTheirCapacity() {
        RondevoWorld world;
        // The capacity of 3 includes the organiser: with the owner seated, the outsider and the
        // friend take the last two places and the next person is refused.
        const NewMeeting request("Run", "", "2026-03-08", "06:00", "🏃", "public", "", "", 3, {});
        const std::string id = RondevoWorld::field(
            world.post(world.owner, "/api/rondevo/meetings", request.toJson()), "meetingId");
        const std::string join = "/api/rondevo/meetings/" + id + "/join-public";

        const AppData outside = world.appData(world.outsider);
        QVERIFY(findMeeting(outside.publicMeetings, id));
        // The organiser's profile has to come with the event, or the outsider's snapshot would
        // name an organiser it does not describe.
        QVERIFY(std::any_of(outside.users.begin(), outside.users.end(),
                            [&](const Profile& user) { return user.id == world.owner.id; }));

        QCOMPARE(world.server.call("POST", join, world.outsider.token).status, 200);
        // Joining twice succeeds without using up a place. If it counted again, the event would be
        // full here and the friend's request below would be refused.
        QCOMPARE(world.server.call("POST", join, world.outsider.token).status,
                 200); // no second seat
        QCOMPARE(world.server.call("POST", join, world.friendOfOwner.token).status, 200);
        const auto late = world.server.signIn("Late");
        const Reply full = world.server.call("POST", join, late.token);
        QCOMPARE(full.status, 409);
        QCOMPARE(full.body, std::string(R"({"error":"This event is full"})"));
        // A full event stays in the public list, with all three places taken, even for the person
        // who was turned away.
        QCOMPARE(findMeeting(world.appData(late).publicMeetings, id)->acceptedCount(), 3);

        // A private meeting cannot be joined by its invitees this way.
        const Reply privateJoin = world.server.call(
            "POST", "/api/rondevo/meetings/" + world.ids["meeting"] + "/join-public",
            world.friendOfOwner.token);
        QCOMPARE(privateJoin.status, 409);
    }

    // The last column is what the friend's entry must say afterwards, also in the row where the
    // owner is the caller. Both refusals therefore expect "pending", the state the invitation
    // started in.
    void answeringAnInvitation_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("memberStatus");
        QTest::newRow("invitee accepts") << "friend"
                                         << "accepted" << 200 << "accepted";
        QTest::newRow("invitee declines") << "friend"
                                          << "declined" << 200 << "declined";
        QTest::newRow("unknown answer") << "friend"
                                        << "maybe" << 400 << "pending";
        QTest::newRow("organiser answers own meeting") << "owner"
                                                       << "declined" << 409 << "pending";
    }
    void answeringAnInvitation() {
        QFETCH(QString, who);
        QFETCH(QString, status);
        QFETCH(int, httpStatus);
        QFETCH(QString, memberStatus);
        RondevoWorld world;
        const auto& caller = who == "owner" ? world.owner : world.friendOfOwner;
        const Reply response =
            world.server.call("PATCH", "/api/rondevo/meetings/" + world.ids["meeting"] + "/respond",
                              caller.token, R"({"status":")" + status.toStdString() + R"("})");
        QCOMPARE(response.status, httpStatus);
        const std::optional<Meeting> meeting =
            findMeeting(world.appData(world.owner).meetings, world.ids["meeting"]);
        // Position 1 is the invited friend, since the organiser holds position 0.
        QCOMPARE(QString::fromStdString(meeting->participants().at(1).status), memberStatus);
    }

    // Follows one poll from its first votes to its end. The steps build on each other: the friend
    // must accept before voting, the votes must be in before the clock moves, and the checks on
    // refused requests need the poll to have ended.
    void pollVotesMoveAndTheEndConfirmsTheWinner() {
        RondevoWorld world;
        const std::string meetingPath = "/api/rondevo/meetings/" + world.ids["meeting"];
        const std::string vote = "/api/rondevo/polls/" + world.ids["poll"] + "/vote";
        // The world's catalogue has two places, so the third is added before the poll names it.
        world.server.storage().addPlaces({testPlace("place-3")});
        world.post(world.owner, meetingPath + "/poll",
                   R"({"locationIds":["place-2","place-3","place-1"]})");

        // A pending member cannot vote yet; after accepting they can.
        QCOMPARE(world.server
                     .call("POST", vote, world.friendOfOwner.token, R"({"locationId":"place-2"})")
                     .status,
                 403);
        // Accepting is what gives the friend the right to vote: the same vote that got 403 goes
        // through on the next line.
        world.server.call("PATCH", meetingPath + "/respond", world.friendOfOwner.token,
                          R"({"status":"accepted"})");
        world.post(world.friendOfOwner, vote, R"({"locationId":"place-2"})");
        world.post(world.owner, vote, R"({"locationId":"place-3"})");
        world.post(world.owner, vote, R"({"locationId":"place-2"})"); // moves the owner's vote
        // A place that is not among the options is refused. The tally is read after this, so it
        // also shows that the owner's earlier vote was left alone.
        QCOMPARE(world.server.call("POST", vote, world.owner.token, R"({"locationId":"nowhere"})")
                     .status,
                 400);

        Meeting meeting = *findMeeting(world.appData(world.owner).meetings, world.ids["meeting"]);
        // The friend votes for place-2, the owner for place-3 and then for place-2. The second
        // vote takes the first one back, so place-3 ends empty and place-2 lists the friend before
        // the owner. The options are expected as 1, 2, 3 although the request named them as 2, 3,
        // 1.
        const std::vector<PollOption> tally{
            {"place-1", std::vector<std::string>{}},
            {"place-2", std::vector<std::string>{world.friendOfOwner.id, world.owner.id}},
            {"place-3", std::vector<std::string>{}}};
        QCOMPARE(meeting.poll->options, tally);
        // Openness is judged by the server's clock, which the test moves, not by the real time.
        QVERIFY(meeting.poll->isOpen(world.server.now()));

        // No request ends the poll. A day later its time is up, and the next snapshot must show
        // the meeting confirmed at place-2, which won by two votes to none.
        world.server.advance(24h);
        meeting = *findMeeting(world.appData(world.owner).meetings, world.ids["meeting"]);
        QCOMPARE(meeting.status, std::string("confirmed"));
        QCOMPARE(meeting.confirmedLocationId, std::optional<std::string>("place-2"));
        QVERIFY(!meeting.poll->isOpen(world.server.now()));
        QCOMPARE(typesOf(world.appData(world.friendOfOwner)).front(),
                 std::string("poll_closed:Dinner"));
        // The place is a valid option and the owner may vote, so what makes this a 409 is that the
        // poll has ended. Adding options afterwards is refused in the same way.
        QCOMPARE(world.server.call("POST", vote, world.owner.token, R"({"locationId":"place-1"})")
                     .status,
                 409);
        QCOMPARE(world.server
                     .call("POST", meetingPath + "/poll", world.owner.token,
                           R"({"locationIds":["place-3"]})")
                     .status,
                 409);
        // Closing happens once: later reads send no second notification.
        world.appData(world.owner);
        const auto closed = typesOf(world.appData(world.owner));
        // The owner's snapshot has been read several times since the end, so a notification sent
        // on each read would show up as a count above 1.
        QCOMPARE(std::count(closed.begin(), closed.end(), "poll_closed:Dinner"), 1);
    }

    void meetingsCompleteThreeHoursAfterTheirStart_data() {
        QTest::addColumn<int>("minutesAfterStart");
        QTest::addColumn<QString>("status");
        // Its poll closed days before, confirming the meeting.
        QTest::newRow("just started") << 0 << "confirmed";
        QTest::newRow("a minute short") << 179 << "confirmed";
        QTest::newRow("three hours on") << 180 << "completed";
    }
    // The jump is 7 days and 10 hours, 178 hours or 10,680 minutes, from the world's clock to the
    // start of the meeting, plus the row's minutes. The limit is inclusive: at 179 minutes the
    // meeting is still confirmed, at exactly 180 it is completed.
    void meetingsCompleteThreeHoursAfterTheirStart() {
        QFETCH(int, minutesAfterStart);
        QFETCH(QString, status);
        RondevoWorld world;
        // The world's meeting starts 2026-03-09 19:00 in Vietnam; the clock stands at
        // 2026-03-02 09:00 there.
        world.server.advance(std::chrono::minutes((7 * 24 + 10) * 60 + minutesAfterStart));
        // This is the first read after the jump, so the poll's end and, in the last row, the
        // completion have to be caught up with together.
        const std::optional<Meeting> meeting =
            findMeeting(world.appData(world.owner).meetings, world.ids["meeting"]);
        QCOMPARE(QString::fromStdString(meeting->status), status);
    }

    void locationSharesAreStoredAndCleared() {
        RondevoWorld world;
        const std::string path =
            "/api/rondevo/meetings/" + world.ids["meeting"] + "/location-share";
        world.server.call("PATCH", path, world.owner.token,
                          R"({"lat":10.78,"lng":106.69,"label":"Live location"})");
        Meeting meeting = *findMeeting(world.appData(world.owner).meetings, world.ids["meeting"]);
        // The request carries no time; the server adds its own. The clock stands still in this
        // test, so now() still gives the moment at which the position was stored.
        const LocationShare expected{10.78, 106.69, "Live location",
                                     formatTimestamp(world.server.now())};
        QCOMPARE(meeting.participants().front().locationShare, std::optional(expected));

        // Latitude ends at 90, so 91 is refused although the longitude is fine.
        QCOMPARE(
            world.server.call("PATCH", path, world.owner.token, R"({"lat":91,"lng":0})").status,
            400);
        // A number written as a string is refused rather than converted.
        QCOMPARE(
            world.server.call("PATCH", path, world.owner.token, R"({"lat":"10","lng":0})").status,
            400);
        QCOMPARE(world.server.call("DELETE", path, world.owner.token).status, 200);
        meeting = *findMeeting(world.appData(world.owner).meetings, world.ids["meeting"]);
        QVERIFY(!meeting.participants().front().locationShare);
    }

    // Someone who declines is not on the way: their position goes with the answer.
    void decliningRemovesTheMembersShare() {
        RondevoWorld world;
        const std::string meetingPath = "/api/rondevo/meetings/" + world.ids["meeting"];
        world.server.call("PATCH", meetingPath + "/respond", world.friendOfOwner.token,
                          R"({"status":"accepted"})");
        // The label is left out here, and the position is accepted without it. The status is
        // checked because the test would prove nothing if no position had been stored.
        QCOMPARE(world.server
                     .call("PATCH", meetingPath + "/location-share", world.friendOfOwner.token,
                           R"({"lat":10.78,"lng":106.69})")
                     .status,
                 200);
        QCOMPARE(world.server
                     .call("PATCH", meetingPath + "/respond", world.friendOfOwner.token,
                           R"({"status":"declined"})")
                     .status,
                 200);
        const Meeting meeting =
            *findMeeting(world.appData(world.owner).meetings, world.ids["meeting"]);
        // Read through the owner's snapshot, where the position would otherwise still be visible
        // to others after the member declined.
        for (const MeetingMember& member : meeting.participants())
            QVERIFY(!member.locationShare);
        // Taking one's own position down stays allowed; putting one up does not.
        QCOMPARE(world.server
                     .call("DELETE", meetingPath + "/location-share", world.friendOfOwner.token)
                     .status,
                 200);
        // Without this refusal, a device that goes on sending its position would bring back what
        // declining had just removed.
        QCOMPARE(world.server
                     .call("PATCH", meetingPath + "/location-share", world.friendOfOwner.token,
                           R"({"lat":10.78,"lng":106.69})")
                     .status,
                 403);
    }
};

QTEST_GUILESS_MAIN(RondevoMeetingsTest)
#include "tst_rondevo_meetings.moc"
