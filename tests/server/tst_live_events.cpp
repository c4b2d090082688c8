/*
 * Runs the server's event stream against real client connections and checks which frames arrive,
 * in what order, and how a stream ends. Each test builds its own world and opens its streams; most
 * then cause a change through an HTTP call, the hub or the database's change feed, and read the
 * result from the client. A stream has to be read up to its ready event before the change is made,
 * since the checks count on the stream already listening. The streams run with the timed heartbeat
 * put out of reach, so a ping appears when a test asks the hub for one and cannot slip between the
 * frames under test.
 */
#include "RondevoWorld.h"
#include "live/EventHub.h"
#include "support/EventStreamClient.h"

#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;
using namespace std::chrono_literals;

namespace {

// The data tables hold this as a plain int, a type QTest can store and fetch without registering
// the enum as a metatype; the test casts it back.
enum class Who { Owner, Friend };

// A heartbeat that never comes by itself: the tests send it when they want one.
void manualHeartbeat(Options& options) {
    // A day outlasts a test run, so tests that read with next(), which also returns comment
    // frames, meet no ping they did not send.
    options.eventsHeartbeat = 24h;
}

// Opens a stream and hands it back whatever the status, so refusals can be tested with it too. An
// empty token means no Authorization header at all, not an empty one. The headers are taken by
// value because the function adds its own to them.
std::unique_ptr<EventStreamClient> openStream(RondevoWorld& world, const std::string& token,
                                              std::map<std::string, std::string> headers = {},
                                              const std::string& target = "/api/events") {
    if (!token.empty())
        headers["Authorization"] = "Bearer " + token;
    headers["Accept"] = "text/event-stream";
    return std::make_unique<EventStreamClient>(world.server.server().connect(), headers, target);
}

// A stream past its opening frames.
std::unique_ptr<EventStreamClient> readyStream(RondevoWorld& world, const std::string& token) {
    // This helper returns a value, so QVERIFY and QCOMPARE, which leave through a bare return,
    // cannot be used here. qFatal aborts the whole run instead: without a ready stream the checks
    // that follow would mean nothing.
    auto stream = openStream(world, token);
    if (stream->status() != 200)
        qFatal("the stream was refused: %d %s", stream->status(), stream->body().c_str());
    // nextEvent() passes over the retry frame that opens the stream, as that frame carries no
    // event name. Once ready has been read, the next event a caller gets comes from something that
    // happened afterwards.
    const auto ready = stream->nextEvent();
    if (!ready || ready->event != "ready")
        qFatal("the stream did not start with ready");
    return stream;
}

// The server runs inside the test process, so a test can send a heartbeat or count the open
// streams directly. The reference is good for as long as the world lives.
EventHub& hubOf(RondevoWorld& world) {
    return world.server.server().application().events();
}

} // namespace

// The push channel against the real server: who hears of what, the stream's framing, its
// limits, and how it ends.
class LiveEventsTest : public QObject {
    Q_OBJECT

private slots:
    void theStreamOpensWithItsFraming() {
        // The world is declared before its streams here and in the other tests. Locals are
        // destroyed in reverse order, so the clients go first, while the server they are connected
        // to still exists.
        RondevoWorld world(manualHeartbeat);
        auto stream = openStream(world, world.owner.token);
        QCOMPARE(stream->status(), 200);
        QCOMPARE(stream->headers().at("content-type"), std::string("text/event-stream"));
        QCOMPARE(stream->headers().at("cache-control"), std::string("no-store"));
        QCOMPARE(stream->headers().at("x-accel-buffering"), std::string("no"));
        QCOMPARE(stream->headers().at("transfer-encoding"), std::string("chunked"));
        // next() is used rather than nextEvent() because the retry hint comes in a frame of its
        // own, before ready. The value is in milliseconds: a client that loses the stream waits
        // five seconds before it connects again.
        const auto retry = stream->next();
        QVERIFY(retry);
        QCOMPARE(retry->retry, std::string("5000"));
        const auto ready = stream->next();
        QVERIFY(ready);
        QCOMPARE(ready->event, std::string("ready"));
        QCOMPARE(ready->data, std::string("{}"));
        // Ready takes id 1, so the first change a stream hears of has id 2;
        // eventIdsIncreaseWithinAStream builds on this.
        QCOMPARE(ready->id, std::string("1"));

        hubOf(world).heartbeat();
        const auto ping = stream->next();
        QVERIFY(ping);
        QCOMPARE(ping->comment, std::string("ping"));
        // A ping is a comment line in the event stream format. It keeps bytes flowing but reaches
        // no event handler, so it must not carry an event name.
        QVERIFY(ping->event.empty());
    }

    // Each write, by whom, and the event a member gets; the outsider, who belongs to nothing,
    // hears nothing of it (their next event is one of their own, sent after it).
    void eventsReachOnlyWhoMaySeeThem_data() {
        // The names in braces stand for ids that exist only once a world has been built. The rows
        // keep them as text, and the test replaces them with world.fill() in the target, the body
        // and the expected data alike.
        QTest::addColumn<int>("writer");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("listener");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("data");
        // Takes C strings so that the rows stay short; QTest turns them into the QString the
        // columns are declared with. The order of the values must match the order of the columns
        // above.
        const auto row = [](const char* name, Who writer, const char* method, const char* target,
                            const char* body, Who listener, const char* kind, const char* data) {
            QTest::newRow(name) << int(writer) << method << target << body << int(listener) << kind
                                << data;
        };
        row("text message", Who::Owner, "POST", "/api/rondevo/squads/{squad}/messages/text",
            R"({"content":"psst"})", Who::Friend, "squad",
            R"({"squad":"{squad}","what":"message"})");
        row("image message", Who::Friend, "POST", "/api/rondevo/squads/{squad}/messages/image",
            R"({"imageUrl":"https://example.test/a.jpg"})", Who::Owner, "squad",
            R"({"squad":"{squad}","what":"message"})");
        // The path names the message alone, yet the event must name its squad: the server has to
        // look up where the message belongs before it can tell the members.
        row("reaction", Who::Friend, "POST", "/api/rondevo/squads/messages/{message}/reactions",
            R"({"emoji":"👍"})", Who::Owner, "squad", R"({"squad":"{squad}","what":"reaction"})");
        row("bill paid", Who::Friend, "PATCH", "/api/rondevo/squads/messages/{bill}/bill-paid",
            "{}", Who::Owner, "squad", R"({"squad":"{squad}","what":"bill"})");
        row("message edited", Who::Owner, "PATCH", "/api/rondevo/squads/messages/{message}",
            R"({"content":"edited"})", Who::Friend, "squad",
            R"({"squad":"{squad}","what":"message"})");
        row("message deleted", Who::Owner, "DELETE", "/api/rondevo/squads/messages/{message}", "{}",
            Who::Friend, "squad", R"({"squad":"{squad}","what":"message"})");
        row("read marker", Who::Friend, "PUT", "/api/rondevo/squads/{squad}/messages/read-marker",
            R"({"messageId":"{message}"})", Who::Owner, "squad",
            R"({"squad":"{squad}","what":"read"})");
        row("payment recorded", Who::Friend, "POST", "/api/rondevo/squads/{squad}/settlements",
            R"({"to":"{user}","currency":"VND","amount":50})", Who::Owner, "squad",
            R"({"squad":"{squad}","what":"settlement"})");
        row("meeting edited", Who::Owner, "PATCH", "/api/rondevo/meetings/{meeting}",
            R"({"title":"Dinner, later"})", Who::Friend, "meeting",
            R"({"meeting":"{meeting}","what":"meeting"})");
        // As with reactions, the request and the event name different things: the vote goes to a
        // poll, and the members hear which meeting it belongs to.
        row("vote", Who::Owner, "POST", "/api/rondevo/polls/{poll}/vote",
            R"({"locationId":"place-1"})", Who::Friend, "meeting",
            R"({"meeting":"{meeting}","what":"poll"})");
        row("places added", Who::Owner, "POST", "/api/rondevo/meetings/{meeting}/poll",
            R"({"locationIds":["place-2"]})", Who::Friend, "meeting",
            R"({"meeting":"{meeting}","what":"poll"})");
        row("answer", Who::Friend, "PATCH", "/api/rondevo/meetings/{meeting}/respond",
            R"({"status":"accepted"})", Who::Owner, "meeting",
            R"({"meeting":"{meeting}","what":"answer"})");
        // The event says whose position changed in which meeting. The coordinates and the label
        // from the body are not in it, so a listener has to fetch them.
        row("position", Who::Friend, "PATCH", "/api/rondevo/meetings/{meeting}/location-share",
            R"({"lat":10.7,"lng":106.7,"label":"Live location"})", Who::Owner, "position",
            R"({"meeting":"{meeting}","user":"{friend}"})");
        // Writer and listener are the same account here: a change is also sent to the writer's own
        // streams, which keeps a second device up to date.
        row("position, the writer's own", Who::Owner, "PATCH",
            "/api/rondevo/meetings/{meeting}/location-share",
            R"({"lat":10.7,"lng":106.7,"label":"Live location"})", Who::Owner, "position",
            R"({"meeting":"{meeting}","user":"{user}"})");
        // The three raw strings are joined by the compiler into one JSON body. The invited friend
        // gets a notification event with empty data, which does not name the meeting.
        row("invitation", Who::Owner, "POST", "/api/rondevo/meetings",
            R"({"title":"Lunch","description":"","date":"2026-03-10","time":"12:00",)"
            R"("emoji":"🍜","type":"private","venueName":"","venueAddress":"","capacity":0,)"
            R"("memberIds":["{friend}"]})",
            Who::Friend, "notification", "{}");
        row("own name", Who::Owner, "PATCH", "/api/rondevo/profiles/{user}/name",
            R"({"fullName":"Renamed"})", Who::Owner, "profile", "{}");
        row("notifications read", Who::Owner, "PATCH", "/api/rondevo/notifications/read-all", "{}",
            Who::Owner, "notification", "{}");
    }
    void eventsReachOnlyWhoMaySeeThem() {
        QFETCH(int, writer);
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(QString, body);
        QFETCH(int, listener);
        QFETCH(QString, kind);
        QFETCH(QString, data);
        RondevoWorld world(manualHeartbeat);
        const auto account = [&](int who) {
            return Who(who) == Who::Owner ? world.owner : world.friendOfOwner;
        };
        // Both streams are ready before the write. A stream opened later could miss the event, and
        // the stranger's silence would then prove nothing.
        auto member = readyStream(world, account(listener).token);
        auto stranger = readyStream(world, world.outsider.token);

        // The listener may be someone else, but the call always carries the writer's token. The
        // status is checked first, so a refused write shows up as such and not as a missing event.
        const Reply written =
            world.server.call(method.toStdString(), world.fill(target.toStdString()),
                              account(writer).token, world.fill(body.toStdString()));
        QCOMPARE(written.status, 200);

        const std::string wantedData = world.fill(data.toStdString());
        // One write may give the member other events besides the one the row names, so up to ten
        // are read until kind and data both match. The loop can also run out on a wrong event or
        // on none, which is why the result is checked again below; the comparisons then show what
        // came last.
        std::optional<EventFrame> heard;
        for (int i = 0;
             i < 10 && !(heard && heard->event == kind.toStdString() && heard->data == wantedData);
             ++i)
            heard = member->nextEvent();
        QVERIFY(heard);
        QCOMPARE(heard->event, kind.toStdString());
        QCOMPARE(heard->data, wantedData);

        // Events are fanned out in the order of the writes: had the stranger been told, it
        // would come before this one.
        QCOMPARE(world.server
                     .call("PATCH", "/api/rondevo/profiles/" + world.outsider.id + "/name",
                           world.outsider.token, R"({"fullName":"Marker"})")
                     .status,
                 200);
        const auto own = stranger->nextEvent();
        QVERIFY(own);
        QCOMPARE(own->event, std::string("profile"));
    }

    void eventIdsIncreaseWithinAStream() {
        RondevoWorld world(manualHeartbeat);
        auto stream = readyStream(world, world.owner.token);
        // The body is joined from three pieces: the raw string stops after the opening quote of
        // the value, so the first pass sends {"fullName":"One"}. Two separate writes must give two
        // events, not one merged event.
        for (const char* name : {"One", "Two"})
            world.server.call("PATCH", "/api/rondevo/profiles/" + world.owner.id + "/name",
                              world.owner.token, std::string(R"({"fullName":")") + name + "\"}");
        const auto first = stream->nextEvent();
        const auto second = stream->nextEvent();
        QVERIFY(first && second);
        // Id 1 went to ready, which readyStream() has already read, so the two renames carry 2 and
        // 3.
        QCOMPARE(first->id, std::string("2"));
        QCOMPARE(second->id, std::string("3"));
    }

    // Signed out elsewhere: that session's stream is told and ends; another session of the
    // same user keeps its stream.
    void aSessionSignedOutElsewhereIsToldAndItsStreamEnds_data() {
        QTest::addColumn<bool>("everywhere");
        QTest::newRow("that session") << false;
        QTest::newRow("every session (password reset)") << true;
    }
    void aSessionSignedOutElsewhereIsToldAndItsStreamEnds() {
        QFETCH(bool, everywhere);
        RondevoWorld world(manualHeartbeat);
        // A second session of the same user, with its own token. Both streams belong to the owner,
        // so what sets them apart below is the session and not the account.
        const std::string other = world.server.signIn("Owner").token;
        auto signedOut = readyStream(world, world.owner.token);
        auto staying = readyStream(world, other);

        if (everywhere)
            world.server.accounts().revokeSessionsOf(world.owner.id);
        else
            QCOMPARE(world.server.call("POST", "/api/auth/logout", world.owner.token).status, 200);

        // The order matters: the signedOut event has to arrive before the stream ends, or the
        // client could not tell a sign-out from a lost connection and would try to connect again.
        const auto told = signedOut->nextEvent();
        QVERIFY(told);
        QCOMPARE(told->event, std::string("signedOut"));
        QCOMPARE(told->data, std::string("{}"));
        // next() returns frames of all kinds, so nothing at all may follow signedOut, not even a
        // comment. endedCleanly() then tells an orderly end from a connection that was cut.
        QVERIFY(!signedOut->next());
        QVERIFY(signedOut->endedCleanly());

        if (everywhere) {
            const auto alsoTold = staying->nextEvent();
            QVERIFY(alsoTold);
            QCOMPARE(alsoTold->event, std::string("signedOut"));
        } else {
            // The rename uses the second session's token because the first has just been signed
            // out. Had this stream been told signedOut by mistake, that event would be read first
            // and the comparison would fail.
            world.server.call("PATCH", "/api/rondevo/profiles/" + world.owner.id + "/name", other,
                              R"({"fullName":"Still here"})");
            const auto next = staying->nextEvent();
            QVERIFY(next);
            QCOMPARE(next->event, std::string("profile"));
        }
    }

    // The token goes in the Authorization header only.
    void aStreamWithoutAValidTokenInItsHeaderIsRefused_data() {
        // In the query rows the token itself is valid and withToken is false, so the header is
        // missing. A 401 there shows that the token is not picked up from the address, where it
        // could end up in logs.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<bool>("signedOutFirst");
        QTest::newRow("no token") << "/api/events" << false << false;
        QTest::newRow("token in the query") << "/api/events?token={token}" << false << false;
        QTest::newRow("access_token in the query")
            << "/api/events?access_token={token}" << false << false;
        QTest::newRow("signed-out token") << "/api/events" << true << true;
    }
    void aStreamWithoutAValidTokenInItsHeaderIsRefused() {
        QFETCH(QString, target);
        QFETCH(bool, withToken);
        QFETCH(bool, signedOutFirst);
        RondevoWorld world(manualHeartbeat);
        if (signedOutFirst)
            world.server.call("POST", "/api/auth/logout", world.owner.token);
        std::string path = target.toStdString();
        // 7 is the length of "{token}". Targets without the placeholder are left as they are.
        if (const auto at = path.find("{token}"); at != std::string::npos)
            path.replace(at, 7, world.owner.token);
        auto stream = openStream(world, withToken ? world.owner.token : std::string(), {}, path);
        QCOMPARE(stream->status(), 401);
        QVERIFY(stream->body().find("\"error\"") != std::string::npos);
        // A refused request must not be counted as a stream, or failed attempts would use up the
        // limits meant for open ones.
        QCOMPARE(hubOf(world).streams(), std::size_t(0));
    }

    // Over a limit: 429 with Retry-After; a stream that ends gives its place back.
    void limitsPerUserAndPerAddressHold_data() {
        QTest::addColumn<bool>("perUser");
        QTest::newRow("per user") << true;
        QTest::newRow("per address") << false;
    }
    void limitsPerUserAndPerAddressHold() {
        QFETCH(bool, perUser);
        // The limit under test is 2 and the other is 10, so a refusal can come from one of them
        // alone. At most four streams are opened in a run, well below 10.
        RondevoWorld world([&](Options& options) {
            manualHeartbeat(options);
            options.eventsPerUser = perUser ? 2 : 10;
            options.eventsPerAddress = perUser ? 10 : 2;
        });
        auto first = readyStream(world, world.owner.token);
        // Per user, both streams belong to the owner through two sessions, which shows that the
        // limit counts the user and not the token. Per address, they belong to two different
        // users, and the third attempt below comes from yet another one.
        auto second = readyStream(world, perUser ? world.server.signIn("Owner").token
                                                 : world.friendOfOwner.token);
        auto refused = openStream(world, perUser ? world.owner.token : world.outsider.token);
        QCOMPARE(refused->status(), 429);
        QVERIFY(refused->headers().count("retry-after"));
        // std::stoi throws on text that is no number, so this also requires the header to give
        // seconds rather than a date.
        QVERIFY(std::stoi(refused->headers().at("retry-after")) > 0);
        std::unique_ptr<EventStreamClient> someoneElse;
        if (perUser) { // another user is not held back by this one's streams
            someoneElse = openStream(world, world.outsider.token);
            QCOMPARE(someoneElse->status(), 200);
        }

        world.server.call("POST", "/api/auth/logout", world.owner.token); // ends `first`
        // Reads the signedOut event, then the end of the stream. The client may see that end
        // before the hub has let go of the stream, so the count below is polled instead of
        // compared once.
        QVERIFY(first->nextEvent());
        QVERIFY(!first->next());
        // Per user, `second` and `someoneElse` remain, which makes 2; per address, `second` alone
        // remains, which makes 1. In both cases the limit under test has one place free again.
        QTRY_COMPARE(hubOf(world).streams(), std::size_t(perUser ? 2 : 1));
        // The owner's first token was signed out above, so the per-user case needs a fresh
        // session; the old token would get 401 whatever the limit.
        auto again =
            openStream(world, perUser ? world.server.signIn("Owner").token : world.outsider.token);
        QCOMPARE(again->status(), 200);
    }

    // Streams have their own budget: they neither take the slots of ordinary connections nor
    // get evicted to make room for them.
    void streamsLeaveTheConnectionSlotsToRequests() {
        // Three streams are more than the two connection slots. If streams took slots, the third
        // could not stay open beside the others, or the requests below would find no room.
        RondevoWorld world([](Options& options) {
            manualHeartbeat(options);
            options.maxConnections = 2;
            options.maxConnectionsPerAddress = 2;
        });
        std::vector<std::unique_ptr<EventStreamClient>> streams;
        for (int i = 0; i < 3; ++i)
            streams.push_back(readyStream(world, world.owner.token));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(world.server.call("GET", "/api/rondevo/squads", world.owner.token).status,
                     200);
        // Sent after the ordinary requests, so that a stream closed to make room for one of them
        // would be noticed: each of the three must still hear this change.
        world.server.call("PATCH", "/api/rondevo/profiles/" + world.owner.id + "/name",
                          world.owner.token, R"({"fullName":"Still streaming"})");
        for (auto& stream : streams) {
            const auto heard = stream->nextEvent();
            QVERIFY(heard);
            QCOMPARE(heard->event, std::string("profile"));
        }
    }

    // A reader that is gone, or that stops reading while events pile up, is dropped.
    void aDeadReaderIsDroppedByTheHeartbeat() {
        RondevoWorld world(manualHeartbeat);
        auto stream = readyStream(world, world.owner.token);
        auto alive = readyStream(world, world.friendOfOwner.token);
        QCOMPARE(hubOf(world).streams(), std::size_t(2));
        stream->connection().drop();
        // The first write after the peer vanished may still be taken by the kernel; the peer's
        // reset fails a later one.
        for (int beat = 0; beat < 100 && hubOf(world).streams() == 2; ++beat) {
            hubOf(world).heartbeat();
            QTest::qWait(10);
        }
        QCOMPARE(hubOf(world).streams(), std::size_t(1));
        // The living stream has been sent the same heartbeats, and one ping is enough to show that
        // dropping its neighbour did not disturb it.
        const auto ping = alive->next();
        QVERIFY(ping);
        QCOMPARE(ping->comment, std::string("ping"));
    }

    // The peer here is still connected but takes nothing, so no write is answered with a reset as
    // in the test above. The stream has to be given up because of what piles up for it.
    void aReaderThatStopsReadingIsDropped() {
        RondevoWorld world(manualHeartbeat);
        auto stream = readyStream(world, world.owner.token);
        // A small receive buffer on the client's side makes the server's writes stall after less
        // data.
        stream->connection().limitReceiveBuffer(4096);
        // Changes are put straight into the database's change feed. This gives up to 100 batches
        // of 500, or 50,000 events, without a request or a database write for each.
        Database& database = world.server.server().application().database();
        // Far more than the kernel's buffers and the stream's own queue hold together, in
        // batches the fan-out keeps up with (a backlog beyond its bound ends every stream in
        // order instead).
        for (int batch = 0; batch < 100 && hubOf(world).streams() > 0; ++batch) {
            for (int i = 0; i < 500; ++i)
                database.changes().deliver(Change::profile(world.owner.id));
            QTest::qWait(5);
        }
        QTRY_COMPARE(hubOf(world).streams(), std::size_t(0));
        // What it had taken ends without the stream's orderly end.
        std::optional<EventFrame> frame;
        // Frames that were already on their way can still be read, so the client first takes all
        // that is left. How the stream ended is known only after next() has returned nothing.
        do
            frame = stream->next();
        while (frame);
        // This tells the two ways to zero streams apart: a backlog in the fan-out would have ended
        // the stream in order, while a reader that is too slow is cut off.
        QVERIFY(!stream->endedCleanly());
    }

    // Changes that may have been missed (the database's notifications were cut off) end every
    // stream in order: each client connects again and catches up with one refresh.
    void missedChangesEndEveryStreamCleanly() {
        RondevoWorld world(manualHeartbeat);
        auto owner = readyStream(world, world.owner.token);
        auto friendStream = readyStream(world, world.friendOfOwner.token);
        // Reports a gap in the changes without saying what was missed. The server cannot name the
        // lost events, so it ends the streams, and neither client gets an event before that.
        world.server.server().application().database().changes().deliverLoss();
        // The list holds plain pointers because an initializer list copies its elements and a
        // unique_ptr cannot be copied. The streams stay owned by the variables above.
        for (auto* stream : {owner.get(), friendStream.get()}) {
            QVERIFY(!stream->next());
            QVERIFY(stream->endedCleanly());
        }
        // The end applies to the streams open at that moment; a client that connects again at once
        // is let in.
        QCOMPARE(openStream(world, world.owner.token)->status(), 200);
    }

    // Behind a TLS-terminating proxy the stream comes over the plain listener alike.
    void theStreamRunsOverThePlainListenerToo() {
        RondevoWorld world([](Options& options) {
            manualHeartbeat(options);
            options.plainHttpAddress = "127.0.0.1";
        });
        // A bare socket is used so that the test speaks unencrypted HTTP to the plain listener,
        // instead of going through the server's connect() as openStream() does.
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(world.server.server().application().plainPort());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        // Ten seconds without data make recv() return -1, which ends the reading loop below. A
        // silent server thus fails the test instead of hanging it.
        timeval wait{10, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        // The empty line at the end closes the request header; without it the server would go on
        // waiting for more fields. MSG_NOSIGNAL below turns a write to a closed connection into an
        // error instead of a signal that kills the test.
        const std::string request = "GET /api/events HTTP/1.1\r\nHost: localhost\r\n"
                                    "Authorization: Bearer " +
                                    world.owner.token + "\r\n\r\n";
        ::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
        std::string received;
        // Reads until the marker turns up, the peer closes, or the timeout passes. All bytes are
        // kept in `received`, so a marker split over two reads is still found, and one that has
        // already arrived is found without another read.
        const auto until = [&](const std::string& marker) {
            char buffer[4096];
            for (ssize_t n; received.find(marker) == std::string::npos &&
                            (n = ::recv(socket, buffer, sizeof buffer, 0)) > 0;)
                received.append(buffer, std::size_t(n));
            return received.find(marker) != std::string::npos;
        };
        // Waiting for ready before the rename does here what readyStream() does in the other
        // tests. The bytes are searched raw, with the status line and chunk sizes still in them,
        // so the status can be checked at the very start.
        QVERIFY(until("event: ready"));
        QVERIFY(received.starts_with("HTTP/1.1 200 "));
        QCOMPARE(world.server
                     .call("PATCH", "/api/rondevo/profiles/" + world.owner.id + "/name",
                           world.owner.token, R"({"fullName":"Behind a proxy"})")
                     .status,
                 200);
        QVERIFY(until("event: profile"));
        ::close(socket);
    }

    void aStoppingServerEndsEveryStreamCleanly() {
        RondevoWorld world(manualHeartbeat);
        auto owner = readyStream(world, world.owner.token);
        auto friendStream = readyStream(world, world.friendOfOwner.token);
        // A stream does not finish by itself as an ordinary request does, so drain() has to end
        // the open ones to succeed within the five seconds. Both clients must then find an orderly
        // end with no frame before it.
        QVERIFY(world.server.server().application().drain(5s));
        for (auto* stream : {owner.get(), friendStream.get()}) {
            QVERIFY(!stream->next());
            QVERIFY(stream->endedCleanly());
        }
    }
};

// Makes a main() with a QCoreApplication, so the test needs no display. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(LiveEventsTest)
#include "tst_live_events.moc"
