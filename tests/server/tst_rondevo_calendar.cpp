/*
 * Exercises the calendar feed from both sides: the session route where a user makes, reads and
 * revokes an address, and the public address a calendar application fetches with no token. Most
 * tests make a feed with POST, turn the returned URL into a path on the test server with pathOf,
 * then look for iCalendar lines in the text served. Every test starts its own server, so the
 * request limits begin from zero. Time passes only by moving the server's clock.
 */
#include "RondevoWorld.h"
#include "base/Random.h"
#include "records/CalendarFeed.h"

#include <QTest>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;

namespace {

// One path serves three methods: GET shows the address, POST makes it and DELETE revokes it. The
// feed itself is served under a different path, /api/rondevo/calendar/.
constexpr const char* feedRoute = "/api/rondevo/calendar-feed";

// The path of a feed address, which the test server is reached at instead of the public URL.
std::string pathOf(const std::string& url) {
    // Must equal the public URL the test server is set up with. A mismatch stops the program
    // through qFatal, since cutting off the wrong prefix would give a meaningless path.
    const std::string base = "https://rondevo.example";
    if (url.rfind(base, 0) != 0)
        qFatal("feed address %s is not under the public URL", url.c_str());
    return url.substr(base.size());
}

// Takes the last path segment without its extension; the 4 is the length of ".ics". For
// ".../abc.ics" seven characters follow the slash and three are kept. The address must end in
// ".ics", which the first test checks before it calls this.
std::string tokenOf(const std::string& url) {
    const std::size_t slash = url.rfind('/');
    return url.substr(slash + 1, url.size() - slash - 1 - 4);
}

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// The subscribable calendar: made, shown again and revoked by its owner only; fetched without a
// session by whoever holds its address; listing what its owner organises or accepted.
class RondevoCalendarTest : public QObject {
    Q_OBJECT

private slots:
    void ownerMakesSeesAndRevokesTheFeed() {
        RondevoWorld world;
        auto& server = world.server;
        const std::string token = world.owner.token;
        // Reading before anything was made reports no address, so GET does not create a feed by
        // itself.
        QCOMPARE(CalendarFeedResponse::fromJson(server.call("GET", feedRoute, token).body).url,
                 std::nullopt);

        const Reply made = server.call("POST", feedRoute, token);
        QCOMPARE(made.status, 200);
        const std::string url = *CalendarFeedResponse::fromJson(made.body).url;
        QVERIFY2(url.ends_with(".ics"), url.c_str());
        QCOMPARE(tokenOf(url).size(), std::size_t(64));
        // Asking again keeps the address that calendars already subscribe to.
        QCOMPARE(CalendarFeedResponse::fromJson(server.call("POST", feedRoute, token).body).url,
                 url);
        QCOMPARE(CalendarFeedResponse::fromJson(server.call("GET", feedRoute, token).body).url,
                 url);
        // The database holds the token's hash, not the token.
        const auto key = server.storage().calendarFeedOf(world.owner.id);
        QVERIFY(key);
        // Only a hash of the token is compared, and the stored seed must not contain the token
        // either, so the record does not show the address in plain form.
        QCOMPARE(key->tokenHash, sha256Hex(tokenOf(url)));
        QVERIFY(!holds(key->seed, tokenOf(url)));

        // The empty token stands for a calendar application without a session; the address alone
        // opens the feed.
        const Reply feed = server.call("GET", pathOf(url), "");
        QCOMPARE(feed.status, 200);
        QCOMPARE(feed.headers.at("content-type"), std::string("text/calendar; charset=utf-8"));
        QVERIFY(feed.body.starts_with("BEGIN:VCALENDAR\r\n"));
        // The world's dinner, 19:00 in Vietnam on 9 March 2026.
        QVERIFY(holds(feed.body, "UID:" + world.ids["meeting"] + "@rondevo\r\n"));
        // Vietnam is seven hours ahead of UTC, so 19:00 there is written as 12:00 with the Z
        // suffix.
        QVERIFY(holds(feed.body, "DTSTART:20260309T120000Z\r\n"));

        // Revoking takes effect at once: the address answers 404 and the owner is no longer shown
        // one.
        QCOMPARE(server.call("DELETE", feedRoute, token).status, 200);
        QCOMPARE(server.call("GET", pathOf(url), "").status, 404);
        QCOMPARE(CalendarFeedResponse::fromJson(server.call("GET", feedRoute, token).body).url,
                 std::nullopt);
        const std::string renewed =
            *CalendarFeedResponse::fromJson(server.call("POST", feedRoute, token).body).url;
        QVERIFY(renewed != url);
        // Making a new feed must not bring the revoked address back to life.
        QCOMPARE(server.call("GET", pathOf(url), "").status, 404);
        QCOMPARE(server.call("GET", pathOf(renewed), "").status, 200);
    }

    void feedRoutesNeedASession_data() {
        QTest::addColumn<QString>("method");
        QTest::newRow("show") << "GET";
        QTest::newRow("make") << "POST";
        QTest::newRow("revoke") << "DELETE";
    }

    void feedRoutesNeedASession() {
        QFETCH(QString, method);
        // No users or meetings are needed, because a request with an empty token is refused before
        // any feed could matter.
        RondevoHarness server;
        QCOMPARE(server.call(method.toStdString(), feedRoute, "").status, 401);
    }

    void feedListsWhatTheUserAttends() {
        RondevoWorld world;
        auto& server = world.server;
        // The address is taken once and fetched again after each answer, which shows that the
        // content follows the user's answers while the address stays the same.
        const std::string path =
            pathOf(*CalendarFeedResponse::fromJson(
                        server.call("POST", feedRoute, world.friendOfOwner.token).body)
                        .url);
        const std::string invited = "UID:" + world.ids["meeting"] + "@rondevo";
        // The friend organises one meeting and is only invited to the owner's dinner.
        std::string feed = server.call("GET", path, "").body;
        QVERIFY(!holds(feed, invited));
        // The friend's own meeting must be present; otherwise an empty feed would pass the check
        // before it.
        QVERIFY(holds(feed, "BEGIN:VEVENT"));

        const std::string respond = "/api/rondevo/meetings/" + world.ids["meeting"] + "/respond";
        QCOMPARE(
            server.call("PATCH", respond, world.friendOfOwner.token, R"({"status":"accepted"})")
                .status,
            200);
        QVERIFY(holds(server.call("GET", path, "").body, invited));
        QCOMPARE(
            server.call("PATCH", respond, world.friendOfOwner.token, R"({"status":"declined"})")
                .status,
            200);
        // A member may change an accepted answer to declined, and the meeting then leaves the feed
        // again.
        QVERIFY(!holds(server.call("GET", path, "").body, invited));
    }

    void venueTextIsEscaped() {
        RondevoWorld world;
        auto& server = world.server;
        // The texts hold the characters that iCalendar treats specially: semicolons, commas and a
        // line break. The arguments are positional, running from title and description to capacity
        // and invited members.
        const std::string body =
            NewMeeting("Họp lớp; cuối năm", "Mang quà,\nđến sớm", "2026-12-20", "18:30", "🎉",
                       "private", "Nhà hàng Ngon", "160 Pasteur, Bến Nghé; Quận 1", 0, {})
                .toJson();
        world.post(world.outsider, "/api/rondevo/meetings", body);
        const std::string path =
            pathOf(*CalendarFeedResponse::fromJson(
                        server.call("POST", feedRoute, world.outsider.token).body)
                        .url);
        const std::string feed = server.call("GET", path, "").body;
        QVERIFY(holds(feed, "SUMMARY:Họp lớp\\; cuối năm\r\n"));
        // Name and address are joined with a comma, and that comma is escaped like the ones inside
        // the address.
        QVERIFY(holds(feed, "LOCATION:Nhà hàng Ngon\\, 160 Pasteur\\, Bến Nghé\\; Quận 1\r\n"));
        // The line break is written as a backslash and an n. A real one would end the property
        // line in the middle of the description.
        QVERIFY(holds(feed, "DESCRIPTION:Mang quà\\,\\nđến sớm\r\n"));
        // 18:30 in Vietnam less seven hours is 11:30 UTC.
        QVERIFY(holds(feed, "DTSTART:20261220T113000Z\r\n"));
    }

    void addressesThatNameNoFeedAnswer404_data() {
        QTest::addColumn<QString>("file");
        // Has the length and form of a real token, so it fails because no feed has it; the other
        // rows differ from that form in one way each.
        QTest::newRow("unknown token") << QString(64, u'a') + ".ics";
        QTest::newRow("upper-case digits") << QString(64, u'A') + ".ics";
        QTest::newRow("too short") << "abc.ics";
        QTest::newRow("no extension") << QString(64, u'a');
    }

    void addressesThatNameNoFeedAnswer404() {
        QFETCH(QString, file);
        RondevoHarness server;
        QCOMPARE(server.call("GET", "/api/rondevo/calendar/" + file.toStdString(), "").status, 404);
    }

    void guessingIsThrottled() {
        RondevoWorld world;
        auto& server = world.server;
        const std::string path = pathOf(
            *CalendarFeedResponse::fromJson(server.call("POST", feedRoute, world.owner.token).body)
                 .url);
        const std::string guess = "/api/rondevo/calendar/" + std::string(64, 'b') + ".ics";
        // Thirty misses are answered normally and the 31st is refused with 429. The token has the
        // right form, so these count as real lookups.
        for (int i = 0; i < 30; ++i)
            QCOMPARE(server.call("GET", guess, "").status, 404);
        QCOMPARE(server.call("GET", guess, "").status, 429);
        // A live feed is still served to the same network.
        QCOMPARE(server.call("GET", path, "").status, 200);
        // Moves the server's clock, not real time. After ten minutes the same guess gets a plain
        // 404 again.
        server.advance(std::chrono::minutes(10));
        QCOMPARE(server.call("GET", guess, "").status, 404);
    }

    void oneFeedFetchedTooOftenIsRefused() {
        RondevoWorld world;
        auto& server = world.server;
        const std::string path = pathOf(
            *CalendarFeedResponse::fromJson(server.call("POST", feedRoute, world.owner.token).body)
                 .url);
        // Successful fetches have a limit too: sixty pass, the 61st gets 429, and ten minutes
        // later the feed is served again.
        for (int i = 0; i < 60; ++i)
            QCOMPARE(server.call("GET", path, "").status, 200);
        QCOMPARE(server.call("GET", path, "").status, 429);
        server.advance(std::chrono::minutes(10));
        QCOMPARE(server.call("GET", path, "").status, 200);
    }
};

QTEST_GUILESS_MAIN(RondevoCalendarTest)
#include "tst_rondevo_calendar.moc"
