/*
 * Sends a table of HTTP requests to a server in a freshly built world, first as callers who must
 * be refused and then as the owner, who must be let in. Both tests draw on the same table, and
 * their data functions pass on only an index into it, so each test run builds the table again to
 * find its request. A run builds the world, applies the route's own preparation, settles which
 * token to use and then makes the call. Placeholders such as {squad} are filled in from that world
 * just before sending, so the preparation can still add ids.
 */
#include "RondevoWorld.h"

#include <QTest>

#include <functional>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;
using namespace std::chrono_literals;

namespace {

// Travels through the test table as an int and is cast back in the test, so the enum needs no
// registration with Qt's meta-type system.
enum class Caller { NoToken, ExpiredToken, RevokedToken, Outsider };

// Rows fill this in by position, so the order of the fields matters. The last two have defaults,
// and a row that needs prepare has to spell out its content type first.
struct Route {
    // Labels the test row, and is also what the owner's test matches on to leave routes out, so a
    // rename here has to be made there too.
    const char* name;
    const char* method;
    const char* target;
    // A std::string rather than a const char*, because the avatar row builds its body at run time
    // and image bytes may include zeros.
    std::string body;
    // True adds the outsider row, which expects 404, and makes the route a candidate for the
    // owner's test. False gives only the three 401 rows.
    bool aboutOneResource;
    const char* contentType = "application/json";
    // What the world needs before the call, beyond what it starts with.
    std::function<void(RondevoWorld&)> prepare = {};
};

// The owner owes the friend 50 (the friend paid 200 of which the owner's share is 100, against
// the 50 of the world's bill), so that the owner has a payment to record.
void ownerOwesFriend(RondevoWorld& world) {
    // The friend's own share is marked as paid, which leaves the owner's 100 open; less the 50
    // owed the other way, that is 50, the exact amount in the "record payment" body.
    world.post(world.friendOfOwner, world.fill("/api/rondevo/squads/{squad}/messages/bill"),
               world.fill(R"({"bill":{"title":"Taxi","total":200,"currency":"VND",)"
                          R"("paidBy":"{friend}","splits":[{"userId":"{user}","amount":100,)"
                          R"("paid":false},{"userId":"{friend}","amount":100,"paid":true}]}})"));
}

// The friend pays the owner the 50 of the world's bill, for the owner to answer.
void friendPaysOwner(RondevoWorld& world) {
    world.post(world.friendOfOwner, world.fill("/api/rondevo/squads/{squad}/settlements"),
               world.fill(R"({"to":"{user}","currency":"VND","amount":50})"));
    // Has to be stored before the target is filled in, since the confirm and undo routes name
    // {settlement}. If no payment was recorded, at(0) throws here instead of letting the test go
    // on without an id.
    world.ids["settlement"] = world.squadData(world.owner).settlements.value().at(0).id;
}

// Returns a new vector in the same order on every call, which is what lets an index chosen in a
// data function find the same route later.
std::vector<Route> routes() {
    // Static, so the image body is built once although the table is built for every test row. The
    // boundary must match the one in the avatar row's content type.
    static const std::string avatar = multipartJpeg("B0UNDARY", tinyJpeg());
    return {
        {"app-data", "GET", "/api/rondevo/app-data", "", false},
        {"app-data without places", "GET", "/api/rondevo/app-data?includeLocations=false", "",
         false},
        {"squads", "GET", "/api/rondevo/squads", "", false},
        {"events", "GET", "/api/events", "", false},
        {"create meeting", "POST", "/api/rondevo/meetings",
         R"({"title":"T","description":"","date":"2026-03-10","time":"10:00","emoji":"🍜",)"
         R"("type":"private","venueName":"","venueAddress":"","capacity":0,"memberIds":[]})",
         false},
        {"join public", "POST", "/api/rondevo/meetings/{meeting}/join-public", "{}", true},
        {"edit meeting", "PATCH", "/api/rondevo/meetings/{meeting}",
         R"({"title":"Taken over","time":"21:00"})", true},
        {"cancel meeting", "POST", "/api/rondevo/meetings/{meeting}/cancel", "{}", true},
        {"leave", "POST", "/api/rondevo/meetings/{meeting}/leave", "{}", true},
        {"respond", "PATCH", "/api/rondevo/meetings/{meeting}/respond", R"({"status":"declined"})",
         true},
        {"add places", "POST", "/api/rondevo/meetings/{meeting}/poll",
         R"({"locationIds":["place-2"]})", true},
        {"vote", "POST", "/api/rondevo/polls/{poll}/vote", R"({"locationId":"place-1"})", true},
        {"share location", "PATCH", "/api/rondevo/meetings/{meeting}/location-share",
         R"({"lat":10.7,"lng":106.7,"label":"Live location"})", true},
        {"stop sharing", "DELETE", "/api/rondevo/meetings/{meeting}/location-share", "{}", true},
        {"lookup", "POST", "/api/rondevo/profiles/lookup", R"({"email":"owner@example.test"})",
         false},
        {"name", "PATCH", "/api/rondevo/profiles/{user}/name", R"({"fullName":"Mallory"})", true},
        {"home location", "PATCH", "/api/rondevo/profiles/{user}/location",
         R"({"address":"Elsewhere","lat":1,"lng":2})", true},
        {"settings", "PATCH", "/api/rondevo/profiles/{user}/settings",
         R"({"shareMyLocation":true,"meetingInvites":false,"pollReminders":true,)"
         R"("privateAccount":false})",
         true},
        {"avatar", "PATCH", "/api/rondevo/profiles/{user}/avatar", avatar, true,
         "multipart/form-data; boundary=B0UNDARY"},
        {"read notification", "PATCH", "/api/rondevo/notifications/{notification}/read", "{}",
         true},
        {"read all", "PATCH", "/api/rondevo/notifications/read-all", "{}", false},
        {"create squad", "POST", "/api/rondevo/squads",
         R"({"name":"N","emoji":"☕","description":"","color":"#7C3AED","memberIds":[]})", false},
        {"text message", "POST", "/api/rondevo/squads/{squad}/messages/text",
         R"({"content":"psst"})", true},
        {"image message", "POST", "/api/rondevo/squads/{squad}/messages/image",
         R"({"imageUrl":"https://example.test/a.jpg"})", true},
        {"bill message", "POST", "/api/rondevo/squads/{squad}/messages/bill",
         R"({"bill":{"title":"B","total":10,"currency":"VND","paidBy":"{user}",)"
         R"("splits":[{"userId":"{user}","amount":10,"paid":true}]}})",
         true},
        {"reaction", "POST", "/api/rondevo/squads/messages/{message}/reactions", R"({"emoji":"👍"})",
         true},
        {"bill paid", "PATCH", "/api/rondevo/squads/messages/{bill}/bill-paid", "{}", true},
        {"balances", "GET", "/api/rondevo/squads/{squad}/balances", "", true},
        {"record payment", "POST", "/api/rondevo/squads/{squad}/settlements",
         R"({"to":"{friend}","currency":"VND","amount":50})", true, "application/json",
         ownerOwesFriend},
        {"confirm payment", "PATCH", "/api/rondevo/squads/settlements/{settlement}/confirm", "{}",
         true, "application/json", friendPaysOwner},
        {"undo payment", "PATCH", "/api/rondevo/squads/settlements/{settlement}/undo", "{}", true,
         "application/json", friendPaysOwner},
        {"edit message", "PATCH", "/api/rondevo/squads/messages/{message}",
         R"({"content":"edited"})", true},
        {"delete message", "DELETE", "/api/rondevo/squads/messages/{message}", "", true},
        {"read marker", "PUT", "/api/rondevo/squads/{squad}/messages/read-marker",
         R"({"messageId":"{bill}"})", true},
        // An outsider may neither put themself in another's squad nor take anyone out.
        {"add squad member", "POST", "/api/rondevo/squads/{squad}/members",
         R"({"userId":"{outsider}"})", true},
        {"remove squad member", "DELETE", "/api/rondevo/squads/{squad}/members/{friend}", "", true},
        {"leave squad", "POST", "/api/rondevo/squads/{squad}/leave", "{}", true},
        {"invite to squad", "POST", "/api/rondevo/squads/{squad}/invitations", "{}", true},
        {"accept squad invitation", "POST", "/api/rondevo/squad-invitations/accept",
         R"({"token":"x"})", false},
    };
}

} // namespace

// Every authenticated route, called with no token, an expired token, a revoked token and (for
// routes about one resource) by a signed-in user who does not belong to it: the first three
// get 401, the last 404 as if the resource did not exist, and none of them changes anything.
class AuthorizationTest : public QObject {
    Q_OBJECT

private slots:
    // "squads" yields three rows and "edit meeting" four, the last one tagged "edit meeting,
    // outsider".
    void refusedCallersChangeNothing_data() {
        QTest::addColumn<int>("route");
        QTest::addColumn<int>("caller");
        QTest::addColumn<int>("status");
        const std::vector<Route> all = routes();
        for (int index = 0; index < int(all.size()); ++index) {
            const Route& route = all[index];
            // Values are streamed in the order the columns were added: route, caller, status.
            const auto row = [&](const char* who, Caller caller, int status) {
                QTest::addRow("%s, %s", route.name, who) << index << int(caller) << status;
            };
            row("no token", Caller::NoToken, 401);
            row("expired token", Caller::ExpiredToken, 401);
            row("revoked token", Caller::RevokedToken, 401);
            if (route.aboutOneResource)
                row("outsider", Caller::Outsider, 404);
        }
    }
    void refusedCallersChangeNothing() {
        QFETCH(int, route);
        QFETCH(int, caller);
        QFETCH(int, status);
        // Copied, because routes() returns a temporary and a reference into it would dangle after
        // this statement.
        const Route called = routes()[route];

        // The lifetime equals the hour the clock is advanced below, so the expired token is tried
        // at the very moment its hour is up.
        RondevoWorld world([](Options& options) { options.sessionLifetime = 1h; });
        if (called.prepare)
            called.prepare(world);
        const std::string ownerToken = world.server.signIn("Owner").token;
        std::string token;
        switch (Caller(caller)) {
        case Caller::NoToken:
            break;
        case Caller::ExpiredToken:
            token = ownerToken;
            world.server.advance(1h);
            break;
        case Caller::RevokedToken:
            token = ownerToken;
            // Checked here so that a failed logout is reported as such and not as a revoked token
            // being accepted.
            QCOMPARE(world.server.call("POST", "/api/auth/logout", token).status, 200);
            break;
        case Caller::Outsider:
            // This token is valid, so the refusal has to come from the resource and not from the
            // sign-in check.
            token = world.outsider.token;
            break;
        }
        // Taken after the preparation, sign-in, clock change and logout, so that only the refused
        // call itself can make a difference.
        const std::string before = world.ownerView();

        const Reply response = world.server.call(called.method, world.fill(called.target), token,
                                                 world.fill(called.body), called.contentType);
        QCOMPARE(response.status, status);
        QVERIFY(response.body.find("\"error\"") != std::string::npos);
        // The exact text is compared so that the answer cannot hint that the resource exists.
        if (status == 404)
            QCOMPARE(response.body, std::string(R"({"error":"Not found"})"));
        // A route that made its change first and refused afterwards would pass the status check
        // but fail here.
        QCOMPARE(world.ownerView(), before);
    }

    // The table above is only meaningful if the owner's own calls get through.
    void theOwnerGetsThroughEveryRoute_data() {
        QTest::addColumn<int>("route");
        const std::vector<Route> all = routes();
        // The four names left out still get their outsider rows above. The names are wrapped in
        // std::string because comparing two const char* would compare addresses.
        for (int index = 0; index < int(all.size()); ++index)
            if (all[index].aboutOneResource && std::string(all[index].name) != "respond" &&
                std::string(all[index].name) != "join public" &&
                std::string(all[index].name) != "leave" &&
                std::string(all[index].name) != "read notification")
                QTest::addRow("%s", all[index].name) << index;
    }
    // Each row has a world of its own, so deleting a message or leaving the squad in one row
    // cannot spoil the next.
    void theOwnerGetsThroughEveryRoute() {
        QFETCH(int, route);
        const Route called = routes()[route];
        RondevoWorld world;
        // Without this step "record payment" would have no debt to settle, and the confirm and
        // undo routes no settlement id.
        if (called.prepare)
            called.prepare(world);
        const Reply response =
            world.server.call(called.method, world.fill(called.target), world.owner.token,
                              world.fill(called.body), called.contentType);
        QCOMPARE(response.status, 200);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(AuthorizationTest)
#include "tst_authorization.moc"
