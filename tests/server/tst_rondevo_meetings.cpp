/*
 * Tests the life of a meeting through the server's routes: creating, inviting, joining, voting,
 * editing, sharing positions, cancelling and completing. Each test builds its own RondevoWorld
 * with an owner, a friend, an outsider and a dinner whose poll is open, then sends requests as one
 * of them and reads the snapshot of a chosen viewer. What a viewer is shown depends on who asks,
 * so the choice of viewer is part of many checks. The clock stands still until a test moves it,
 * and due changes such as a closing poll are seen at the next read.
 */
#include "RondevoWorld.h"
#include "domain/NewMeetingRules.h"
#include "records/CalendarFeed.h"

#include <QTest>

#include <algorithm>
#include <map>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;
using namespace std::chrono_literals;

namespace {

// Returns a copy, so the result stays valid after the temporary snapshot it was searched in is
// gone. An id that is not listed gives nullopt; tests use that to show a meeting is hidden, and
// dereference directly where it must be present.
std::optional<Meeting> findMeeting(const std::vector<Meeting>& meetings, const std::string& id) {
    const auto found = std::find_if(meetings.begin(), meetings.end(),
                                    [&](const Meeting& meeting) { return meeting.id == id; });
    return found == meetings.end() ? std::nullopt : std::optional(*found);
}

// Joins each notification's type and title, as in "poll_closed:Dinner", and keeps the snapshot's
// order. Tests take the first entry as the latest one.
std::vector<std::string> typesOf(const AppData& data) {
    std::vector<std::string> types;
    for (const AppNotification& notification : data.notifications)
        types.push_back(notification.type + ":" + notification.title());
    return types;
}

// The owner counts towards the capacity: with 2 there is one free seat, with 5 there are four. The
// date lies after the test clock's start on 2 March 2026, as creating a meeting requires.
std::string publicEvent(RondevoWorld& world, std::int64_t capacity) {
    const NewMeeting request("Run", "", "2026-03-08", "06:00", "🏃", "public", "", "", capacity, {});
    return RondevoWorld::field(world.post(world.owner, "/api/rondevo/meetings", request.toJson()),
                               "meetingId");
}

// The calendar feed of `who`, as a calendar application fetches it.
std::string calendarOf(RondevoWorld& world, const RondevoHarness::Account& who) {
    // A repeated POST returns the address already made, so this can be called several times in a
    // test and reads the present state each time.
    const Reply made = world.server.call("POST", "/api/rondevo/calendar-feed", who.token);
    const std::string url = *CalendarFeedResponse::fromJson(made.body).url;
    const std::string base = "https://rondevo.example";
    return world.server.call("GET", url.substr(base.size()), "").body;
}

} // namespace

// Meetings, invitations, public events, polls and live positions through the routes.
class RondevoMeetingsTest : public QObject {
    Q_OBJECT

private slots:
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
        // The two places the world starts with. Comparing whole vectors checks their order and
        // fields too.
        const std::vector<Place> catalogue{testPlace("place-1"), testPlace("place-2", "Bar")};
        QCOMPARE(data.locations, included ? catalogue : std::vector<Place>{});
        QCOMPARE(data.currentUser->id, world.owner.id);
        QVERIFY(data.currentUser->settings.has_value());

        // A new place shows in the next full snapshot: the kept catalogue was let go.
        world.server.storage().addPlaces({testPlace("place-3")});
        const AppData next = AppData::fromJson(
            world.server.call("GET", target.toStdString(), world.owner.token).body);
        // Two places plus the new one make three. The snapshot without places stays empty whatever
        // the catalogue holds.
        QCOMPARE(next.locations.size(), included ? std::size_t(3) : std::size_t(0));
    }

    void invitationsMakePendingMembersAndNotifyThem() {
        RondevoWorld world;
        const auto quiet = world.server.signIn("Quiet");
        // Quiet turns meeting invitations off before being invited, so the later checks can tell
        // membership apart from notification.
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
        // The organiser comes first and is accepted at once; the invitees follow as pending in the
        // order of the request. Other tests rely on this order when they read the first or second
        // participant.
        const std::vector<MeetingMember> members{
            {world.owner.id, MemberStatus::Accepted, std::nullopt},
            {world.friendOfOwner.id, MemberStatus::Pending, std::nullopt},
            {quiet.id, MemberStatus::Pending, std::nullopt}};
        QCOMPARE(meeting->participants(), members);
        QCOMPARE(meeting->venueName, std::optional<std::string>("Phở Hòa"));
        // An empty venue address is read back as absent, not as an empty string.
        QVERIFY(!meeting->venueAddress);

        const AppData invited = world.appData(world.friendOfOwner);
        QVERIFY(findMeeting(invited.meetings, id));
        // The invitation just sent has to be at the front of the friend's list.
        QCOMPARE(invited.notifications.front().type, std::string("meeting_invite"));
        QCOMPARE(invited.notifications.front().meetingId, std::optional(id));
        QCOMPARE(invited.notifications.front().title(), std::string("Phở night"));
        QVERIFY(world.appData(quiet).notifications.empty()); // invited all the same, not told
        QVERIFY(findMeeting(world.appData(quiet).meetings, id));
        QVERIFY(!findMeeting(world.appData(world.outsider).meetings, id));
    }

    void createMeetingRefusesUnknownMembersAndBadBodies_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("error");
        // The members are inserted as raw JSON text, so a row can pass something that is not a
        // list.
        const auto meeting = [](const char* members) {
            return QString(R"({"title":"T","description":"","date":"2026-03-10","time":"10:00",)"
                           R"("emoji":"🍜","type":"private","venueName":"","venueAddress":"",)"
                           R"("capacity":0,"memberIds":%1})")
                .arg(members);
        };
        QTest::newRow("unknown member")
            << meeting(R"(["nobody"])") << "Every invited member must be an existing user";
        QTest::newRow("members not a list") << meeting(R"("nobody")") << "Invalid request body";
        // The text breaks off after the colon, so it fails in the parser before any field is
        // looked at.
        QTest::newRow("not JSON") << "{\"title\":"
                                  << "Invalid request body";
    }
    void createMeetingRefusesUnknownMembersAndBadBodies() {
        QFETCH(QString, body);
        QFETCH(QString, error);
        RondevoWorld world;
        // Taken before the request and compared afterwards: a refused body must change nothing the
        // owner can see.
        const std::string before = world.ownerView();
        const Reply response = world.server.call("POST", "/api/rondevo/meetings", world.owner.token,
                                                 body.toStdString());
        QCOMPARE(response.status, 400);
        QVERIFY2(response.body.find(error.toStdString()) != std::string::npos,
                 response.body.c_str());
        QCOMPARE(world.ownerView(), before);
    }

    void publicEventsFillUpToTheirCapacity() {
        RondevoWorld world;
        // Of the three seats the organiser holds one, so two people can join.
        const NewMeeting request("Run", "", "2026-03-08", "06:00", "🏃", "public", "", "", 3, {});
        const std::string id = RondevoWorld::field(
            world.post(world.owner, "/api/rondevo/meetings", request.toJson()), "meetingId");
        const std::string join = "/api/rondevo/meetings/" + id + "/join-public";

        const AppData outside = world.appData(world.outsider);
        // The outsider shares nothing with the owner, yet gets the public event and also the
        // organiser's profile, so the event's organiser can be looked up among the users.
        QVERIFY(findMeeting(outside.publicMeetings, id));
        QVERIFY(std::any_of(outside.users.begin(), outside.users.end(),
                            [&](const Profile& user) { return user.id == world.owner.id; }));

        QCOMPARE(world.server.call("POST", join, world.outsider.token).status, 200);
        QCOMPARE(world.server.call("POST", join, world.outsider.token).status,
                 200); // no second seat
        // This join would fail if the outsider's repeated request had taken a second seat: owner,
        // outsider and friend fill exactly three.
        QCOMPARE(world.server.call("POST", join, world.friendOfOwner.token).status, 200);
        const auto late = world.server.signIn("Late");
        const Reply full = world.server.call("POST", join, late.token);
        QCOMPARE(full.status, 409);
        QCOMPARE(full.body, std::string(R"({"error":"This event is full"})"));
        // A full event stays listed for people who did not get in, and the refused join did not
        // raise the count.
        QCOMPARE(findMeeting(world.appData(late).publicMeetings, id)->acceptedCount(), 3);

        // A private meeting cannot be joined by its invitees this way.
        const Reply privateJoin = world.server.call(
            "POST", "/api/rondevo/meetings/" + world.ids["meeting"] + "/join-public",
            world.friendOfOwner.token);
        QCOMPARE(privateJoin.status, 409);
    }

    void livePositionsReachOnlyThoseWhoTakePart_data() {
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<bool>("shown");
        QTest::newRow("organiser") << "organiser" << true;
        QTest::newRow("joined") << "joined" << true;
        // An invitation alone does not show where others are; the viewer must have accepted or
        // joined.
        QTest::newRow("invited, not answered") << "invited" << false;
        QTest::newRow("invited, declined") << "declined" << false;
        QTest::newRow("never joined") << "passer-by" << false;
    }
    void livePositionsReachOnlyThoseWhoTakePart() {
        QFETCH(QString, viewer);
        QFETCH(bool, shown);
        RondevoWorld world;
        const auto sharer = world.server.signIn("Sharer");
        const auto joined = world.server.signIn("Joined");
        // The friend and the outsider are invited to a public event so that one can stay pending
        // and the other decline. Ten seats are enough for everyone here, so capacity plays no
        // part.
        const NewMeeting run("Run", "", "2026-03-08", "06:00", "🏃", "public", "", "", 10,
                             {world.friendOfOwner.id, world.outsider.id});
        const std::string meeting =
            "/api/rondevo/meetings/" +
            RondevoWorld::field(world.post(world.owner, "/api/rondevo/meetings", run.toJson()),
                                "meetingId");
        // The sharer has to take part before sharing a position.
        world.post(sharer, meeting + "/join-public", "{}");
        world.post(joined, meeting + "/join-public", "{}");
        QCOMPARE(world.server
                     .call("PATCH", meeting + "/respond", world.outsider.token,
                           R"({"status":"declined"})")
                     .status,
                 200);
        // Six uneven decimals make the latitude easy to find in the raw snapshot and unlikely to
        // match anything else there.
        QCOMPARE(world.server
                     .call("PATCH", meeting + "/location-share", sharer.token,
                           R"({"lat":10.123456,"lng":106.654321})")
                     .status,
                 200);

        // All five accounts exist in every row, and the row's name only selects whose token reads
        // the snapshot.
        const std::map<QString, RondevoHarness::Account> viewers{
            {"organiser", world.owner},
            {"joined", joined},
            {"invited", world.friendOfOwner},
            {"declined", world.outsider},
            {"passer-by", world.server.signIn("Passer-by")}};
        const Reply snapshot = world.server.call(
            "GET", "/api/rondevo/app-data?includeLocations=false", viewers.at(viewer).token);
        QCOMPARE(snapshot.status, 200);
        // The raw text is searched, so a position sent under any field name would be found.
        QCOMPARE(snapshot.body.find("10.123456") != std::string::npos, shown);
        // The sharer sees their own position whoever else may.
        QVERIFY(
            world.server.call("GET", "/api/rondevo/app-data?includeLocations=false", sharer.token)
                .body.find("10.123456") != std::string::npos);
    }

    void aPendingInviteeSeesOnlyTheirOwnPosition() {
        RondevoWorld world;
        const std::string meeting = "/api/rondevo/meetings/" + world.ids["meeting"];
        // The organiser's position must be present, otherwise the pending friend would have
        // nothing to be kept from.
        world.server.call("PATCH", meeting + "/location-share", world.owner.token,
                          R"({"lat":10.111111,"lng":106.7})");
        // A member who has not answered may already share a position, which differs from one who
        // has declined.
        QCOMPARE(world.server
                     .call("PATCH", meeting + "/location-share", world.friendOfOwner.token,
                           R"({"lat":10.222222,"lng":106.7})")
                     .status,
                 200);
        const Meeting seen =
            *findMeeting(world.appData(world.friendOfOwner).meetings, world.ids["meeting"]);
        // Exactly one member may carry a position in this view: the viewer.
        for (const MeetingMember& member : seen.participants())
            QCOMPARE(member.locationShare.has_value(), member.userId == world.friendOfOwner.id);
        const Meeting organisers =
            *findMeeting(world.appData(world.owner).meetings, world.ids["meeting"]);
        // The organiser sees both positions. The friend's view above was therefore filtered for
        // that viewer; the data itself was stored.
        for (const MeetingMember& member : organisers.participants())
            QVERIFY(member.locationShare);
    }

    void meetingsCannotStartInThePast_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("status");
        // The clock stands at 2026-03-02 09:00 in Vietnam.
        QTest::newRow("public, a minute ago") << "public"
                                              << "2026-03-02"
                                              << "08:59" << 400;
        QTest::newRow("public, yesterday") << "public"
                                           << "2026-03-01"
                                           << "20:00" << 400;
        // The rule covers private meetings as well as public ones.
        QTest::newRow("private, last year") << "private"
                                            << "2025-03-02"
                                            << "09:00" << 400;
        // With the clock at 09:00:30, a start at 09:00 still counts as now, so the comparison goes
        // by the minute and not by the second.
        QTest::newRow("public, this minute") << "public"
                                             << "2026-03-02"
                                             << "09:00" << 200;
        QTest::newRow("public, in a minute") << "public"
                                             << "2026-03-02"
                                             << "09:01" << 200;
    }
    void meetingsCannotStartInThePast() {
        QFETCH(QString, type);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(int, status);
        RondevoWorld world;
        world.server.advance(30s); // 09:00:30: the current minute is still open
        const NewMeeting request("Run", "", date.toStdString(), time.toStdString(), "🏃",
                                 type.toStdString(), "", "", 10, {});
        const std::string before = world.ownerView();
        // A refusal is asked for in both languages. The English text must be in the reply either
        // way, and a Vietnamese reader gets the translated text in addition.
        for (const auto* language : {"en", "vi"}) {
            const Reply reply = world.server.call(
                "POST", "/api/rondevo/meetings", world.owner.token, request.toJson(),
                "application/json", {{"Accept-Language", language}});
            QCOMPARE(reply.status, status);
            if (status == 400)
                QVERIFY2(reply.body.find(R"("A meeting cannot start in the past")") !=
                                 std::string::npos &&
                             (language == std::string("en") ||
                              reply.body.find("quá khứ") != std::string::npos),
                         reply.body.c_str());
            // The first success created the meeting; a second round would only create another.
            if (status == 200)
                break;
        }
        // Neither of the two refused requests may have left a trace.
        if (status == 400)
            QCOMPARE(world.ownerView(), before);
    }

    void publicEventsAreLimitedPerOrganiserPerDay() {
        RondevoWorld world;
        // The date is far enough ahead to remain in the future after the clock moves on by a day,
        // so the past-start rule does not interfere.
        const auto create = [&](const RondevoHarness::Account& who, const std::string& type) {
            const NewMeeting request("Run", "", "2026-03-20", "06:00", "🏃", type, "", "", 10, {});
            return world.server.call("POST", "/api/rondevo/meetings", who.token, request.toJson())
                .status;
        };
        for (int i = 0; i < 10; ++i)
            QCOMPARE(create(world.owner, "public"), 200);
        // Ten public events were accepted, so this is the eleventh within a day and gets 429.
        QCOMPARE(create(world.owner, "public"), 429);
        // Others, and the organiser's private meetings, are not held back.
        QCOMPARE(create(world.friendOfOwner, "public"), 200);
        QCOMPARE(create(world.owner, "private"), 200);
        // A refused attempt is not counted: a day after the first ones, there is room again.
        world.server.advance(24h + 1s);
        QCOMPARE(create(world.owner, "public"), 200);
    }

    void noOrganiserFillsThePublicEventsOfEverySnapshot() {
        RondevoWorld world;
        // One user's twenty events, all sooner than anyone else's (more than a day's limit:
        // straight into the storage, as several days of creating would leave them).
        std::vector<std::string> floodIds;
        // Start times run from 06:00 to 06:19, with a zero added below ten so that they stay
        // valid. Ids run from flood-100 to flood-119; counting from 100 keeps them the same
        // length, so their text order matches the time order.
        for (int i = 0; i < 20; ++i) {
            Meeting meeting =
                meetingFrom(NewMeeting("Flood", "", "2026-03-03",
                                       "06:" + std::string(i < 10 ? "0" : "") + std::to_string(i),
                                       "", "public", "", "", 10, {}),
                            world.outsider.id, "flood-" + std::to_string(100 + i));
            // The creation time is 09:00 in Vietnam written in UTC, the moment at which the test
            // clock starts.
            world.server.storage().createMeeting(meeting, "2026-03-02T02:00:00.000Z", {});
            floodIds.push_back(meeting.id);
        }
        // A week after the flood. In a list sorted by start time alone it would come after all
        // twenty.
        const NewMeeting later("Picnic", "", "2026-03-10", "10:00", "🧺", "public", "", "", 10,
                               {});
        const std::string picnic = RondevoWorld::field(
            world.post(world.owner, "/api/rondevo/meetings", later.toJson()), "meetingId");

        const AppData seen = world.appData(world.friendOfOwner);
        // Only the ids are kept, in the order received, because the test is about which events are
        // listed and in what sequence.
        std::vector<std::string> listed;
        for (const Meeting& meeting : seen.publicMeetings)
            listed.push_back(meeting.id);
        // The flooder's three soonest, then the others' in time order.
        const std::vector<std::string> expected{floodIds[0], floodIds[1], floodIds[2], picnic};
        QCOMPARE(listed, expected);
        // The same for everyone, whatever the order of asking.
        std::vector<std::string> again;
        for (const Meeting& meeting : world.appData(world.owner).publicMeetings)
            again.push_back(meeting.id);
        // The owner organises the picnic and still gets the same list as the friend, so one's own
        // events are not left out of the public ones.
        QCOMPARE(again, expected);
    }

    void answeringAnInvitation_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("memberStatus");
        QTest::newRow("invitee accepts") << "friend"
                                         << "accepted" << 200 << "accepted";
        QTest::newRow("invitee declines") << "friend"
                                          << "declined" << 200 << "declined";
        // An answer outside the known ones is refused and the member stays pending.
        QTest::newRow("unknown answer") << "friend"
                                        << "maybe" << 400 << "pending";
        // The organiser cannot answer for their own meeting. The last column still describes the
        // friend, whom this request leaves pending.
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
        // Position 1 is the friend, because the organiser is listed first. The status is read in
        // the refused rows too, to show that nothing moved.
        QCOMPARE(QString::fromStdString(meeting->participants().at(1).status.wire()), memberStatus);
    }

    void pollVotesMoveAndTheEndConfirmsTheWinner() {
        RondevoWorld world;
        const std::string meetingPath = "/api/rondevo/meetings/" + world.ids["meeting"];
        const std::string vote = "/api/rondevo/polls/" + world.ids["poll"] + "/vote";
        // A place must be in the catalogue before the poll can offer it.
        world.server.storage().addPlaces({testPlace("place-3")});
        // The world's meeting already has a poll; this sets its places again. The votes below
        // still use the id known from before, so the poll keeps its identity.
        world.post(world.owner, meetingPath + "/poll",
                   R"({"locationIds":["place-2","place-3","place-1"]})");

        // A pending member cannot vote yet; after accepting they can.
        QCOMPARE(world.server
                     .call("POST", vote, world.friendOfOwner.token, R"({"locationId":"place-2"})")
                     .status,
                 403);
        // The status of this call is not checked here, but the friend's vote that follows depends
        // on it.
        world.server.call("PATCH", meetingPath + "/respond", world.friendOfOwner.token,
                          R"({"status":"accepted"})");
        world.post(world.friendOfOwner, vote, R"({"locationId":"place-2"})");
        world.post(world.owner, vote, R"({"locationId":"place-3"})");
        world.post(world.owner, vote, R"({"locationId":"place-2"})"); // moves the owner's vote
        // A place the poll does not offer is refused with 400, and the tally below shows that the
        // owner's earlier vote still stands.
        QCOMPARE(world.server.call("POST", vote, world.owner.token, R"({"locationId":"nowhere"})")
                     .status,
                 400);

        Meeting meeting = *findMeeting(world.appData(world.owner).meetings, world.ids["meeting"]);
        // The options come back as place-1, place-2, place-3 although the request named them in
        // another order. At place-2 the friend stands before the owner, whose vote arrived there
        // later, and place-3 has lost the vote it briefly held.
        const std::vector<PollOption> tally{
            {"place-1", std::vector<std::string>{}},
            {"place-2", std::vector<std::string>{world.friendOfOwner.id, world.owner.id}},
            {"place-3", std::vector<std::string>{}}};
        QCOMPARE(meeting.poll->options, tally);
        QVERIFY(meeting.poll->isOpen(world.server.now()));

        // A day ends the poll. No request closes it: the next snapshot already shows the meeting
        // confirmed.
        world.server.advance(24h);
        meeting = *findMeeting(world.appData(world.owner).meetings, world.ids["meeting"]);
        QCOMPARE(meeting.status.wire(), std::string("confirmed"));
        // Both votes went to place-2, so it wins without a tie.
        QCOMPARE(meeting.confirmedLocationId, std::optional<std::string>("place-2"));
        QVERIFY(!meeting.poll->isOpen(world.server.now()));
        QCOMPARE(typesOf(world.appData(world.friendOfOwner)).front(),
                 std::string("poll_closed:Dinner"));
        // Once closed, the poll refuses a vote even for a place it offered and from a member who
        // voted before.
        QCOMPARE(world.server.call("POST", vote, world.owner.token, R"({"locationId":"place-1"})")
                     .status,
                 409);
        // The organiser cannot start the choice again either; the closed poll's places stay as
        // they are.
        QCOMPARE(world.server
                     .call("POST", meetingPath + "/poll", world.owner.token,
                           R"({"locationIds":["place-3"]})")
                     .status,
                 409);
        // Closing happens once: later reads send no second notification.
        world.appData(world.owner);
        const auto closed = typesOf(world.appData(world.owner));
        // The snapshot was read several times after the end, so a notice sent at each read would
        // give a count above one.
        QCOMPARE(std::count(closed.begin(), closed.end(), "poll_closed:Dinner"), 1);
    }

    // The organiser changes what the meeting is; everyone still expecting it hears so, and a
    // request that changes nothing tells nobody.
    void theOrganiserEditsTheMeeting() {
        RondevoWorld world;
        const std::string path = "/api/rondevo/meetings/" + world.ids["meeting"];
        // Edits always come from the owner here; the refusals for other callers are rows of
        // changesOnlyTheRulesAllow.
        const auto edit = [&](const std::string& body) {
            return world.server.call("PATCH", path, world.owner.token, body).status;
        };
        // A PATCH carries just the fields to change. Four are given, and fields left out, such as
        // the date, keep their values.
        QCOMPARE(edit(R"({"title":"Late dinner","time":"21:30","venueName":"Phở Hòa",)"
                      R"("description":"Upstairs"})"),
                 200);
        Meeting meeting =
            *findMeeting(world.appData(world.friendOfOwner).meetings, world.ids["meeting"]);
        QCOMPARE(meeting.title, std::string("Late dinner"));
        QCOMPARE(meeting.date, std::string("2026-03-09")); // kept: only the time was given
        QCOMPARE(meeting.time, std::string("21:30"));
        QCOMPARE(meeting.venueName, std::optional<std::string>("Phở Hòa"));
        QCOMPARE(meeting.description, std::string("Upstairs"));
        // The revision counts requests that change something, not fields: four new values in one
        // request make one step.
        QCOMPARE(meeting.revision, std::optional<std::int64_t>(1));
        QCOMPARE(typesOf(world.appData(world.friendOfOwner)).front(),
                 std::string("meeting_updated:Late dinner"));
        // The notice names who made the change, so the friend can be told it was the owner.
        QCOMPARE(world.appData(world.friendOfOwner).notifications.front().actorUserId,
                 std::optional(world.owner.id));
        QVERIFY(world.server.call("GET", "/api/rondevo/app-data", world.owner.token)
                    .body.find("meeting_updated") == std::string::npos); // not told of one's own

        // The same values again, and an empty venue removes it.
        QCOMPARE(edit(R"({"title":"Late dinner"})"), 200);
        const auto types = typesOf(world.appData(world.friendOfOwner));
        // Still one notice after the second request, because the title was already "Late dinner".
        QCOMPARE(std::count(types.begin(), types.end(), "meeting_updated:Late dinner"), 1);
        QCOMPARE(edit(R"({"venueName":""})"), 200);
        meeting = *findMeeting(world.appData(world.owner).meetings, world.ids["meeting"]);
        QVERIFY(!meeting.venueName);
        // The first edit gave 1 and removing the venue gives 2, so the request that repeated the
        // title was not counted.
        QCOMPARE(meeting.revision, std::optional<std::int64_t>(2));

        // Once the poll has closed, the organiser may settle another catalogue place.
        world.server.advance(24h);
        // A place that is not in the catalogue is refused with 400, while place-2 is accepted now
        // that the poll no longer decides.
        QCOMPARE(edit(R"({"confirmedLocationId":"nowhere"})"), 400);
        QCOMPARE(edit(R"({"confirmedLocationId":"place-2"})"), 200);
        meeting = *findMeeting(world.appData(world.owner).meetings, world.ids["meeting"]);
        QCOMPARE(meeting.confirmedLocationId, std::optional<std::string>("place-2"));
        QCOMPARE(meeting.status.wire(), std::string("confirmed"));
        // The feed's sequence number follows the revision: the first edit, the removed venue and
        // the settled place make three. The repeated title and the refused place add nothing.
        // Calendar applications use this number to recognise a newer version of an event.
        QVERIFY(calendarOf(world, world.owner).find("SEQUENCE:3\r\n") != std::string::npos);
    }

    void changesOnlyTheRulesAllow_data() {
        QTest::addColumn<QString>("who");
        // Chooses the setup built in the test body. A private meeting is the world's own dinner,
        // and a cancelled one is that same dinner called off.
        QTest::addColumn<QString>("meeting"); // private, public (three seats taken), cancelled
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("route"); // after the meeting's path
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const QString title = R"({"title":"Mine now"})";
        // Fixes the column order in one place, so each row can be written as one call. The error
        // is a fragment to look for and is not used when the status is 200.
        const auto row = [](const char* name, const char* who, const char* meeting,
                            const char* method, const char* route, const QString& body, int status,
                            const char* error) {
            QTest::newRow(name) << who << meeting << method << route << body << status << error;
        };
        row("a member edits", "friend", "private", "PATCH", "", title, 403,
            "Only the organizer can change or cancel this meeting");
        // The outsider cannot see this private meeting, so the answer is 404 and does not reveal
        // that it exists. For the public event in the next row, which anyone may see, it is 403.
        row("another user's meeting", "outsider", "private", "PATCH", "", title, 404, "Not found");
        row("a passer-by edits an event", "outsider", "public", "PATCH", "", title, 403,
            "Only the organizer");
        row("a member cancels", "friend", "private", "POST", "/cancel", "{}", 403,
            "Only the organizer");
        row("an outsider cancels", "outsider", "private", "POST", "/cancel", "{}", 404,
            "Not found");
        row("capacity of a private meeting", "owner", "private", "PATCH", "", R"({"capacity":10})",
            400, "Only a public meeting has a capacity");
        // Three people have accepted, so two seats would leave one of them without a place. The
        // next row sets exactly three, the lowest value allowed.
        row("capacity below the accepted count", "owner", "public", "PATCH", "",
            R"({"capacity":2})", 409,
            "Capacity cannot be below the number of people who have joined");
        row("capacity at the accepted count", "owner", "public", "PATCH", "", R"({"capacity":3})",
            200, "");
        // One above the upper limit of 1000.
        row("capacity over the limit", "owner", "public", "PATCH", "", R"({"capacity":1001})", 400,
            "Capacity of a public meeting must be 2 to 1000");
        row("editing a cancelled meeting", "owner", "cancelled", "PATCH", "", title, 409,
            "This meeting has been cancelled");
        row("cancelling twice", "owner", "cancelled", "POST", "/cancel", "{}", 409,
            "This meeting has been cancelled");
        // One minute before the clock's 09:00, so editing follows the same rule as creating. The
        // row for 09:00 passes, because that minute is not over.
        row("moved into the past", "owner", "private", "PATCH", "",
            R"({"date":"2026-03-02","time":"08:59"})", 400, "A meeting cannot start in the past");
        row("moved to this minute", "owner", "private", "PATCH", "",
            R"({"date":"2026-03-02","time":"09:00"})", 200, "");
        // A single space is not empty, yet it counts as no title.
        row("a blank title", "owner", "private", "PATCH", "", R"({"title":" "})", 400, "Title");
        // The world's poll is still open in this setup, so the place, though in the catalogue,
        // cannot be set by hand.
        row("a place while the poll runs", "owner", "private", "PATCH", "",
            R"({"confirmedLocationId":"place-2"})", 409,
            "The place is chosen by the poll while it is open");
        row("the organiser leaves", "owner", "public", "POST", "/leave", "{}", 409,
            "The organizer cannot leave their own meeting");
        row("leaving a private meeting", "friend", "private", "POST", "/leave", "{}", 409,
            "Only public events can be left");
        // Whether the caller may see the meeting comes before its state: the outsider gets 404 and
        // is told neither that it is private nor that it is cancelled.
        row("leaving another user's meeting", "outsider", "cancelled", "POST", "/leave", "{}", 404,
            "Not found");
        row("answering a cancelled meeting", "friend", "cancelled", "PATCH", "/respond",
            R"({"status":"accepted"})", 409, "This meeting has been cancelled");
        // The friend has not answered before in this setup, so the decline turns pending into
        // declined.
        row("a member changes the answer", "friend", "private", "PATCH", "/respond",
            R"({"status":"declined"})", 200, "");
        row("a member leaves an event", "friend", "public", "POST", "/leave", "{}", 200, "");
    }
    void changesOnlyTheRulesAllow() {
        QFETCH(QString, who);
        QFETCH(QString, meeting);
        QFETCH(QString, method);
        QFETCH(QString, route);
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        RondevoWorld world;
        world.server.advance(30s); // 09:00:30: the current minute is still open
        std::string id = world.ids["meeting"];
        if (meeting == "public") {
            // Five seats with the owner, the friend and the outsider in them gives the three
            // accepted people that the capacity rows count on, and leaves room so that neither
            // join is refused.
            id = publicEvent(world, 5);
            world.post(world.friendOfOwner, "/api/rondevo/meetings/" + id + "/join-public", "{}");
            world.post(world.outsider, "/api/rondevo/meetings/" + id + "/join-public", "{}");
        } else if (meeting == "cancelled") {
            // The friend must accept before the cancellation, since answering a cancelled meeting
            // is refused.
            world.server.call("PATCH", "/api/rondevo/meetings/" + id + "/respond",
                              world.friendOfOwner.token, R"({"status":"accepted"})");
            world.post(world.owner, "/api/rondevo/meetings/" + id + "/cancel", "{}");
        }
        // A name other than "owner" or "friend" selects the outsider, so a misspelt one would run
        // as the outsider.
        const auto& caller = who == "owner"    ? world.owner
                             : who == "friend" ? world.friendOfOwner
                                               : world.outsider;
        // Taken after the setup, so a later difference can only come from the request under test.
        const std::string before = world.ownerView();
        const Reply reply = world.server.call(method.toStdString(),
                                              "/api/rondevo/meetings/" + id + route.toStdString(),
                                              caller.token, body.toStdString());
        // Written as QVERIFY2 so that a wrong status prints the server's reply, which names the
        // rule that was applied.
        QVERIFY2(reply.status == status, reply.body.c_str());
        if (status != 200) {
            QVERIFY2(reply.body.find(error.toStdString()) != std::string::npos, reply.body.c_str());
            QCOMPARE(world.ownerView(), before);
        } else {
            // A status of 200 is not enough: the change must also show in what the owner sees.
            QVERIFY(world.ownerView() != before);
        }
    }

    // Calling a meeting off reaches every member's list, notifications and calendar; its poll
    // ends without confirming anything and nobody is shown on the way any more.
    void cancellingReachesEveryMember() {
        RondevoWorld world;
        const std::string path = "/api/rondevo/meetings/" + world.ids["meeting"];
        // The friend accepts so that the meeting appears in the friend's feed, which lists
        // accepted meetings and those the user organises.
        world.server.call("PATCH", path + "/respond", world.friendOfOwner.token,
                          R"({"status":"accepted"})");
        // Puts up a position that the cancellation has to remove.
        world.server.call("PATCH", path + "/location-share", world.friendOfOwner.token,
                          R"({"lat":10.78,"lng":106.69})");
        QVERIFY(calendarOf(world, world.friendOfOwner).find("STATUS:TENTATIVE") !=
                std::string::npos);

        world.post(world.owner, path + "/cancel", "{}");
        const AppData friendView = world.appData(world.friendOfOwner);
        const Meeting meeting = *findMeeting(friendView.meetings, world.ids["meeting"]);
        QVERIFY(meeting.status == MeetingStatus::Cancelled);
        // Cancelling counts as a change, like an edit, and raises the revision to 1.
        QCOMPARE(meeting.revision, std::optional<std::int64_t>(1));
        // The clock has not moved, so the poll ended through the cancellation and not by reaching
        // its time.
        QVERIFY(!meeting.poll->isOpen(world.server.now()));
        for (const MeetingMember& member : meeting.participants())
            QVERIFY(!member.locationShare);
        QCOMPARE(typesOf(friendView).front(), std::string("meeting_cancelled:Dinner"));
        const std::string feed = calendarOf(world, world.friendOfOwner);
        // The friend's feed also holds a meeting the friend organises. The text is cut from this
        // meeting's UID to the next END:VEVENT so that the checks below cannot match the other
        // event.
        const std::size_t begin = feed.find("UID:" + world.ids["meeting"] + "@rondevo");
        QVERIFY(begin != std::string::npos);
        const std::string event = feed.substr(begin, feed.find("END:VEVENT", begin) - begin);
        // The event stays in the feed marked as cancelled, with a higher sequence number, so that
        // subscribed calendars update their copy. It carries no alarm, as nobody should be
        // reminded of it.
        QVERIFY(event.find("STATUS:CANCELLED\r\n") != std::string::npos);
        QVERIFY(event.find("SEQUENCE:1\r\n") != std::string::npos);
        QVERIFY(event.find("BEGIN:VALARM") == std::string::npos);
        // The friend is still an accepted member, so the refusal comes from the meeting's state:
        // 409, not the 403 given to someone who declined.
        QCOMPARE(world.server
                     .call("PATCH", path + "/location-share", world.friendOfOwner.token,
                           R"({"lat":10.78,"lng":106.69})")
                     .status,
                 409);

        // The poll's end and the meeting's completion leave it cancelled, with no word of a
        // confirmed place.
        world.server.advance(10 * 24h);
        // Ten days pass both the poll's end and three hours after the dinner's start on 9 March,
        // so this one read would show either change.
        const AppData later = world.appData(world.friendOfOwner);
        QVERIFY(findMeeting(later.meetings, world.ids["meeting"])->status ==
                MeetingStatus::Cancelled);
        for (const std::string& type : typesOf(later))
            QVERIFY2(!type.starts_with("poll_closed"), type.c_str());
    }

    // Leaving or declining gives the seat back; a cancelled event leaves the public list.
    void seatsComeBackWhenMembersGo() {
        RondevoWorld world;
        // Two seats, one of them the owner's, so a single member fills the event.
        const std::string id = publicEvent(world, 2);
        const std::string path = "/api/rondevo/meetings/" + id;
        world.post(world.friendOfOwner, path + "/join-public", "{}");
        QCOMPARE(
            world.server.call("POST", path + "/join-public", world.outsider.token, "{}").status,
            409);
        world.post(world.friendOfOwner, path + "/leave", "{}");
        // Leaving removes the event from the friend's own meetings instead of keeping it there as
        // declined.
        QVERIFY(!findMeeting(world.appData(world.friendOfOwner).meetings, id));
        world.post(world.outsider, path + "/join-public", "{}");
        // The freed seat went to the outsider, so the friend, who held it before, now finds the
        // event full.
        QCOMPARE(world.server.call("POST", path + "/join-public", world.friendOfOwner.token, "{}")
                     .status,
                 409);
        QCOMPARE(
            world.server
                .call("PATCH", path + "/respond", world.outsider.token, R"({"status":"declined"})")
                .status,
            200);
        // Works only because the outsider's decline has just freed the seat; post is used here as
        // a step that has to succeed.
        world.post(world.friendOfOwner, path + "/join-public", "{}");

        // The event is full again and still listed, so its absence after the cancellation is due
        // to the cancelling alone.
        QVERIFY(findMeeting(world.appData(world.outsider).publicMeetings, id));
        world.post(world.owner, path + "/cancel", "{}");
        QVERIFY(!findMeeting(world.appData(world.outsider).publicMeetings, id));
    }

    void meetingsCompleteThreeHoursAfterTheirStart_data() {
        // Added to the 7 days and 10 hours between the clock's start and the dinner. 0 is
        // therefore 19:00 on 9 March, 179 is 21:59 and 180 is 22:00.
        QTest::addColumn<int>("minutesAfterStart");
        QTest::addColumn<QString>("status");
        // Its poll closed days before, confirming the meeting.
        QTest::newRow("just started") << 0 << "confirmed";
        QTest::newRow("a minute short") << 179 << "confirmed";
        // The limit itself counts: at exactly three hours the meeting is already completed.
        QTest::newRow("three hours on") << 180 << "completed";
    }
    void meetingsCompleteThreeHoursAfterTheirStart() {
        QFETCH(int, minutesAfterStart);
        QFETCH(QString, status);
        RondevoWorld world;
        // The world's meeting starts 2026-03-09 19:00 in Vietnam; the clock stands at
        // 2026-03-02 09:00 there.
        world.server.advance(std::chrono::minutes((7 * 24 + 10) * 60 + minutesAfterStart));
        const std::optional<Meeting> meeting =
            findMeeting(world.appData(world.owner).meetings, world.ids["meeting"]);
        QCOMPARE(QString::fromStdString(meeting->status.wire()), status);
    }

    void locationSharesAreStoredAndCleared() {
        RondevoWorld world;
        const std::string path =
            "/api/rondevo/meetings/" + world.ids["meeting"] + "/location-share";
        world.server.call("PATCH", path, world.owner.token,
                          R"({"lat":10.78,"lng":106.69,"label":"Live location"})");
        Meeting meeting = *findMeeting(world.appData(world.owner).meetings, world.ids["meeting"]);
        // The time comes from the server's clock and is not part of the request. The empty last
        // value is the arrival mark, which this position does not carry.
        const LocationShare expected{10.78, 106.69, "Live location",
                                     formatTimestamp(world.server.now()), std::nullopt};
        // The first participant is the organiser, who shared the position.
        QCOMPARE(meeting.participants().front().locationShare, std::optional(expected));

        // Latitude ends at 90 degrees, so 91 is refused.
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

    // The arrival travels with the position; once everyone sharing (the organiser aside) has
    // arrived the organiser hears it, once, and a position from the way clears the mark.
    void arrivalsAreStoredAndTheOrganiserIsToldOnce() {
        RondevoWorld world;
        const auto third = world.server.signIn("Third");
        // A meeting of its own with two invitees, so that one can arrive while the other is still
        // on the way.
        const NewMeeting dinner("Dinner", "", "2026-03-09", "19:00", "🍜", "private", "", "", 0,
                                {world.friendOfOwner.id, third.id});
        const std::string id = RondevoWorld::field(
            world.post(world.owner, "/api/rondevo/meetings", dinner.toJson()), "meetingId");
        const std::string path = "/api/rondevo/meetings/" + id + "/location-share";
        // The list holds pointers, so the accounts are not copied. Both must accept, as taking
        // part is what lets them count.
        for (const RondevoHarness::Account* who :
             std::initializer_list<const RondevoHarness::Account*>{&world.friendOfOwner, &third})
            QCOMPARE(world.server
                         .call("PATCH", "/api/rondevo/meetings/" + id + "/respond", who->token,
                               R"({"status":"accepted"})")
                         .status,
                     200);
        const auto share = [&](const RondevoHarness::Account& who, const std::string& body) {
            QCOMPARE(world.server.call("PATCH", path, who.token, body).status, 200);
        };
        // Counts the notices of this meeting in the owner's snapshot, read anew at each call, so
        // the number can be compared between steps.
        const auto told = [&] {
            int count = 0;
            for (const AppNotification& notification : world.appData(world.owner).notifications)
                if (notification.type == "everyone_arrived" && notification.meetingId == id)
                    ++count;
            return count;
        };
        // Has three outcomes: true for an arrived member, empty for one who shares without the
        // mark, and false for one who shares nothing. The checks below expect true or empty, so a
        // missing position cannot pass as either.
        const auto arrivedOf = [&](const std::string& userId) {
            const Meeting meeting = *findMeeting(world.appData(world.owner).meetings, id);
            for (const MeetingMember& member : meeting.participants())
                if (member.userId == userId && member.locationShare)
                    return member.locationShare->arrived;
            return std::optional<bool>(false);
        };

        share(world.owner, R"({"lat":10.70,"lng":106.60})"); // the organiser is still away
        // The third member is sharing and has not arrived, which holds the notice back when the
        // friend arrives next.
        share(third, R"({"lat":10.70,"lng":106.69})");
        share(world.friendOfOwner, R"({"lat":10.78,"lng":106.69,"arrived":true})");
        QCOMPARE(arrivedOf(world.friendOfOwner.id), std::optional(true));
        QCOMPARE(arrivedOf(third.id), std::optional<bool>());
        QCOMPARE(told(), 0);

        // Friend and third have now both arrived. The owner's own position is still far off, and
        // the notice is sent regardless.
        share(third, R"({"lat":10.78,"lng":106.69,"arrived":true})");
        QCOMPARE(told(), 1);
        // Saying so again while already arrived must not send another notice.
        share(third, R"({"lat":10.78,"lng":106.69,"arrived":true})");
        share(third, R"({"lat":10.70,"lng":106.69,"arrived":false})");
        // Sending false clears the mark, so it reads back as absent and not as a stored false.
        QCOMPARE(arrivedOf(third.id), std::optional<bool>());
        share(third, R"({"lat":10.78,"lng":106.69,"arrived":true})");
        // Everyone arrived a second time, after one had left again, and the count stays at one.
        QCOMPARE(told(), 1);
        // Nobody else is told, and "arrived" must be a boolean.
        for (const AppNotification& notification : world.appData(third).notifications)
            QVERIFY(notification.type != "everyone_arrived");
        // The number 1 is not taken for true; the position, otherwise valid, is refused as a
        // whole.
        QCOMPARE(world.server.call("PATCH", path, third.token, R"({"lat":1,"lng":2,"arrived":1})")
                     .status,
                 400);
    }

    // Someone who declines is not on the way: their position goes with the answer.
    void decliningRemovesTheMembersShare() {
        RondevoWorld world;
        const std::string meetingPath = "/api/rondevo/meetings/" + world.ids["meeting"];
        world.server.call("PATCH", meetingPath + "/respond", world.friendOfOwner.token,
                          R"({"status":"accepted"})");
        // The position must really have been stored, or its absence after the decline would prove
        // nothing.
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
        // Read as the organiser, who is shown the positions of others. An empty one here means it
        // was removed, not merely hidden from the viewer.
        const Meeting meeting =
            *findMeeting(world.appData(world.owner).meetings, world.ids["meeting"]);
        for (const MeetingMember& member : meeting.participants())
            QVERIFY(!member.locationShare);
        // Taking one's own position down stays allowed; putting one up does not.
        QCOMPARE(
            world.server.call("DELETE", meetingPath + "/location-share", world.friendOfOwner.token)
                .status,
            200);
        // Declining ended the friend's part in the meeting, so a new position gets 403. Had the
        // meeting been cancelled, the answer would be 409.
        QCOMPARE(world.server
                     .call("PATCH", meetingPath + "/location-share", world.friendOfOwner.token,
                           R"({"lat":10.78,"lng":106.69})")
                     .status,
                 403);
    }
};

QTEST_GUILESS_MAIN(RondevoMeetingsTest)
#include "tst_rondevo_meetings.moc"
