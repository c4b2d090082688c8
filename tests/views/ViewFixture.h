/*
 * Plays the backend for view tests: the inline functions build single JSON records, and
 * ViewFixture keeps whole snapshots and serves them over the scripted server. A test edits the
 * JSON, then calls load() to sign in or reload() to refresh. Until one of these fetches again, an
 * edit stays unknown to the store.
 */
#pragma once

// A signed-in store whose snapshots the test writes as JSON, for driving screen models without
// QML. The user is "u1" (StoreFixture); every refresh, full or partial, answers with `appData`
// and `squadsData` as they are when it runs.

#include "support/StoreFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace rondevo::test {

inline QJsonObject profileJson(const QString& id, const QString& name) {
    return {{"id", id},
            {"name", name},
            {"initials", name.left(1)},
            {"color", "#7C3AED"},
            {"location", QJsonObject{{"lat", 10.77}, {"lng", 106.7}, {"area", "Q1"}}},
            {"email", id + "@example.com"}};
}

inline QJsonObject memberJson(const QString& userId, const QString& status) {
    return {{"userId", userId}, {"status", status}};
}

// The creator is u2, not the signed-in user, and the member list starts empty for the caller to
// fill.
inline QJsonObject meetingJson(const QString& id, const QString& title = "Meet",
                               const QString& date = "2025-03-07", const QString& time = "19:30",
                               const QString& status = "planning") {
    return {{"id", id},          {"title", title},         {"description", ""}, {"date", date},
            {"time", time},      {"type", "private"},      {"status", status},  {"emoji", "🍜"},
            {"createdBy", "u2"}, {"members", QJsonArray{}}};
}

inline QJsonObject notificationJson(const QString& id, const QString& type,
                                    const QString& createdAt, const QJsonValue& readAt,
                                    const QJsonValue& meetingId = QJsonValue::Null) {
    // The payload's title comes from the notification's id, so n1 carries "Title n1" whatever its
    // meeting is called.
    QJsonObject json{{"id", id},
                     {"userId", "u1"},
                     {"type", type},
                     {"createdAt", createdAt},
                     {"payload", QJsonObject{{"meeting_title", "Title " + id}}}};
    // A null `readAt` or `meetingId` leaves the key out instead of writing a JSON null.
    if (!readAt.isNull())
        json["readAt"] = readAt;
    if (!meetingId.isNull())
        json["meetingId"] = meetingId;
    return json;
}

inline QJsonObject squadJson(const QString& id, const QString& name, const QJsonArray& members,
                             const QString& description = "") {
    return {{"id", id},           {"name", name},
            {"emoji", "🎉"},       {"description", description},
            {"color", "#7C3AED"}, {"members", members},
            {"createdBy", "u1"},  {"createdAt", "2025-01-01T00:00:00Z"}};
}

class ViewFixture : public StoreFixture {
public:
    ViewFixture() {
        // Each list starts as an empty array, so a test fills in only the ones it needs.
        appData =
            QJsonObject{{"currentUser", profileJson("u1", "Linh")},
                        {"users", QJsonArray{profileJson("u1", "Linh"), profileJson("u2", "Minh")}},
                        {"friends", QJsonArray{}},
                        {"locations", QJsonArray{}},
                        {"meetings", QJsonArray{}},
                        {"publicMeetings", QJsonArray{}},
                        {"notifications", QJsonArray{}}};
        squadsData = QJsonObject{{"squads", QJsonArray{}}, {"messages", QJsonArray{}}};
        // The handler captures `this` and serialises the members on each request, which is why
        // later edits show up without registering it again.
        server.setFallback([this](const RecordedRequest& request) {
            const QString target = QString::fromLatin1(request.method + ' ' + request.target);
            // A prefix match, so a query string after the path is accepted too. The squads target
            // below must match exactly.
            if (target.startsWith("GET /api/rondevo/app-data"))
                return ScriptedReply{200, QJsonDocument(appData).toJson(QJsonDocument::Compact)};
            if (target == "GET /api/rondevo/squads")
                return ScriptedReply{200, QJsonDocument(squadsData).toJson(QJsonDocument::Compact)};
            // Other targets are looked up by method and path, such as "GET /photo.png", and get a
            // 404 if absent. An entry for one of the two snapshots above would never be reached.
            return routes.value(target, ScriptedReply{404, "{\"error\":\"No such route\"}"});
        });
    }

    // Signs in, which loads the snapshots as they stand.
    void load() { signIn(); }
    // Loads the snapshots again, as a refresh after a change would.
    void reload() {
        // Throwing stops the test here, before it can compare a screen with the previous snapshot.
        if (!await(store->refresh(false)).value)
            throw std::runtime_error("the refresh did not complete");
    }

    // These setters replace the whole list under one key and leave the rest of `appData` alone.
    void setMeetings(const QJsonArray& meetings) { appData["meetings"] = meetings; }
    void setPublicMeetings(const QJsonArray& meetings) { appData["publicMeetings"] = meetings; }
    void setNotifications(const QJsonArray& notifications) {
        appData["notifications"] = notifications;
    }

    // Public, so a test can also set keys that have no setter, such as `locations` or `friends`.
    QJsonObject appData;
    QJsonObject squadsData;
};

// A body that is not a JSON object gives an empty object, not an error.
inline QJsonObject bodyOf(const RecordedRequest& request) {
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace rondevo::test
