#include "RondevoWorld.h"
#include "app/Clock.h"
#include "records/Replies.h"

#include <QTest>

#include <algorithm>
#include <filesystem>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;

namespace {

std::vector<std::string> namesOf(const std::vector<Profile>& profiles) {
    std::vector<std::string> names;
    for (const Profile& profile : profiles)
        names.push_back(profile.name);
    std::sort(names.begin(), names.end());
    return names;
}

std::string settingsBody(bool privateAccount) {
    return std::string(R"({"shareMyLocation":true,"meetingInvites":true,"pollReminders":true,)") +
           R"("privateAccount":)" + (privateAccount ? "true" : "false") + "}";
}

} // namespace

// Profiles, avatars, notifications and who sees whom.
class RondevoProfilesTest : public QObject {
    Q_OBJECT

private slots:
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
        const Profile me = *world.appData(world.owner).currentUser;
        QCOMPARE(me.name, std::string("Trần Thị Mai"));
        QCOMPARE(me.initials, std::string("TM"));
        QCOMPARE(me.location, (UserLocation{10.77, 106.7, "12 Lê Lợi"}));
        QCOMPARE(me.settings, std::optional(ProfileSettings{true, true, true, false}));
    }

    void profileBodiesAreChecked_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("body");
        QTest::newRow("blank name") << "name"
                                    << R"({"fullName":"   "})";
        QTest::newRow("name of another type") << "name"
                                              << R"({"fullName":42})";
        QTest::newRow("latitude beyond the pole") << "location"
                                                  << R"({"address":"","lat":90.5,"lng":0})";
        QTest::newRow("longitude missing") << "location"
                                           << R"({"address":"","lat":1})";
        QTest::newRow("settings incomplete") << "settings"
                                             << R"({"shareMyLocation":true})";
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
    void lookupFindsAnAccountByItsExactAddress() {
        QFETCH(QString, email);
        QFETCH(int, status);
        RondevoWorld world;
        const Reply response =
            world.server.call("POST", "/api/rondevo/profiles/lookup", world.outsider.token,
                              R"({"email":")" + email.toStdString() + R"("})");
        QCOMPARE(response.status, status);
        if (status == 200) {
            const Profile found = Profile::fromJson(response.body);
            QCOMPARE(found.id, world.friendOfOwner.id);
            QCOMPARE(found.email, std::string("friend@example.test"));
            QVERIFY(!found.settings); // settings stay with their owner
        }
    }

    void everyoneSeesWhomTheyShareSomethingWith() {
        RondevoWorld world;
        const auto open = world.server.signIn("Open");
        const auto stranger = world.server.signIn("Stranger");
        world.server.call("PATCH", "/api/rondevo/profiles/" + open.id + "/settings", open.token,
                          settingsBody(false));
        const NewMeeting run("Run", "", "2026-03-08", "06:00", "🏃", "public", "", "", 10, {});
        const std::string runId = RondevoWorld::field(
            world.post(stranger, "/api/rondevo/meetings", run.toJson()), "meetingId");

        // The owner: their friend (meeting and squad), the public account and the organiser of
        // a public event; not the outsider.
        QCOMPARE(namesOf(world.appData(world.owner).users),
                 (std::vector<std::string>{"Friend", "Open", "Owner", "Stranger"}));
        // The outsider shares nothing private: only public accounts and public events.
        QCOMPARE(namesOf(world.appData(world.outsider).users),
                 (std::vector<std::string>{"Open", "Outsider", "Stranger"}));
        world.server.call("POST", "/api/rondevo/meetings/" + runId + "/join-public",
                          world.outsider.token);
        QCOMPARE(namesOf(world.appData(world.owner).users),
                 (std::vector<std::string>{"Friend", "Open", "Outsider", "Owner", "Stranger"}));

        // E-mail addresses only go to friends.
        for (const Profile& user : world.appData(world.owner).users)
            QCOMPARE(user.email.empty(), user.name != "Friend" && user.name != "Owner");
        QCOMPARE(namesOf(world.appData(world.owner).friends), std::vector<std::string>{"Friend"});
    }

    void avatarsAreStoredAndServedPublicly() {
        RondevoWorld world;
        const std::string path = "/api/rondevo/profiles/" + world.owner.id + "/avatar";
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

        const Reply picture = world.server.call("GET", url.substr(prefix.size() - 9), "");
        QCOMPARE(picture.status, 200);
        QCOMPARE(picture.headers.at("content-type"), std::string("image/jpeg"));
        QCOMPARE(picture.body, tinyJpeg());

        // A new picture replaces the old file; something that is no JPEG is refused.
        QCOMPARE(upload(tinyJpeg()).status, 200);
        QCOMPARE(world.server.call("GET", url.substr(prefix.size() - 9), "").status, 404);
        QCOMPARE(upload("\x89PNG\r\n\x1A\n not a jpeg").status, 415);
        QCOMPARE(world.server.call("GET", "/avatars/rondevo.db", "").status, 404);
        QCOMPARE(std::distance(std::filesystem::directory_iterator(
                                   world.server.options().dataDirectory / "avatars"),
                               std::filesystem::directory_iterator()),
                 1);
    }

    void notificationsAreMarkedReadOnceAndOnlyByTheirOwner() {
        RondevoWorld world;
        const std::string read = world.fill("/api/rondevo/notifications/{notification}/read");
        QCOMPARE(world.server.call("PATCH", read, world.owner.token).status, 200);
        const std::string readAt = *world.appData(world.owner).notifications.front().readAt;
        QCOMPARE(readAt, formatTimestamp(world.server.now()));
        world.server.advance(std::chrono::minutes(5));
        QCOMPARE(world.server.call("PATCH", read, world.owner.token).status, 200);
        QCOMPARE(*world.appData(world.owner).notifications.front().readAt, readAt);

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
        for (const AppNotification& notification : world.appData(world.friendOfOwner).notifications)
            QVERIFY(!notification.isUnread());
    }
};

QTEST_GUILESS_MAIN(RondevoProfilesTest)
#include "tst_rondevo_profiles.moc"
