#include "RondevoWorld.h"
#include "http/Gzip.h"

#include <QTest>

#include <fstream>
#include <future>
#include <thread>
#include <zlib.h>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;

namespace {

// Decodes with zlib's own gzip reader, independent of how the server wrote it; fails on
// anything but exactly one complete stream with nothing after it.
std::optional<std::string> gunzip(const std::string& bytes) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    char chunk[64 * 1024];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - stream.avail_out);
    }
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole ? std::optional(out) : std::nullopt;
}

std::vector<Place> catalogue(int count, const std::string& prefix = "extra-") {
    std::vector<Place> places;
    for (int i = 0; i < count; ++i)
        places.push_back(testPlace(prefix + std::to_string(i)));
    return places;
}

// A catalogue larger than the kernel lets a loopback connection hold in flight (the sender's
// buffer grows up to the last figure of tcp_wmem): a reply with it must wait for the reader.
std::vector<Place> catalogueBeyondSocketBuffers() {
    std::size_t ceiling = 4 * 1024 * 1024;
    std::ifstream limits("/proc/sys/net/ipv4/tcp_wmem");
    std::size_t least = 0, initial = 0, most = 0;
    if (limits >> least >> initial >> most)
        ceiling = most;
    const std::string filler(2000, 'x');
    auto places = catalogue(static_cast<int>(2 * ceiling / filler.size()), "large-");
    for (Place& place : places)
        place.address = filler;
    return places;
}

const std::string full = "/api/rondevo/app-data";
const std::string partial = "/api/rondevo/app-data?includeLocations=false";
const QString fullTarget = QString::fromStdString(full);
const QString partialTarget = QString::fromStdString(partial);
const QString squadsTarget = QStringLiteral("/api/rondevo/squads");

} // namespace

// How app-data travels: gzip for clients that accept it (the shared catalogue compressed once
// and spliced into each user's stream), entity tags that change with whatever the snapshot
// holds, and 304 for a client that is up to date.
class SnapshotTransferTest : public QObject {
    Q_OBJECT

private slots:
    void acceptEncodingDecides_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("gzip");
        QTest::newRow("gzip") << "gzip" << true;
        QTest::newRow("what QtNetwork sends") << "gzip, deflate" << true;
        QTest::newRow("any") << "br;q=1.0, *;q=0.1" << true;
        QTest::newRow("case and blanks") << " GZip ; Q=0.5 " << true;
        QTest::newRow("old name") << "x-gzip" << true;
        QTest::newRow("refused by weight") << "gzip;q=0, *" << false;
        QTest::newRow("any but gzip refused") << "*, gzip;q=0" << false;
        QTest::newRow("another coding") << "deflate, br" << false;
        QTest::newRow("identity") << "identity" << false;
        QTest::newRow("malformed weight") << "gzip;q=lots" << false;
        QTest::newRow("empty") << "" << false;
    }
    void acceptEncodingDecides() {
        QFETCH(QString, header);
        QFETCH(bool, gzip);
        QCOMPARE(acceptsGzip(header.toStdString()), gzip);
        QVERIFY(!acceptsGzip(std::nullopt));
    }

    // The pieces of a spliced member decode as one stream, also around empty pieces and a
    // piece larger than deflate's window.
    void splicedPiecesDecodeAsOneStream() {
        std::string big;
        for (int i = 0; big.size() < 200'000; ++i)
            big += "{\"id\":\"place-" + std::to_string(i * 7919 % 100'003) + "\"},";
        const std::vector<std::string> texts{"{\"head\":[", "", big, "],\"tail\":true}"};
        GzipSplice splice;
        std::string member = GzipSplice::header();
        std::string whole;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const DeflatePiece piece = deflatePiece(texts[i], i + 1 == texts.size());
            splice.add(piece);
            member += piece.deflated;
            whole += texts[i];
        }
        member += splice.trailer();
        QCOMPARE(gunzip(member), std::optional(whole));
        QVERIFY(member.size() < whole.size() / 5);
        // A trailer that does not match the text is caught, so the test above checks the CRC.
        member[member.size() - 8] ^= 1;
        QCOMPARE(gunzip(member), std::nullopt);
    }

    void snapshotsCompressWhenAccepted_data() {
        QTest::addColumn<QString>("targetUrl");
        QTest::addColumn<QString>("acceptEncoding");
        QTest::addColumn<bool>("gzip");
        QTest::newRow("full, gzip") << fullTarget << "gzip, deflate" << true;
        QTest::newRow("full, none") << fullTarget << "" << false;
        QTest::newRow("full, gzip refused") << fullTarget << "gzip;q=0" << false;
        QTest::newRow("partial, gzip") << partialTarget << "gzip" << true;
        QTest::newRow("partial, none") << partialTarget << "" << false;
    }
    void snapshotsCompressWhenAccepted() {
        QFETCH(QString, targetUrl);
        const std::string target = targetUrl.toStdString();
        QFETCH(QString, acceptEncoding);
        QFETCH(bool, gzip);
        RondevoWorld world;
        world.server.storage().addPlaces(catalogue(300));
        // The partial snapshot, too, is above the threshold with a few notifications.
        for (int i = 0; i < 12; ++i)
            world.post(world.friendOfOwner, "/api/rondevo/meetings",
                       world.newMeeting(world.owner.id));
        const Reply plain = world.server.call("GET", target, world.owner.token);
        QCOMPARE(plain.status, 200);
        QVERIFY(!plain.headers.contains("content-encoding"));
        QVERIFY(plain.body.size() >= compressionThreshold);

        std::map<std::string, std::string> headers;
        if (!acceptEncoding.isEmpty())
            headers["Accept-Encoding"] = acceptEncoding.toStdString();
        // Twice: the first reply is built, the second comes from what was kept.
        for (int round = 0; round < 2; ++round) {
            const Reply reply =
                world.server.call("GET", target, world.owner.token, {}, {}, headers);
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.headers.at("vary"), std::string("Accept-Encoding"));
            QCOMPARE(reply.headers.contains("content-encoding"), gzip);
            if (gzip) {
                QCOMPARE(reply.headers.at("content-encoding"), std::string("gzip"));
                QCOMPARE(gunzip(reply.body), std::optional(plain.body));
                QVERIFY(reply.body.size() * 3 < plain.body.size());
                QVERIFY(reply.headers.at("etag") != plain.headers.at("etag"));
            } else {
                QCOMPARE(reply.body, plain.body);
                QCOMPARE(reply.headers.at("etag"), plain.headers.at("etag"));
            }
        }
        QCOMPARE(int(AppData::fromJson(plain.body).locations.size()), target == full ? 302 : 0);
    }

    // Replies of every route are compressed above the threshold; small ones never are.
    void otherRepliesCompressByTheirSize() {
        RondevoWorld world;
        const std::map<std::string, std::string> gzip{{"Accept-Encoding", "gzip"}};
        const Reply small =
            world.server.call("GET", "/api/rondevo/squads", world.outsider.token, {}, {}, gzip);
        QCOMPARE(small.status, 200);
        QVERIFY(small.body.size() < compressionThreshold);
        QVERIFY(!small.headers.contains("content-encoding"));
        SquadData::fromJson(small.body);

        for (int i = 0; i < 40; ++i)
            world.post(world.owner, "/api/rondevo/squads/" + world.ids["squad"] + "/messages/text",
                       R"({"content":"a message long enough to make the reply grow"})");
        const Reply plain = world.server.call("GET", "/api/rondevo/squads", world.owner.token);
        const Reply large =
            world.server.call("GET", "/api/rondevo/squads", world.owner.token, {}, {}, gzip);
        QVERIFY(plain.body.size() >= compressionThreshold);
        QVERIFY(!plain.headers.contains("content-encoding"));
        QCOMPARE(plain.headers.at("vary"), std::string("Accept-Encoding"));
        QCOMPARE(large.headers.at("content-encoding"), std::string("gzip"));
        QCOMPARE(gunzip(large.body), std::optional(plain.body));
    }

    void anUpToDateClientGetsNotModified_data() {
        QTest::addColumn<QString>("targetUrl");
        QTest::addColumn<bool>("gzip");
        QTest::newRow("full") << fullTarget << false;
        QTest::newRow("full, gzip") << fullTarget << true;
        QTest::newRow("partial") << partialTarget << false;
        QTest::newRow("squads") << squadsTarget << false;
        QTest::newRow("squads, gzip") << squadsTarget << true;
    }
    void anUpToDateClientGetsNotModified() {
        QFETCH(QString, targetUrl);
        const std::string target = targetUrl.toStdString();
        QFETCH(bool, gzip);
        RondevoWorld world;
        world.server.storage().addPlaces(catalogue(100));
        std::map<std::string, std::string> headers;
        if (gzip)
            headers["Accept-Encoding"] = "gzip";
        const Reply first = world.server.call("GET", target, world.owner.token, {}, {}, headers);
        QCOMPARE(first.status, 200);
        const std::string tag = first.headers.at("etag");
        QVERIFY(tag.size() > 2 && tag.front() == '"' && tag.back() == '"');
        QCOMPARE(first.headers.at("cache-control"), std::string("private, no-cache"));

        // The tag alone, weak, in a list, or "*": nothing changed, so nothing is sent.
        for (const std::string& condition :
             {tag, "W/" + tag, "\"other\", " + tag, std::string("*")}) {
            headers["If-None-Match"] = condition;
            const Reply again =
                world.server.call("GET", target, world.owner.token, {}, {}, headers);
            QCOMPARE(again.status, 304);
            QVERIFY(again.body.empty());
            QCOMPARE(again.headers.at("etag"), tag);
            QVERIFY(!again.headers.contains("content-length") ||
                    again.headers.at("content-length") == "0");
        }
        // Another user's tag, an unrelated one and garbage name nothing of this snapshot.
        const std::string othersTag =
            world.server.call("GET", target, world.friendOfOwner.token, {}, {}, headers)
                .headers.at("etag");
        QVERIFY(othersTag != tag);
        for (const std::string& condition :
             {othersTag, std::string("\"other\""), std::string("nonsense")}) {
            headers["If-None-Match"] = condition;
            QCOMPARE(world.server.call("GET", target, world.owner.token, {}, {}, headers).status,
                     200);
        }
    }

    // Whatever changes what the snapshot holds gives it a new tag, so a client holding the
    // old one gets the new snapshot: the user's own writes, someone else's that reach them,
    // and the shared catalogue.
    void everyChangeGivesANewTag_data() {
        QTest::addColumn<QString>("targetUrl");
        QTest::addColumn<QString>("change");
        for (const auto& [name, target] :
             {std::pair{"full", fullTarget}, std::pair{"partial", partialTarget}}) {
            QTest::addRow("%s, own name", name) << target << "own name";
            QTest::addRow("%s, notification read", name) << target << "notification read";
            QTest::addRow("%s, invited by someone", name) << target << "invited";
            QTest::addRow("%s, catalogue", name) << target << "catalogue";
        }
        QTest::newRow("squads, a member's message") << squadsTarget << "squad message";
        QTest::newRow("squads, a member's reaction") << squadsTarget << "reaction";
    }
    void everyChangeGivesANewTag() {
        QFETCH(QString, targetUrl);
        const std::string target = targetUrl.toStdString();
        QFETCH(QString, change);
        RondevoWorld world;
        const std::map<std::string, std::string> gzip{{"Accept-Encoding", "gzip"}};
        const Reply before = world.server.call("GET", target, world.owner.token);
        const std::string tag = before.headers.at("etag");
        const std::string gzipTag =
            world.server.call("GET", target, world.owner.token, {}, {}, gzip).headers.at("etag");

        if (change == "own name") {
            QCOMPARE(world.server
                         .call("PATCH", "/api/rondevo/profiles/" + world.owner.id + "/name",
                               world.owner.token, R"({"fullName":"Renamed"})")
                         .status,
                     200);
        } else if (change == "notification read") {
            QCOMPARE(
                world.server.call("PATCH", "/api/rondevo/notifications/read-all", world.owner.token)
                    .status,
                200);
        } else if (change == "invited") {
            world.post(world.outsider, "/api/rondevo/meetings", world.newMeeting(world.owner.id));
        } else if (change == "squad message") {
            world.post(world.friendOfOwner, world.fill("/api/rondevo/squads/{squad}/messages/text"),
                       R"({"content":"news"})");
        } else if (change == "reaction") {
            world.post(world.friendOfOwner,
                       world.fill("/api/rondevo/squads/messages/{message}/reactions"),
                       R"({"emoji":"👍"})");
        } else {
            world.server.storage().addPlaces({testPlace("place-new")});
        }

        // The snapshot without the catalogue stays the same when only the catalogue changed,
        // and so does its tag.
        const bool changed = target == full || change != "catalogue";
        for (const auto& [condition, headers] :
             {std::pair{tag, std::map<std::string, std::string>{}}, std::pair{gzipTag, gzip}}) {
            auto withCondition = headers;
            withCondition["If-None-Match"] = condition;
            const Reply after =
                world.server.call("GET", target, world.owner.token, {}, {}, withCondition);
            QCOMPARE(after.status, changed ? 200 : 304);
            QCOMPARE(after.headers.at("etag") != condition, changed);
        }
        const Reply after = world.server.call("GET", target, world.owner.token);
        QCOMPARE(after.body != before.body, changed);
        // The new tag is current again.
        QCOMPARE(world.server
                     .call("GET", target, world.owner.token, {}, {},
                           {{"If-None-Match", after.headers.at("etag")}})
                     .status,
                 304);
    }

    // A tag is made of the user's own reply: what others write where it does not reach the
    // user leaves it as it was, so nobody can count the service's writes by watching theirs.
    void othersWritesThatDoNotReachTheUserLeaveTheTag_data() {
        QTest::addColumn<QString>("targetUrl");
        QTest::addColumn<QString>("write");
        for (const auto& [name, target] :
             {std::pair{"full", fullTarget}, std::pair{"partial", partialTarget}}) {
            QTest::addRow("%s, a stranger renames", name) << target << "rename";
            QTest::addRow("%s, a stranger's private meeting", name) << target << "meeting";
            QTest::addRow("%s, a stranger's squad", name) << target << "squad";
            QTest::addRow("%s, a friend reads notifications", name) << target << "read";
        }
        // The squads reply, polled as often, keeps its tag too while others write elsewhere.
        QTest::newRow("squads, a stranger renames") << squadsTarget << "rename";
        QTest::newRow("squads, a stranger's squad") << squadsTarget << "squad";
        QTest::newRow("squads, a stranger's message") << squadsTarget << "message";
        QTest::newRow("squads, a friend reads notifications") << squadsTarget << "read";
    }
    void othersWritesThatDoNotReachTheUserLeaveTheTag() {
        QFETCH(QString, targetUrl);
        const std::string target = targetUrl.toStdString();
        QFETCH(QString, write);
        RondevoWorld world;
        const auto stranger = world.server.signIn("Stranger");
        const std::map<std::string, std::string> gzip{{"Accept-Encoding", "gzip"}};
        const std::string tag =
            world.server.call("GET", target, world.owner.token).headers.at("etag");
        const std::string gzipTag =
            world.server.call("GET", target, world.owner.token, {}, {}, gzip).headers.at("etag");

        if (write == "rename")
            QCOMPARE(world.server
                         .call("PATCH", "/api/rondevo/profiles/" + stranger.id + "/name",
                               stranger.token, R"({"fullName":"Renamed"})")
                         .status,
                     200);
        else if (write == "meeting")
            world.post(stranger, "/api/rondevo/meetings", world.newMeeting(world.outsider.id));
        else if (write == "squad" || write == "message") {
            const std::string squad = RondevoWorld::field(
                world.post(stranger, "/api/rondevo/squads",
                           R"({"name":"Other","emoji":"","description":"","color":"#7C3AED",)"
                           R"("memberIds":[")" +
                               world.outsider.id + R"("]})"),
                "squadId");
            if (write == "message")
                world.post(world.outsider, "/api/rondevo/squads/" + squad + "/messages/text",
                           R"({"content":"elsewhere"})");
        } else
            QCOMPARE(
                world.server
                    .call("PATCH", "/api/rondevo/notifications/read-all", world.friendOfOwner.token)
                    .status,
                200);

        for (const auto& [condition, headers] :
             {std::pair{tag, std::map<std::string, std::string>{}}, std::pair{gzipTag, gzip}}) {
            auto withCondition = headers;
            withCondition["If-None-Match"] = condition;
            const Reply after =
                world.server.call("GET", target, world.owner.token, {}, {}, withCondition);
            QCOMPARE(after.status, 304);
            QCOMPARE(after.headers.at("etag"), condition);
        }
    }

    // A large reply goes to the socket as fast as the client takes it: one that reads slowly
    // gets it whole, with room waited for many times over, and the connection carries on.
    void aSlowReaderGetsLargeRepliesWhole() {
        RondevoWorld world;
        world.server.storage().addPlaces(catalogueBeyondSocketBuffers());
        const Reply expected = world.server.call("GET", full, world.owner.token);
        QCOMPARE(expected.status, 200);

        const auto connection = world.server.server().connect();
        connection->limitReceiveBuffer(64 * 1024);
        const std::map<std::string, std::string> signedIn{
            {"Authorization", "Bearer " + world.owner.token}};
        for (const std::string& target : {full, partial, full}) {
            connection->send(HttpsConnection::formatRequest("GET", target, {}, signedIn));
            std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the server fills up
            const auto reply = connection->receive();
            QVERIFY(reply);
            QCOMPARE(reply->status, 200);
            if (target == full)
                QVERIFY(reply->body == expected.body); // QCOMPARE would print megabytes
            else
                QCOMPARE(int(AppData::fromJson(reply->body).locations.size()), 0);
        }
    }

    // A client that stops reading holds its connection no longer than a request may take, and
    // never holds up the others; one that goes away mid-reply leaves the server serving.
    void aClientThatStopsReadingOrLeavesHoldsNothingUp() {
        using namespace std::chrono_literals;
        RondevoWorld world([](Options& options) { options.requestTimeout = 1500ms; });
        world.server.storage().addPlaces(catalogueBeyondSocketBuffers());
        const std::string request = HttpsConnection::formatRequest(
            "GET", full, {}, {{"Authorization", "Bearer " + world.owner.token}});

        auto leaving = world.server.server().connect();
        leaving->limitReceiveBuffer(64 * 1024);
        leaving->send(request);
        const auto stalled = world.server.server().connect();
        stalled->limitReceiveBuffer(64 * 1024);
        stalled->send(request);
        const auto sent = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(300ms);
        leaving.reset(); // unread data: the server's next send meets a reset

        for (int i = 0; i < 3; ++i)
            QCOMPARE(world.server.call("GET", partial, world.owner.token).status, 200);
        QVERIFY(std::chrono::steady_clock::now() - sent < 1500ms);

        std::this_thread::sleep_for(2s);
        // The server gave up on the reply: what is left in the buffers ends short of it.
        QVERIFY(!stalled->receive(5s));
        QCOMPARE(world.server.call("GET", partial, world.owner.token).status, 200);
    }

    // A server told to stop (SIGTERM) finishes the reply in flight, however slowly it is read,
    // closes the connection that waits between requests, and takes no new one.
    void aStoppingServerFinishesTheReplyInFlight() {
        using namespace std::chrono_literals;
        RondevoWorld world;
        world.server.storage().addPlaces(catalogueBeyondSocketBuffers());
        const Reply expected = world.server.call("GET", full, world.owner.token);
        QCOMPARE(expected.status, 200);

        auto downloading = world.server.server().connect();
        downloading->limitReceiveBuffer(64 * 1024);
        downloading->send(HttpsConnection::formatRequest(
            "GET", full, {}, {{"Authorization", "Bearer " + world.owner.token}}));
        auto waiting = world.server.server().connect();
        std::this_thread::sleep_for(300ms); // the reply fills the buffers and waits
        auto drained = std::async(std::launch::async,
                                  [&] { return world.server.server().application().drain(20s); });

        const auto started = std::chrono::steady_clock::now();
        QVERIFY(!waiting->receive(5s)); // closed at once, with no reply
        QVERIFY(std::chrono::steady_clock::now() - started < 3s);
        const auto reply = downloading->receive(20s);
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
        QVERIFY(reply->body == expected.body); // QCOMPARE would print megabytes
        QVERIFY(drained.get());                // nothing had to be cut
        // And then the connection closed instead of waiting for another request.
        downloading->send(HttpsConnection::formatRequest("GET", "/api/health", {}, {}));
        QVERIFY(!downloading->receive(5s));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, world.server.server().connect());
    }

    // Tags do not outlive the server: each run keys them with a secret of its own.
    void tagsDoNotSurviveARestart() {
        RondevoWorld world;
        const std::string tag =
            world.server.call("GET", partial, world.owner.token).headers.at("etag");
        world.server.server().stop();
        world.server.server().start();
        QCOMPARE(
            world.server.call("GET", partial, world.owner.token, {}, {}, {{"If-None-Match", tag}})
                .status,
            200);
    }
};

QTEST_GUILESS_MAIN(SnapshotTransferTest)
#include "tst_snapshot_transfer.moc"
