/*
 * Builds two versions of one JSON data set and writes them into a ViewFixture. Small builders turn
 * a few arguments into place, member, meeting, poll, message and bill objects, and fillWeek
 * assembles them into the arrays of `appData` and `squadsData`. It only changes the fixture's
 * JSON, so the store sees the data after the next load or reload. Filling with `later` false,
 * loading, then filling with `later` true and reloading takes a list through inserts, removals,
 * moves and changed rows. Ids tie the records together, so a place, user or meeting id changed in
 * one array must be changed in the others too.
 */
#pragma once

// A realistic week of the user's city for the screens' lists, as ViewFixture snapshots.

#include "ViewFixture.h"

namespace rondevo::test::week {

// Address, image, rating and distance are the same for every place, so only the arguments can tell
// two places apart.
inline QJsonObject place(const QString& id, const QString& name, double lat, double lng,
                         const QString& category = "Quán ăn") {
    return {{"id", id},
            {"name", name},
            {"address", "1 Đồng Khởi"},
            {"category", category},
            {"lat", lat},
            {"lng", lng},
            {"image", ""},
            {"rating", 4.5},
            {"avgDistance", "1 km"}};
}

inline QJsonObject member(const QString& userId, const QString& status, bool sharing = false) {
    QJsonObject json = memberJson(userId, status);
    // Without sharing, the `locationShare` key is absent rather than null.
    if (sharing)
        json["locationShare"] = QJsonObject{{"lat", 10.776},
                                            {"lng", 106.701},
                                            {"label", "Live location"},
                                            {"sharedAt", "2025-02-28T23:55:00Z"}};
    return json;
}

inline QJsonObject meeting(const QString& id, const QString& title, const QString& date,
                           const QString& status, const QJsonArray& members,
                           const QJsonArray& pollOptions = {}) {
    QJsonObject json = meetingJson(id, title, date, "19:30", status);
    // Replaces the empty member list that meetingJson puts in.
    json["members"] = members;
    // Only a confirmed meeting names its place. "p2" is in the places of both weeks, so the id
    // always resolves there.
    if (status == "confirmed")
        json["confirmedLocationId"] = "p2";
    // No options means no `poll` key at all. The poll's id comes from the meeting's: "m1" gives
    // "poll-m1".
    if (!pollOptions.isEmpty())
        json["poll"] = QJsonObject{{"id", "poll-" + id},
                                   {"meetingId", id},
                                   {"options", pollOptions},
                                   {"endsAt", "2025-03-05T00:00:00Z"},
                                   {"createdBy", "u2"}};
    return json;
}

inline QJsonObject option(const QString& locationId, const QJsonArray& votes) {
    return {{"locationId", locationId}, {"votes", votes}};
}

// Every message has the same squad and timestamp, so the order of a conversation can only be read
// from the array.
inline QJsonObject message(const QString& id, const QString& userId, const QString& type,
                           const QString& content) {
    return {{"id", id},     {"squadId", "s1"},    {"userId", userId},
            {"type", type}, {"content", content}, {"timestamp", "2025-02-28T05:30:00Z"}};
}

// A bill is a message with a `bill` object added. The total of 150000 is split into two shares of
// 75000; u2, who paid, is always settled, and `u1Paid` settles the other share.
inline QJsonObject bill(const QString& id, bool u1Paid) {
    QJsonObject json = message(id, "u2", "bill", "Lẩu");
    json["bill"] = QJsonObject{
        {"title", "Lẩu"},
        {"total", 150000},
        {"currency", "VND"},
        {"paidBy", "u2"},
        {"splits", QJsonArray{QJsonObject{{"userId", "u1"}, {"amount", 75000}, {"paid", u1Paid}},
                              QJsonObject{{"userId", "u2"}, {"amount", 75000}, {"paid", true}}}}};
    return json;
}

// A week of the user's city: places, friends, meetings in every status, a poll, notifications
// and a squad's conversation. `later` is the same week a little on: a meeting added, one gone,
// the order of the places changed, votes and members changed, messages added and answered.
inline void fillWeek(ViewFixture& f, bool later) {
    QJsonArray places{place("p1", "Phở Hòa", 10.7769, 106.7009),
                      place("p2", "Cộng Cà Phê", 10.7772, 106.7021, "Cà phê"),
                      place("p3", "Bến Thành", 10.7725, 106.6980, "Chợ"),
                      place("p4", "Bitexco", 10.7716, 106.7044, "Tham quan")};
    if (later) {
        // Index 2 is p3, which returns unchanged after the new p5: p1, p2, p3, p4 becomes p1, p2,
        // p4, p5, p3.
        places.removeAt(2);
        places.append(place("p5", "Lẩu Dê", 10.7801, 106.6950));
        places.append(place("p3", "Bến Thành", 10.7725, 106.6980, "Chợ"));
    }
    f.appData["locations"] = places;
    f.appData["users"] =
        QJsonArray{profileJson("u1", "Linh"), profileJson("u2", "Minh"), profileJson("u3", "Thảo")};
    f.appData["friends"] = later ? QJsonArray{profileJson("u3", "Thảo"), profileJson("u2", "Minh")}
                                 : QJsonArray{profileJson("u2", "Minh")};

    // The same members serve m1, m2 and m3, so a change here shows in each of them. Later, u1
    // starts sharing a location and u3 goes from pending to accepted.
    const QJsonArray crew{member("u1", "accepted", later), member("u2", "accepted", true),
                          member("u3", later ? "accepted" : "pending")};
    // Only m1 has a poll. Its votes for p1, p2 and p3 go from 1, 0, 0 to 2, 0, 1.
    QJsonArray meetings{
        meeting("m1", "Ăn tối", "2025-03-07", "planning", crew,
                {option("p1", later ? QJsonArray{"u2", "u1"} : QJsonArray{"u2"}), option("p2", {}),
                 option("p3", later ? QJsonArray{"u3"} : QJsonArray{})}),
        meeting("m2", "Cà phê sáng", "2025-03-02", "confirmed", crew),
        meeting("m3", "Đi chợ", "2025-02-20", "completed", crew)};
    if (later) {
        // m3 has to go before m4 is put in front: after the prepend, index 2 would be m2. The
        // result is m4, m1, m2.
        meetings.removeAt(2);
        meetings.prepend(meeting("m4", "Xem phim", "2025-03-03", "confirmed",
                                 {member("u1", "accepted"), member("u3", "declined")}));
    }
    f.setMeetings(meetings);
    f.setPublicMeetings(later
                            ? QJsonArray{meeting("e2", "Chợ đêm", "2025-03-08", "planning", {}),
                                         meeting("e1", "Hội sách", "2025-03-04", "planning", {})}
                            : QJsonArray{meeting("e1", "Hội sách", "2025-03-04", "planning", {})});
    QJsonArray notifications{
        notificationJson("n1", "meeting_invite", "2025-02-28T20:00:00Z", QJsonValue(), "m1"),
        notificationJson("n2", "poll_closed", "2025-02-27T20:00:00Z", "2025-02-28T08:00:00Z")};
    // n3 is the newest, so putting it first keeps the list newest first. It points at m4, which
    // exists only in the later week.
    if (later)
        notifications.prepend(notificationJson("n3", "meeting_confirmed", "2025-02-28T22:00:00Z",
                                               QJsonValue(), "m4"));
    f.setNotifications(notifications);

    // Later, s1 moves to second place and gains u3, who writes c4 below.
    f.squadsData["squads"] = later ? QJsonArray{squadJson("s2", "Chạy bộ", {"u1", "u3"}),
                                                squadJson("s1", "Crew", {"u1", "u2", "u3"})}
                                   : QJsonArray{squadJson("s1", "Crew", {"u1", "u2"})};
    QJsonObject hello = message("c1", "u2", "text", "Tối nay ăn gì?");
    // The reactions must be set before the array is built, because the array keeps its own copy of
    // the object.
    if (later)
        hello["reactions"] =
            QJsonArray{QJsonObject{{"emoji", "👍"}, {"userIds", QJsonArray{"u1", "u3"}}}};
    QJsonArray messages{hello, message("c2", "u1", "image", "https://example.com/lau.jpg"),
                        bill("c3", later)};
    if (later)
        messages.append(message("c4", "u3", "text", "Mình tới liền"));
    f.squadsData["messages"] = messages;
}

} // namespace rondevo::test::week
