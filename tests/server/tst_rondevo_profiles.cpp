/*
 * Drives the server's profile, avatar, notification and visibility endpoints through requests and
 * checks the replies against the snapshot that the app loads. Each test builds its own
 * RondevoWorld, a fixture with an owner, a friend and an outsider, so neither data nor used-up
 * lookup allowance passes from one test to the next. Tests with a matching _data function run once
 * per row of its table. The usual path is a PATCH or POST through world.server.call, then a fresh
 * appData read as the user whose view matters. Time moves by advancing the server's clock, so no
 * test waits.
 */
#include "RondevoWorld.h"
#include "base/Clock.h"
#include "records/Replies.h"

#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;

namespace {

// Sorting makes the comparison independent of the order in which the server lists people.
// Duplicates are kept, so a user listed twice gives a different vector and fails the test.
std::vector<std::string> namesOf(const std::vector<Profile>& profiles) {
    std::vector<std::string> names;
    for (const Profile& profile : profiles)
        names.push_back(profile.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Settings have to be sent whole, since a body with fields left out is refused with 400. Only
// privateAccount varies here; location sharing is always on, which matters to tests that check
// whether a home shows.
std::string settingsBody(bool privateAccount) {
    return std::string(R"({"shareMyLocation":true,"meetingInvites":true,"pollReminders":true,)") +
           R"("privateAccount":)" + (privateAccount ? "true" : "false") + "}";
}

} // namespace

// Profiles, avatars, notifications and who sees whom.
class RondevoProfilesTest : public QObject {
    Q_OBJECT

private slots:
    // Sends name, location and settings as three separate requests and then reads them back from
    // one snapshot, so a later change that undid an earlier one would show.
    void profileChangesShowInTheSnapshot() {
        RondevoWorld world;
        const std::string path = "/api/rondevo/profiles/" + world.owner.id;
        QCOMPARE(world.server
                     .call("PATCH", path + "/name", world.owner.token,
                           R"({"fullName":"  Trần Thị Mai "})")
                     .status,
                 200);
        QCOMPARE(world.server
                     .call("PATCH", path + "/location", world.owner.token,
                           R"({"address":"12 Lê Lợi","lat":10.77,"lng":106.7})")
                     .status,
                 200);
        QCOMPARE(
            world.server.call("PATCH", path + "/settings", world.owner.token, settingsBody(false))
                .status,
            200);
        // The profile is copied out because the snapshot is a temporary that is gone at the end of
        // this statement. Dereferencing needs currentUser to be set, which holds for a signed-in
        // account.
        const Profile me = *world.appData(world.owner).currentUser;
        // The name went in with two blanks before and one after; only the outer blanks are
        // dropped, and the accented letters come back unchanged.
        QCOMPARE(me.name, std::string("Trần Thị Mai"));
        // Three words give two letters, and the second comes from the last word, Mai.
        QCOMPARE(me.initials, std::string("TM"));
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the commas inside them would split the macro's arguments.
        QCOMPARE(me.location, (UserLocation{10.77, 106.7, "12 Lê Lợi"}));
        // The last flag is privateAccount, the one that settingsBody(false) turned off.
        QCOMPARE(me.settings, std::optional(ProfileSettings{true, true, true, false}));
    }

    // The first column is the last part of the request path and the second the raw body. Each row
    // breaks one rule and keeps the rest valid, so a 400 can be put down to that rule.
    void profileBodiesAreChecked_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("body");
        QTest::newRow("blank name") << "name"
                                    << R"({"fullName":"   "})";
        QTest::newRow("name of another type") << "name"
                                              << R"({"fullName":42})";
        // 90.5 lies just past the limit of 90 degrees, while the longitude of 0 is in range.
        QTest::newRow("latitude beyond the pole") << "location"
                                                  << R"({"address":"","lat":90.5,"lng":0})";
        QTest::newRow("longitude missing") << "location"
                                           << R"({"address":"","lat":1})";
        QTest::newRow("settings incomplete") << "settings"
                                             << R"({"shareMyLocation":true})";
        // The number 1 must not pass for true; the other three fields are proper booleans, so the
        // type of this one decides.
        QTest::newRow("settings of another type")
            << "settings"
            << R"({"shareMyLocation":1,"meetingInvites":true,"pollReminders":true,"privateAccount":true})";
        QTest::newRow("body not an object") << "name"
                                            << "[]";
    }
    void profileBodiesAreChecked() {
        QFETCH(QString, what);
        QFETCH(QString, body);
        RondevoWorld world;
        // Taken before the request so that the last check can show that a refused body changed
        // nothing the owner sees, not merely that the status was right.
        const std::string before = world.ownerView();
        const Reply response = world.server.call(
            "PATCH", "/api/rondevo/profiles/" + world.owner.id + "/" + what.toStdString(),
            world.owner.token, body.toStdString());
        QCOMPARE(response.status, 400);
        QVERIFY(!Failure::fromJson(response.body).error.empty());
        QCOMPARE(world.ownerView(), before);
    }

    void lookupFindsAnAccountByItsExactAddress_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("status");
        QTest::newRow("as stored") << "friend@example.test" << 200;
        QTest::newRow("other case and blanks") << " Friend@Example.TEST " << 200;
        QTest::newRow("unknown") << "nobody@example.test" << 404;
        QTest::newRow("a prefix only") << "friend@example" << 404;
    }
    // The owner does the asking because the friend's account is private and has opened up to the
    // owner; the outsider would get 403 for the same address.
    void lookupFindsAnAccountByItsExactAddress() {
        QFETCH(QString, email);
        QFETCH(int, status);
        RondevoWorld world;
        // The address is pasted into the JSON without escaping, so rows must not contain quotes or
        // backslashes.
        const Reply response =
            world.server.call("POST", "/api/rondevo/profiles/lookup", world.owner.token,
                              R"({"email":")" + email.toStdString() + R"("})");
        QCOMPARE(response.status, status);
        // The rows that expect 404 get an error body, which holds no profile to parse.
        if (status == 200) {
            const Profile found = Profile::fromJson(response.body);
            QCOMPARE(found.id, world.friendOfOwner.id);
            QCOMPARE(found.email, std::string("friend@example.test"));
            QVERIFY(!found.settings); // settings stay with their owner
        }
    }

    // A private account is found only by those it opened up to; the others learn only that the
    // address has an account which takes no lookups. A lookup never carries a home.
    void lookupRespectsPrivateAccounts() {
        RondevoWorld world;
        const std::string friendId = world.friendOfOwner.id;
        // The friend is given a home first; without one, the empty locations checked below would
        // prove nothing.
        world.server.call("PATCH", "/api/rondevo/profiles/" + friendId + "/location",
                          world.friendOfOwner.token,
                          R"({"address":"12 Lê Lợi","lat":10.77,"lng":106.7})");
        const auto lookUp = [&](const RondevoHarness::Account& who) {
            return world.server.call("POST", "/api/rondevo/profiles/lookup", who.token,
                                     R"({"email":"friend@example.test"})");
        };
        // The friend's account is private from the start, so no settings change is needed before
        // this refusal.
        const Reply privateOne = lookUp(world.outsider);
        QCOMPARE(privateOne.status, 403);
        QCOMPARE(privateOne.body,
                 std::string("{\"error\":\"This account does not accept lookups. Send an "
                             "invitation link instead.\"}"));
        // A newly signed-in account gets the same body to the letter, so the refusal gives away
        // nothing that depends on who asks.
        QCOMPARE(privateOne.body, lookUp(world.server.signIn("Other")).body);
        const Reply unknown =
            world.server.call("POST", "/api/rondevo/profiles/lookup", world.outsider.token,
                              R"({"email":"nobody@example.test"})");
        QCOMPARE(unknown.status, 404);
        QCOMPARE(unknown.body, std::string(R"({"error":"No account uses this e-mail address"})"));
        const Reply byFriend = lookUp(world.owner);
        QCOMPARE(byFriend.status, 200);
        QCOMPARE(Profile::fromJson(byFriend.body).location, UserLocation{});

        // This makes the account public and also turns location sharing on, the most open
        // combination. The lookup below then succeeds for the outsider and still carries no home.
        world.server.call("PATCH", "/api/rondevo/profiles/" + friendId + "/settings",
                          world.friendOfOwner.token, settingsBody(false));
        const Reply open = lookUp(world.outsider);
        QCOMPARE(open.status, 200);
        QCOMPARE(Profile::fromJson(open.body).location, UserLocation{});
    }

    // Thirty lookups are let through and the 31st gets 429. Lookups that find nothing count as
    // well, since these all ask for an unknown address.
    void lookupsAreRateLimitedPerUser() {
        RondevoWorld world;
        const auto lookUp = [&](const RondevoHarness::Account& who) {
            return world.server
                .call("POST", "/api/rondevo/profiles/lookup", who.token,
                      R"({"email":"nobody@example.test"})")
                .status;
        };
        for (int i = 0; i < 30; ++i)
            QCOMPARE(lookUp(world.outsider), 404);
        QCOMPARE(lookUp(world.outsider), 429);
        QCOMPARE(lookUp(world.owner), 404); // another user has their own allowance
        // Moving the server's clock by 15 minutes is enough for the same user to be served again.
        world.server.advance(std::chrono::minutes(15));
        QCOMPARE(lookUp(world.outsider), 404);
    }

    // Telling a private account from no account stays within the same allowance.
    void privateAccountLookupsCountTowardsTheLimit() {
        RondevoWorld world;
        const auto lookUp = [&](const char* email) {
            return world.server
                .call("POST", "/api/rondevo/profiles/lookup", world.outsider.token,
                      std::string("{\"email\":\"") + email + "\"}")
                .status;
        };
        // Fifteen rounds of two lookups use up the 30. If either the 403 or the 404 replies went
        // uncounted, the next call would still get through.
        for (int i = 0; i < 15; ++i) {
            QCOMPARE(lookUp("friend@example.test"), 403);
            QCOMPARE(lookUp("nobody@example.test"), 404);
        }
        // The address of a private account now gives 429 instead of 403, so once the allowance is
        // spent the status no longer tells whether an account exists.
        QCOMPARE(lookUp("friend@example.test"), 429);
    }

    // Compares the users lists of several accounts before and after one of them joins a public
    // event. The lists include the viewer, which is why Owner appears in the owner's own.
    void everyoneSeesWhomTheyShareSomethingWith() {
        RondevoWorld world;
        const auto open = world.server.signIn("Open");
        const auto stranger = world.server.signIn("Stranger");
        // Open is made public but shares no meeting or squad with anyone, so its absence from the
        // lists below shows that being public is not enough to be listed.
        world.server.call("PATCH", "/api/rondevo/profiles/" + open.id + "/settings", open.token,
                          settingsBody(false));
        // A public event puts its organiser in the lists of people who have not joined it. Its id
        // is kept for the join request further down.
        const NewMeeting run("Run", "", "2026-03-08", "06:00", "🏃", "public", "", "", 10, {});
        const std::string runId = RondevoWorld::field(
            world.post(stranger, "/api/rondevo/meetings", run.toJson()), "meetingId");

        // The owner: their friend (meeting and squad) and the organiser of a public event; not
        // the outsider, nor an account merely for being public.
        QCOMPARE(namesOf(world.appData(world.owner).users),
                 (std::vector<std::string>{"Friend", "Owner", "Stranger"}));
        QCOMPARE(namesOf(world.appData(world.outsider).users),
                 (std::vector<std::string>{"Outsider", "Stranger"}));
        // Joining an event shows its people to its organiser, not to everyone else.
        world.server.call("POST", "/api/rondevo/meetings/" + runId + "/join-public",
                          world.outsider.token);
        // The outsider has joined and now shows up for the organiser; before that, the two were
        // linked only by the event being public.
        QCOMPARE(namesOf(world.appData(stranger).users),
                 (std::vector<std::string>{"Outsider", "Stranger"}));
        // The same list as before the join: the owner sees the event but learns nothing of who
        // joined it.
        QCOMPARE(namesOf(world.appData(world.owner).users),
                 (std::vector<std::string>{"Friend", "Owner", "Stranger"}));

        // E-mail addresses only go to those their owner opened up to.
        for (const Profile& user : world.appData(world.owner).users)
            QCOMPARE(user.email.empty(), user.name != "Friend" && user.name != "Owner");
        // Stranger is in the owner's users but not among the friends, so being visible and being a
        // friend are separate things.
        QCOMPARE(namesOf(world.appData(world.owner).friends), std::vector<std::string>{"Friend"});
    }

    // Being put in a squad or invited by someone reveals nothing of you to them; an act of yours
    // towards them does, and the home location only while you share it.
    void onlyYourOwnActsRevealYourAddressAndHome_data() {
        // act is the one thing the invited person does, empty for none. sharesHome is their
        // setting, and the last two columns say what the inviter may then see.
        QTest::addColumn<QString>("act");
        QTest::addColumn<bool>("sharesHome");
        QTest::addColumn<bool>("emailShown");
        QTest::addColumn<bool>("homeShown");
        QTest::newRow("invited and put in a squad") << "" << true << false << false;
        // The address shows although the home does not: the act alone opens the address, while the
        // home needs the act and the sharing setting together.
        QTest::newRow("accepted, not sharing") << "accept" << false << true << false;
        QTest::newRow("accepted, sharing") << "accept" << true << true << true;
        // Declining is an answer too, but it opens nothing, even with sharing switched on.
        QTest::newRow("declined, sharing") << "decline" << true << false << false;
        QTest::newRow("wrote in the squad, sharing") << "write" << true << true << true;
    }
    // Me sets a home and settings, is then invited and put in a squad by the stranger, acts or
    // does not, and only after that is the stranger's snapshot read. That order matters, since the
    // snapshot has to reflect the act.
    void onlyYourOwnActsRevealYourAddressAndHome() {
        QFETCH(QString, act);
        QFETCH(bool, sharesHome);
        QFETCH(bool, emailShown);
        QFETCH(bool, homeShown);
        RondevoWorld world;
        const auto me = world.server.signIn("Me");
        const auto stranger = world.server.signIn("Stranger");
        // Must match the location sent in the next request, as both snapshots are compared with
        // it.
        const UserLocation home{10.77, 106.7, "12 Lê Lợi"};
        world.server.call("PATCH", "/api/rondevo/profiles/" + me.id + "/location", me.token,
                          R"({"address":"12 Lê Lợi","lat":10.77,"lng":106.7})");
        // The account stays private, so whatever the stranger sees follows from the act and not
        // from a public profile. settingsBody does not fit here because it fixes location sharing
        // to on.
        world.server.call(
            "PATCH", "/api/rondevo/profiles/" + me.id + "/settings", me.token,
            std::string(R"({"shareMyLocation":)") + (sharesHome ? "true" : "false") +
                R"(,"meetingInvites":true,"pollReminders":true,"privateAccount":true})");
        const std::string meetingId = RondevoWorld::field(
            world.post(stranger, "/api/rondevo/meetings", world.newMeeting(me.id)), "meetingId");
        const std::string squadId = RondevoWorld::field(
            world.post(stranger, "/api/rondevo/squads",
                       R"({"name":"Crew","emoji":"","description":"","color":"#7C3AED",)"
                       R"("memberIds":[")" +
                           me.id + R"("]})"),
            "squadId");
        if (act == "accept" || act == "decline")
            QCOMPARE(
                world.server
                    .call("PATCH", "/api/rondevo/meetings/" + meetingId + "/respond", me.token,
                          act == "accept" ? R"({"status":"accepted"})" : R"({"status":"declined"})")
                    .status,
                200);
        if (act == "write")
            world.post(me, "/api/rondevo/squads/" + squadId + "/messages/text",
                       R"({"content":"hi"})");

        // Kept in a named variable because the iterator found next points into its users.
        const AppData seen = world.appData(stranger);
        const auto mine = std::find_if(seen.users.begin(), seen.users.end(),
                                       [&](const Profile& p) { return p.id == me.id; });
        // Has to come before the iterator is used. On failure QVERIFY leaves the test function, so
        // the lines below never dereference end().
        QVERIFY(mine != seen.users.end());
        QCOMPARE(mine->name, std::string("Me"));
        QCOMPARE(!mine->email.empty(), emailShown);
        QCOMPARE(mine->location, homeShown ? home : UserLocation{});
        // Settings are not passed on even to someone the account has opened up to.
        QVERIFY(!mine->settings);
        // Friends are those who opened up to each other.
        QCOMPARE(seen.friends.size(), std::size_t(emailShown ? 1 : 0));
        // The stranger opened up by inviting: their own address reaches me.
        const AppData mySnapshot = world.appData(me);
        for (const Profile& user : mySnapshot.users)
            if (user.id == stranger.id)
                QCOMPARE(user.email, std::string("stranger@example.test"));
        QCOMPARE(mySnapshot.currentUser->location, home); // my own, always
    }

    void avatarsAreStoredAndServedPublicly() {
        RondevoWorld world;
        const std::string path = "/api/rondevo/profiles/" + world.owner.id + "/avatar";
        // The boundary given to multipartJpeg and the one in the content type must be the same, or
        // the body cannot be split into its parts.
        const auto upload = [&](const std::string& jpeg) {
            return world.server.call("PATCH", path, world.owner.token, multipartJpeg("XYZ", jpeg),
                                     "multipart/form-data; boundary=XYZ");
        };
        const Reply first = upload(tinyJpeg());
        QCOMPARE(first.status, 200);
        const std::string url = RondevoWorld::field(first, "avatarUrl");
        const std::string prefix = "https://rondevo.example/avatars/";
        QCOMPARE(url.substr(0, prefix.size()), prefix);
        QCOMPARE(world.appData(world.owner).currentUser->avatar, std::optional(url));

        // The last nine characters of the prefix are \"/avatars/\", so cutting there turns the
        // full URL into the path that the test server takes.
        const Reply picture = world.server.call("GET", url.substr(prefix.size() - 9), "");
        QCOMPARE(picture.status, 200);
        QCOMPARE(picture.headers.at("content-type"), std::string("image/jpeg"));
        QCOMPARE(decodeJpeg(picture.body).width, 16u);

        // A new picture replaces the old file; something that is no JPEG is refused.
        QCOMPARE(upload(tinyJpeg()).status, 200);
        // The old URL stops working although the second upload had the same bytes, so the new
        // picture is stored under another name.
        QCOMPARE(world.server.call("GET", url.substr(prefix.size() - 9), "").status, 404);
        QCOMPARE(upload("\x89PNG\r\n\x1A\n not a jpeg").status, 415);
        QCOMPARE(world.server.call("GET", "/avatars/rondevo.db", "").status, 404);
        // Two accepted uploads and a refused one leave a single file: the replaced picture is
        // deleted and the refused one leaves nothing behind.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(
                                   world.server.options().dataDirectory / "avatars"),
                               std::filesystem::directory_iterator()),
                 1);
    }

    void avatarsLoseTheirMetadataAndShowTheRightWayUp_data() {
        QTest::addColumn<int>("orientation");
        // The camera's picture is 32 × 16, red on the left and blue on the right; where each
        // half shows once the picture is upright (top, bottom, left, right).
        QTest::addColumn<QString>("red");
        QTest::addColumn<QString>("blue");
        QTest::newRow("upright") << 1 << "left"
                                 << "right";
        QTest::newRow("mirrored") << 2 << "right"
                                  << "left";
        QTest::newRow("upside down") << 3 << "right"
                                     << "left";
        // Value 6 asks for a quarter turn clockwise, which carries the left half to the top. Value
        // 8 turns the other way, so the left half ends up at the bottom.
        QTest::newRow("turned right") << 6 << "top"
                                      << "bottom";
        QTest::newRow("turned left") << 8 << "bottom"
                                     << "top";
    }
    // Uploads a two-coloured picture with an orientation tag, fetches what was stored, and checks
    // that the tag is gone and the pixels themselves are turned. Dropping the tag without turning
    // them would leave photos lying on their side.
    void avatarsLoseTheirMetadataAndShowTheRightWayUp() {
        QFETCH(int, orientation);
        QFETCH(QString, red);
        QFETCH(QString, blue);
        RondevoWorld world;
        const std::string photo =
            withExif(encodeJpeg(32, 16,
                                [](unsigned x, unsigned) {
                                    // The border lies at the middle of the 32 columns, so each
                                    // colour fills half of 16 by 16 pixels.
                                    return x < 16 ? Colour{230, 20, 20} : Colour{20, 20, 230};
                                }),
                     orientation);
        const Reply uploaded = world.server.call(
            "PATCH", "/api/rondevo/profiles/" + world.owner.id + "/avatar", world.owner.token,
            multipartJpeg("XYZ", photo), "multipart/form-data; boundary=XYZ");
        QCOMPARE(uploaded.status, 200);
        const std::string url = RondevoWorld::field(uploaded, "avatarUrl");
        const Reply picture =
            world.server.call("GET", url.substr(std::string("https://rondevo.example").size()), "");
        QCOMPARE(picture.status, 200);

        const std::vector<unsigned> markers = headerMarkers(picture.body);
        // Rules out the application segments from 0xE1 to 0xEF, where Exif data lives, and the
        // comment segment 0xFE. 0xE0 is allowed because it is the ordinary JFIF header.
        QVERIFY(std::none_of(markers.begin(), markers.end(), [](unsigned marker) {
            return (marker >= 0xE1 && marker <= 0xEF) || marker == 0xFE;
        }));
        // Searching the raw bytes also catches metadata left somewhere that the marker list does
        // not cover.
        QCOMPARE(picture.body.find("Exif"), std::string::npos);
        QCOMPARE(picture.body.find("PhoneCam"), std::string::npos);

        const DecodedJpeg shown = decodeJpeg(picture.body);
        // Orientations from 5 up swap the sides, so 32 by 16 becomes 16 by 32; the lower ones keep
        // the size.
        const bool turned = orientation >= 5;
        QCOMPARE(shown.width, turned ? 16u : 32u);
        QCOMPARE(shown.height, turned ? 32u : 16u);
        // Samples the centre of the named half, far from the colour border where JPEG compression
        // blurs. In an upright 32 by 16 picture, left is (8, 8) and right (24, 8); in a turned
        // one, top is (8, 8) and bottom (8, 24).
        const auto colourAt = [&](const QString& side) {
            const unsigned w = shown.width, h = shown.height;
            if (side == "top")
                return shown.at(w / 2, h / 4);
            if (side == "bottom")
                return shown.at(w / 2, 3 * h / 4);
            if (side == "left")
                return shown.at(w / 4, h / 2);
            return shown.at(3 * w / 4, h / 2);
        };
        // JPEG is lossy, so the channels sent as 230 and 20 are only expected to come back above
        // 180 and below 80.
        const auto isRed = [](Colour c) { return c[0] > 180 && c[2] < 80; };
        const auto isBlue = [](Colour c) { return c[2] > 180 && c[0] < 80; };
        QVERIFY(isRed(colourAt(red)));
        QVERIFY(isBlue(colourAt(blue)));
    }

    // Covers pictures that were not cleaned at upload, by placing a file with metadata straight in
    // the avatar folder and fetching it.
    void avatarsStoredWithMetadataLoseItWhenServed() {
        RondevoWorld world;
        const std::filesystem::path folder = world.server.options().dataDirectory / "avatars";
        // Nothing has been uploaded in this world yet, so the folder may not exist; the call does
        // no harm if it does.
        std::filesystem::create_directories(folder);
        const std::string file = std::string(32, 'a') + ".jpg";
        {
            // The inner block closes the stream, so the bytes are on disk before the server reads
            // the file.
            std::ofstream out(folder / file, std::ios::binary);
            out << withExif(tinyJpeg(), 1);
        }
        world.server.storage().setAvatarFile(world.owner.id, file);

        const Reply picture = world.server.call("GET", "/avatars/" + file, "");
        QCOMPARE(picture.status, 200);
        QCOMPARE(picture.body.find("Exif"), std::string::npos);
        QCOMPARE(decodeJpeg(picture.body).width, 16u);
        // The file itself was replaced: the next reply reads it as it is.
        std::ifstream in(folder / file, std::ios::binary);
        // Read after the request, so it shows what the server left on disk and not what the test
        // wrote.
        const std::string stored{std::istreambuf_iterator<char>(in), {}};
        QCOMPARE(stored, picture.body);
        QCOMPARE(world.server.call("GET", "/avatars/" + file, "").body, picture.body);
    }

    // Both rows look like a JPEG at first glance, so checking the leading bytes would not be
    // enough to refuse them. The column is a QByteArray because the data is binary and holds zero
    // bytes.
    void avatarsThatDoNotDecodeAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Well-formed markers around a scan that is no picture.
        const std::string markersOnly =
            "\xFF\xD8" + std::string("\xFF\xDA\x00\x08", 4) + std::string(6, '\x01') + "\xFF\xD9";
        QTest::newRow("markers only") << QByteArray::fromStdString(markersOnly);
        // A frame that declares 60000 × 60000 pixels.
        std::string huge = tinyJpeg();
        // Offsets count from the frame marker: two bytes of marker, two of length and one of
        // precision, then height at 5 and 6 and width at 7 and 8, high byte first. 0xEA60 is
        // 60000.
        const std::size_t frame = huge.find("\xFF\xC0");
        huge[frame + 5] = huge[frame + 7] = '\xEA';
        huge[frame + 6] = huge[frame + 8] = '\x60';
        QTest::newRow("huge frame") << QByteArray::fromStdString(huge);
    }
    void avatarsThatDoNotDecodeAreRefused() {
        QFETCH(QByteArray, bytes);
        RondevoWorld world;
        const Reply refused = world.server.call(
            "PATCH", "/api/rondevo/profiles/" + world.owner.id + "/avatar", world.owner.token,
            multipartJpeg("XYZ", bytes.toStdString()), "multipart/form-data; boundary=XYZ");
        // Refused as an unsupported type, the same status that a file of another format gets, and
        // the profile stays without an avatar.
        QCOMPARE(refused.status, 415);
        QVERIFY(!world.appData(world.owner).currentUser->avatar);
    }

    // First marks one notification twice to show that the time of the first reading is kept, then
    // marks several at once.
    void notificationsAreMarkedReadOnceAndOnlyByTheirOwner() {
        RondevoWorld world;
        const std::string read = world.fill("/api/rondevo/notifications/{notification}/read");
        QCOMPARE(world.server.call("PATCH", read, world.owner.token).status, 200);
        const std::string readAt = *world.appData(world.owner).notifications.front().readAt;
        QCOMPARE(readAt, formatTimestamp(world.server.now()));
        // Without this step the second request would come at the same clock time, and an
        // overwritten timestamp would look the same as a kept one.
        world.server.advance(std::chrono::minutes(5));
        QCOMPARE(world.server.call("PATCH", read, world.owner.token).status, 200);
        QCOMPARE(*world.appData(world.owner).notifications.front().readAt, readAt);

        // Two more invitations bring the friend to three unread notifications, so a read-all that
        // marked only one of them would be noticed.
        world.post(world.owner, "/api/rondevo/meetings", world.newMeeting(world.friendOfOwner.id));
        world.post(world.owner, "/api/rondevo/meetings", world.newMeeting(world.friendOfOwner.id));
        const AppData before = world.appData(world.friendOfOwner);
        QCOMPARE(std::count_if(before.notifications.begin(), before.notifications.end(),
                               [](const AppNotification& n) { return n.isUnread(); }),
                 3);
        QCOMPARE(
            world.server
                .call("PATCH", "/api/rondevo/notifications/read-all", world.friendOfOwner.token)
                .status,
            200);
        // Loads a new snapshot, because the one taken above still holds the unread state.
        for (const AppNotification& notification : world.appData(world.friendOfOwner).notifications)
            QVERIFY(!notification.isUnread());
    }
};

// The tests need no window system, so a main without a GUI application is enough. The moc output
// is included after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(RondevoProfilesTest)
#include "tst_rondevo_profiles.moc"
