/*
 * Wires a store to a scripted HTTPS server and supplies the canned JSON it starts from. The
 * constructor trusts the test CA, fills the route table, installs a fallback that looks requests
 * up in that table, and then creates the store on the server's address. The session helpers reach
 * the credential store directly, while signing in goes through the store itself. The static
 * builders make the reply bodies, so a test can replace one route and keep the others.
 */
#include "support/StoreFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace rondevo::test {

namespace {

QJsonObject profile(const QString& id, const QString& name) {
    return {{"id", id},
            {"name", name},
            {"initials", name.left(1)},
            {"color", "#7C3AED"},
            {"location", QJsonObject{{"lat", 10.77}, {"lng", 106.7}, {"area", "Quận 1"}}},
            {"email", id + "@example.com"}};
}

} // namespace

StoreFixture::StoreFixture() {
    ScriptedHttpsServer::trustTestCa();
    routes.insert("GET /api/auth/session",
                  {200, R"({"user":{"id":"u1","email":"u1@example.com","user_metadata":{}}})"});
    routes.insert("GET /api/rondevo/app-data", {200, appData({"p1", "p2"}, true)});
    routes.insert("GET /api/rondevo/app-data?includeLocations=false", {200, appData({}, false)});
    routes.insert("GET /api/rondevo/squads", {200, squadsData("s1")});
    // The table is read when a request arrives, so a test may change `routes` after construction.
    // The query is part of the key: the app-data route with and without includeLocations=false has
    // two entries. A target without an entry gets the 404.
    server.setFallback([this](const RecordedRequest& request) {
        return routes.value(QString::fromLatin1(request.method + ' ' + request.target),
                            ScriptedReply{404, R"({"error":"No such route"})"});
    });
    // The port is known only once the server member exists, so the store cannot be built earlier.
    store = std::make_unique<AppState>(ApiConfiguration::fromText(server.baseUrl().toString()),
                                       platform());
}

AuthSession StoreFixture::session(const std::string& token, std::int64_t expiresAt) {
    return {{"u1", "u1@example.com", {}}, token, expiresAt, "bearer"};
}

// The account name is the API base URL, port included; storedSession() must use the same pair to
// find the entry.
void StoreFixture::storeSession(const AuthSession& session) {
    credentials.setItem(SessionVault::service, store->api().baseURL().toString(),
                        QByteArray::fromStdString(session.toJson()));
}

std::optional<AuthSession> StoreFixture::storedSession() const {
    const auto item = credentials.item(SessionVault::service, store->api().baseURL().toString());
    return item ? std::optional(AuthSession::fromJson(item->toStdString())) : std::nullopt;
}

// The expiry is absolute and counted from startSeconds, not from the real time: a lifetime of 3600
// ends at startSeconds + 3600.
void StoreFixture::signIn(const std::string& token, std::int64_t lifetime) {
    const auto outcome = await(store->establish(session(token, startSeconds + lifetime)));
    // An exception leaves the calling test as well; a QVERIFY here would only return from this
    // helper.
    if (!outcome.value)
        throw std::runtime_error("the fixture could not sign in");
}

// `included` has three states: true and false are written as locationsIncluded, and nullopt leaves
// the key out. It does not affect `locations`, which follows placeIds alone.
QByteArray StoreFixture::appData(const QStringList& placeIds, std::optional<bool> included) {
    QJsonArray places;
    for (const QString& id : placeIds)
        places.append(QJsonObject{{"id", id},
                                  {"name", "Place " + id},
                                  {"address", "1 Lê Lợi"},
                                  {"category", "cafe"},
                                  {"lat", 10.77},
                                  {"lng", 106.7},
                                  {"image", ""},
                                  {"rating", 4.5},
                                  {"avgDistance", "1 km"}});
    QJsonObject meeting{{"id", "m1"},           {"title", "Phở"},  {"description", ""},
                        {"date", "2025-03-07"}, {"time", "19:30"}, {"type", "private"},
                        {"status", "planning"}, {"emoji", "🍜"},    {"createdBy", "u1"}};
    // The copy keeps the id "m1" and differs only in its title, which tells the two lists apart.
    QJsonObject publicMeeting = meeting;
    publicMeeting["title"] = "Public copy";
    QJsonObject data{{"currentUser", profile("u1", "Linh")},
                     {"users", QJsonArray{profile("u1", "Linh"), profile("u2", "Minh")}},
                     {"friends", QJsonArray{profile("u3", "An")}},
                     {"locations", places},
                     {"meetings", QJsonArray{meeting}},
                     {"publicMeetings", QJsonArray{publicMeeting}},
                     {"notifications", QJsonArray{}}};
    if (included)
        data["locationsIncluded"] = *included;
    return QJsonDocument(data).toJson(QJsonDocument::Compact);
}

QByteArray StoreFixture::squadsData(const QString& squadId) {
    const QJsonObject squad{{"id", squadId},      {"name", "Friends"},
                            {"emoji", "🎉"},       {"description", ""},
                            {"color", "#7C3AED"}, {"members", QJsonArray{"u1"}},
                            {"createdBy", "u1"},  {"createdAt", "2025-01-01T00:00:00Z"}};
    return QJsonDocument(QJsonObject{{"squads", QJsonArray{squad}}, {"messages", QJsonArray{}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace rondevo::test
