/*
 * Builds the starting state for route tests by sending real requests, so the rows come from the
 * same handlers the tests exercise. The constructor signs in three accounts, then creates each
 * object in turn, reading its id from the reply or from a later snapshot. Those ids gather in one
 * map, from which fill() completes request templates. ownerView() gives a text to compare before
 * and after a request.
 */
#pragma once

// A small world for route tests: an owner with a private meeting (with a poll), an invitation
// notification, a squad with a text and a bill message; a friend in all of them; and an
// outsider who belongs to nothing.

#include "RondevoHarness.h"
#include "records/Snapshot.h"
#include "records/Squad.h"
#include "support/TestJpeg.h"

#include <QTest>

#include <map>

namespace rondevo::server::testing {

inline Place testPlace(const std::string& id, const std::string& category = "Cà phê") {
    return {id,
            "Place " + id,
            "1 Lê Lợi, Quận 1",
            category,
            10.77,
            106.70,
            "https://example.test/" + id + ".jpg",
            4.5,
            "1.0 km",
            std::nullopt,
            std::nullopt};
}

// A small real JPEG (16 × 16, one colour): uploads are decoded.
inline std::string tinyJpeg() {
    return encodeJpeg(16, 16, [](unsigned, unsigned) { return Colour{200, 120, 40}; });
}

// The boundary is passed without its leading dashes, and the request's Content-Type must name the
// same one. The last delimiter carries two extra dashes, which end the body.
inline std::string multipartJpeg(const std::string& boundary, const std::string& jpeg) {
    return "--" + boundary +
           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"avatar.jpg\"\r\n"
           "Content-Type: image/jpeg\r\n\r\n" +
           jpeg + "\r\n--" + boundary + "--\r\n";
}

struct RondevoWorld {
    RondevoHarness server;
    RondevoHarness::Account owner;
    RondevoHarness::Account friendOfOwner;
    RondevoHarness::Account outsider;
    // meeting, poll, notification, squad, message, bill, user (the owner), friend, outsider
    std::map<std::string, std::string> ids;

    explicit RondevoWorld(const std::function<void(Options&)>& configure = {})
        : server(configure) {
        owner = server.signIn("Owner");
        friendOfOwner = server.signIn("Friend");
        outsider = server.signIn("Outsider");
        // Places go straight into storage, and before the poll, whose request names place-1.
        server.storage().addPlaces({testPlace("place-1"), testPlace("place-2", "Bar")});
        ids["user"] = owner.id;
        ids["friend"] = friendOfOwner.id;
        ids["outsider"] = outsider.id;

        ids["meeting"] =
            field(post(owner, "/api/rondevo/meetings", newMeeting(friendOfOwner.id)), "meetingId");
        ids["poll"] = field(post(owner, "/api/rondevo/meetings/" + ids["meeting"] + "/poll",
                                 R"({"locationIds":["place-1"]})"),
                            "pollId");
        // Here the roles are swapped: the friend invites the owner, which leaves the owner a
        // notification whose id the next line reads. at(0) throws if there is none.
        post(friendOfOwner, "/api/rondevo/meetings", newMeeting(owner.id));
        ids["notification"] = appData(owner).notifications.at(0).id;

        ids["squad"] =
            field(post(owner, "/api/rondevo/squads",
                       R"({"name":"Crew","emoji":"☕","description":"","color":"#7C3AED",)"
                       R"("memberIds":[")" +
                           friendOfOwner.id + R"("]})"),
                  "squadId");
        post(owner, "/api/rondevo/squads/" + ids["squad"] + "/messages/text",
             R"({"content":"hi"})");
        post(owner, "/api/rondevo/squads/" + ids["squad"] + "/messages/bill", bill());
        // The text was posted before the bill, and the indexes below rely on the snapshot listing
        // messages in that order.
        const SquadData squads = squadData(owner);
        ids["message"] = squads.messages.at(0).id;
        ids["bill"] = squads.messages.at(1).id;
    }

    std::string newMeeting(const std::string& invitee) const {
        return NewMeeting("Dinner", "", "2026-03-09", "19:00", "🍜", "private", "", "", 0, {invitee})
            .toJson();
    }

    // The two splits of 50 add up to the total of 100. The owner paid, so that share starts as
    // paid and the friend's is still open.
    std::string bill() const {
        return R"({"bill":{"title":"Dinner","total":100,"currency":"VND","paidBy":")" + owner.id +
               R"(","splits":[{"userId":")" + owner.id +
               R"(","amount":50,"paid":true},)"
               R"({"userId":")" +
               friendOfOwner.id + R"(","amount":50,"paid":false}]}})";
    }

    // Replaces {meeting}, {poll}, … with the world's ids.
    std::string fill(std::string text) const {
        // Each name is searched for again until none is left, so a repeated placeholder is filled
        // everywhere. With {poll}, name.size() + 2 is 6, the name and its two braces. An unknown
        // placeholder stays as it is, and an id must not contain its own placeholder or the loop
        // would not end.
        for (const auto& [name, id] : ids)
            for (std::size_t at; (at = text.find("{" + name + "}")) != std::string::npos;)
                text.replace(at, name.size() + 2, id);
        return text;
    }

    Reply post(const RondevoHarness::Account& who, const std::string& target,
               const std::string& body) {
        // Meant for set-up: any status but 200 aborts the whole test program, so a broken world is
        // not mistaken for a failing route. Tests that expect a refusal should use server.call().
        Reply response = server.call("POST", target, who.token, body);
        if (response.status != 200)
            qFatal("set-up request %s failed: %d %s", target.c_str(), response.status,
                   response.body.c_str());
        return response;
    }

    AppData appData(const RondevoHarness::Account& who) {
        return AppData::fromJson(
            server.call("GET", "/api/rondevo/app-data?includeLocations=false", who.token).body);
    }
    SquadData squadData(const RondevoHarness::Account& who) {
        return SquadData::fromJson(server.call("GET", "/api/rondevo/squads", who.token).body);
    }

    // Everything the owner can see, for checking that a refused request changed nothing.
    std::string ownerView() {
        // The request under test may have ended the session in owner.token, and this view must
        // still load afterwards.
        const std::string token = server.signIn("Owner").token; // a fresh session
        return server.call("GET", "/api/rondevo/app-data?includeLocations=false", token).body +
               server.call("GET", "/api/rondevo/squads", token).body;
    }

    // Finds the first string field of that name by plain text search, without parsing JSON. In
    // {"pollId":"p7"} the key is found at 1 and is 10 characters long, so the value starts at 11
    // and runs to the next quote, giving p7. Numbers are not matched, and escaped quotes would cut
    // the value short.
    static std::string field(const Reply& response, const std::string& name) {
        const std::string key = "\"" + name + "\":\"";
        const std::size_t at = response.body.find(key);
        if (at == std::string::npos)
            qFatal("no %s in %s", name.c_str(), response.body.c_str());
        const std::size_t start = at + key.size();
        return response.body.substr(start, response.body.find('"', start) - start);
    }
};

} // namespace rondevo::server::testing
