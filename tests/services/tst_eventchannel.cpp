/*
 * Checks the push channel in layers: the parser alone on raw bytes, then the arithmetic of the
 * pauses, then a whole channel against a scripted HTTPS server. Two kinds of time run side by side
 * in the last layer: network traffic needs the real event loop (QTRY_ and qWait), while pauses and
 * the silence limit follow ManualClock. A test therefore waits for a state such as
 * waitingToRetry() before it advances the clock, since an earlier advance would be over before the
 * pause was planned. The draw is fixed at 0.5, which makes the pauses exact numbers.
 */
#include "live/EventChannel.h"
#include "live/EventStreamParser.h"
#include "support/LogCapture.h"
#include "support/ScriptedHttpsServer.h"
#include "time/ManualClock.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

using namespace rondevo;
using namespace std::chrono_literals;
using rondevo::test::ScriptedHttpsServer;
using rondevo::test::ScriptedReply;

namespace {

// Written as the server's log writes a request, method and target, so that attempts() can count
// exact matches.
const QString events = "GET /api/events";

// One line per event: type, data and id, separated by "|".
QStringList lines(const std::vector<EventStreamParser::Event>& parsed) {
    QStringList out;
    for (const auto& event : parsed)
        out << QString::fromUtf8(event.type + '|' + event.data + '|' + event.id);
    return out;
}

ScriptedReply stream(const QByteArray& start) {
    return ScriptedReply::eventStream(start);
}

// Works on its own copy of the reply, so a table row can be built in one expression.
ScriptedReply withHeader(ScriptedReply reply, QByteArray name, QByteArray value) {
    reply.headers.append({std::move(name), std::move(value)});
    return reply;
}

// A channel against a scripted server, its jitter drawn in the middle (no spread) and its
// time moved by hand.
struct Channel {
    // The order of the members matters: the channel is built from the server's URL, the network
    // and the clock, so it comes last and is destroyed first.
    ScriptedHttpsServer server;
    QNetworkAccessManager network;
    ManualClock clock{Instant(std::chrono::seconds(1740787200))};
    EventChannel channel{server.baseUrl("/api/events"), &network, clock, [] { return 0.5; }};

    // Runs after the members are built but before a test can call start(), and so ahead of the
    // first TLS handshake.
    Channel() { ScriptedHttpsServer::trustTestCa(); }
    int attempts() const { return server.log().count(events); }
};

} // namespace

// Lets theNextAttemptWaitsItsPause keep whole replies in a column of its table.
Q_DECLARE_METATYPE(ScriptedReply)

class TestEventChannel : public QObject {
    Q_OBJECT

private slots:
    // Rows: the stream as the server sends it, the events read from it and the reconnection
    // time it asks for. Each is read whole, split at every byte, and a byte at a time.
    void framesAreReadHoweverTheBytesAreSplit_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        // -1 stands for a stream that set no reconnection time.
        QTest::addColumn<int>("retry");
        QTest::newRow("LF") << QByteArray("id: 7\nevent: squad\ndata: {\"squad\":\"s1\"}\n\n")
                            << QStringList{"squad|{\"squad\":\"s1\"}|7"} << -1;
        // The hard split is between CR and LF. An LF arriving alone must count as the end of the
        // same line; taken as a blank line, it would close the frame after "id: 7".
        QTest::newRow("CRLF") << QByteArray("id: 7\r\nevent: squad\r\ndata: {}\r\n\r\n")
                              << QStringList{"squad|{}|7"} << -1;
        // The last CR has to end the frame at once: no byte follows that could tell whether an LF
        // belongs to it.
        QTest::newRow("CR") << QByteArray("id: 7\revent: squad\rdata: {}\r\r")
                            << QStringList{"squad|{}|7"} << -1;
        QTest::newRow("heartbeats and comments")
            << QByteArray(": ping\n\n:\nevent: ready\ndata: {}\n\n: ping\n\n")
            << QStringList{"ready|{}|"} << -1;
        // One space after the colon is dropped, so the second line gives " b" and the two join as
        // "a\n b". Without an event field the type is "message".
        QTest::newRow("data lines joined, one blank after the colon taken")
            << QByteArray("data:a\ndata:  b\n\n") << QStringList{"message|a\n b|"} << -1;
        QTest::newRow("a frame without data is no event")
            << QByteArray("event: squad\n\nevent: meeting\ndata: 1\n\n")
            << QStringList{"meeting|1|"} << -1;
        // The second frame names no id and still reports 3, the last one seen.
        QTest::newRow("the id carries on") << QByteArray("id: 3\ndata: a\n\ndata: b\n\n")
                                           << QStringList{"message|a|3", "message|b|3"} << -1;
        QTest::newRow("retry") << QByteArray("retry: 5000\n\nevent: ready\ndata: {}\n\n")
                               << QStringList{"ready|{}|"} << 5000;
        QTest::newRow("retry that is no number")
            << QByteArray("retry: 5s\n\n") << QStringList{} << -1;
        QTest::newRow("unknown fields ignored")
            << QByteArray("colour: red\nevent: profile\ndata: {}\n\n") << QStringList{"profile|{}|"}
            << -1;
        // A single newline ends the data line but not the frame; only a blank line would release
        // the event.
        QTest::newRow("an unfinished frame waits")
            << QByteArray("event: squad\ndata: {}\n") << QStringList{} << -1;
    }

    void framesAreReadHoweverTheBytesAreSplit() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QFETCH(int, retry);
        // Runs from 0 up to and including the size, so an empty first or second piece has to be
        // accepted too.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            EventStreamParser parser;
            std::vector<EventStreamParser::Event> parsed;
            QVERIFY(parser.feed(QByteArrayView(bytes).first(cut), parsed));
            QVERIFY(parser.feed(QByteArrayView(bytes).sliced(cut), parsed));
            QCOMPARE(lines(parsed), expected);
            QCOMPARE(parser.retry() ? int(parser.retry()->count()) : -1, retry);
        }
        EventStreamParser parser;
        std::vector<EventStreamParser::Event> parsed;
        for (const char byte : bytes)
            QVERIFY(parser.feed(QByteArrayView(&byte, 1), parsed));
        QCOMPARE(lines(parsed), expected);
    }

    // A hostile server that never ends a line or a frame: the parser holds no more than its
    // bounds, refuses the stream, and takes nothing after.
    void endlessLinesAndFramesAreRefusedWithinTheBound_data() {
        QTest::addColumn<QByteArray>("unit");
        QTest::newRow("a line that never ends") << QByteArray(4096, 'a');
        QTest::newRow("NUL bytes") << QByteArray(4096, '\0');
        // Every unit ends its line here, so it is the data gathered for the frame that keeps
        // growing, not an open line.
        QTest::newRow("a frame that never ends") << QByteArray("data: ").append(4000, 'x') + '\n';
    }

    void endlessLinesAndFramesAreRefusedWithinTheBound() {
        QFETCH(QByteArray, unit);
        EventStreamParser parser;
        std::vector<EventStreamParser::Event> parsed;
        bool refused = false;
        // The units are at most 4096 bytes, and 2048 of them make 8 MiB; a parser that has not
        // refused by then fails the test.
        for (int i = 0; i < 2048 && !refused; ++i) { // 8 MiB at most
            refused = !parser.feed(unit, parsed);
            // Checked after every feed, the refusing one included, so the bound holds throughout
            // and not just at the end.
            QVERIFY(parser.held() <=
                    EventStreamParser::maxLineBytes + EventStreamParser::maxEventBytes);
        }
        QVERIFY(refused);
        QVERIFY(parsed.empty());
        // The blank line and the complete frame would be readable to a fresh parser; a refusal is
        // final for this one.
        QVERIFY(!parser.feed("\n\ndata: late\n\n", parsed));
        QVERIFY(parsed.empty());
    }

    void aLineUpToTheBoundIsRead() {
        EventStreamParser parser;
        std::vector<EventStreamParser::Event> parsed;
        // "data: " takes 6 bytes, so the line is exactly maxLineBytes long without its newline:
        // the bound itself is still allowed.
        const QByteArray data(EventStreamParser::maxLineBytes - 6, 'x');
        QVERIFY(parser.feed("data: " + data + "\n\n", parsed));
        QCOMPARE(parsed.size(), std::size_t(1));
        QCOMPARE(parsed[0].data, data);
    }

    // Rows: failures so far, where the draw falls, the server's floor, the pause.
    void pauseDoublesToAMinuteWithinItsJitter_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<double>("draw");
        QTest::addColumn<int>("floor");
        QTest::addColumn<int>("pause");
        // The base is 1000 ms doubled for each further failure, and the draw scales it from 0.7 at
        // 0.0 to 1.3 at 1.0.
        QTest::newRow("first, middle") << 1 << 0.5 << 0 << 1000;
        QTest::newRow("first, lowest") << 1 << 0.0 << 0 << 700;
        QTest::newRow("first, highest") << 1 << 1.0 << 0 << 1300;
        QTest::newRow("second") << 2 << 0.5 << 0 << 2000;
        QTest::newRow("sixth") << 6 << 0.5 << 0 << 32000;
        // The seventh failure would give 64000 ms and is held at 60000.
        QTest::newRow("seventh, capped") << 7 << 0.5 << 0 << 60000;
        // The spread is applied after the cap: 60000 * 1.3 = 78000. A hundred doublings must not
        // overflow on the way there.
        QTest::newRow("hundredth, capped, highest") << 100 << 1.0 << 0 << 78000;
        // The floor is spread upwards only, from 1.0 to 1.3 times, so a client does not come back
        // sooner than the server asked. The larger of the two pauses counts: 700 against 5000
        // here.
        QTest::newRow("below the server's floor") << 1 << 0.0 << 5000 << 5000;
        QTest::newRow("floor spread upwards") << 1 << 1.0 << 5000 << 6500;
        // 16000 ms from five failures beats the floor, which at this draw comes to 5000 * 1.15 =
        // 5750.
        QTest::newRow("above the floor") << 5 << 0.5 << 5000 << 16000;
    }

    void pauseDoublesToAMinuteWithinItsJitter() {
        QFETCH(int, failures);
        QFETCH(double, draw);
        QFETCH(int, floor);
        QFETCH(int, pause);
        QCOMPARE(EventChannel::pauseAfter(failures, draw, std::chrono::milliseconds(floor)).count(),
                 pause);
    }

    void retryAfterIsReadAsSecondsOrDate_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("seconds"); // -1: unreadable
        QTest::newRow("seconds") << QByteArray("120") << 120;
        QTest::newRow("padded") << QByteArray(" 7 ") << 7;
        // Read against midnight at the start of that same day, so 00:00:30 lies 30 s ahead; the
        // next row lies an hour behind and gives 0, not a negative wait.
        QTest::newRow("a date ahead") << QByteArray("Sat, 01 Mar 2025 00:00:30 GMT") << 30;
        QTest::newRow("a date past") << QByteArray("Fri, 28 Feb 2025 23:00:00 GMT") << 0;
        // However much is asked for, the wait read from the header stops at 15 minutes.
        QTest::newRow("capped") << QByteArray("99999999") << 900;
        QTest::newRow("words") << QByteArray("soon") << -1;
        QTest::newRow("negative") << QByteArray("-5") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }

    void retryAfterIsReadAsSecondsOrDate() {
        QFETCH(QByteArray, value);
        QFETCH(int, seconds);
        const auto read =
            EventChannel::retryAfter(value, Instant(std::chrono::seconds(1740787200)));
        QCOMPARE(read ? int(std::chrono::duration_cast<std::chrono::seconds>(*read).count()) : -1,
                 seconds);
    }

    void theTokenGoesInTheHeaderOnly() {
        Channel f;
        f.server.enqueue(stream("event: ready\ndata: {}\n\n"));
        f.channel.start("tok-1");
        QTRY_VERIFY(f.channel.up());
        const auto& request = f.server.requests().at(0);
        // Compares the whole target, so a token added as a query would fail here.
        QCOMPARE(request.target, QByteArray("/api/events"));
        QCOMPARE(request.header("Authorization"), std::optional<QByteArray>("Bearer tok-1"));
        QCOMPARE(request.header("Accept"), std::optional<QByteArray>("text/event-stream"));
        f.channel.stop();
    }

    void eventsAreDeliveredAsTheyArrive() {
        Channel f;
        QSignalSpy ready(&f.channel, &EventChannel::ready);
        QSignalSpy received(&f.channel, &EventChannel::received);
        f.server.enqueue(stream("retry: 5000\n\nevent: ready\ndata: {}\n\n"));
        f.channel.start("tok");
        QTRY_COMPARE(ready.count(), 1);
        // Stops inside the JSON string, at "mess"; the rest of the word follows after the pause
        // below. Nothing may be reported from half a frame.
        f.server.writeOnOpenReply("id: 1\nevent: squad\ndata: {\"squad\":\"s1\",\"what\":\"mess");
        QTest::qWait(50);
        QCOMPARE(received.count(), 0);
        f.server.writeOnOpenReply("age\"}\n\n: ping\n\n");
        // Uses CRLF where the first event used LF: both line endings may occur on one connection.
        f.server.writeOnOpenReply(
            "id: 2\r\nevent: position\r\ndata: {\"meeting\":\"m1\",\"user\":\"u2\"}\r\n\r\n");
        QTRY_COMPARE(received.count(), 2);
        const auto first = received.at(0).at(0).value<EventChannel::Event>();
        QCOMPARE(first.kind, QString("squad"));
        QCOMPARE(first.squad, QString("s1"));
        QCOMPARE(first.what, QString("message"));
        const auto second = received.at(1).at(0).value<EventChannel::Event>();
        QCOMPARE(second.kind, QString("position"));
        QCOMPARE(second.meeting, QString("m1"));
        QCOMPARE(second.user, QString("u2"));
        // All of it came over the first request, without a reconnection in between.
        QCOMPARE(f.attempts(), 1);
        f.channel.stop();
    }

    // Rows: how the attempt ends, and the pause before the next one (the jitter in the middle).
    void theNextAttemptWaitsItsPause_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<int>("pause");
        // A missing route gets a long pause of 300 s at once, instead of the 1 s of an ordinary
        // first failure.
        QTest::newRow("no channel on the server")
            << ScriptedReply{404, R"({"error":"No such route"})"} << 300'000;
        // 30 s from the header becomes 30000 * 1.15 = 34500 ms, the floor's spread at a draw of
        // 0.5. The next row works the same way: 2000 * 1.15 = 2300, more than the 1000 of a first
        // failure.
        QTest::newRow("draining, Retry-After")
            << withHeader({503, R"({"error":"Busy"})"}, "Retry-After", "30") << 34'500;
        QTest::newRow("over the cap, short Retry-After")
            << withHeader({429, R"({"error":"Too many"})"}, "Retry-After", "2") << 2'300;
        QTest::newRow("server error") << ScriptedReply{500, "oops"} << 1'000;
        QTest::newRow("not an event stream") << ScriptedReply{200, "{}"} << 1'000;
        QTest::newRow("redirect, not followed")
            << withHeader({302, ""}, "Location", "/elsewhere") << 1'000;
        // Right status and type, but it closes without an event, so it counts as a failure like
        // the others.
        QTest::newRow("stream that ended") << ScriptedReply{200, "", "text/event-stream"} << 1'000;
    }

    void theNextAttemptWaitsItsPause() {
        QFETCH(ScriptedReply, reply);
        QFETCH(int, pause);
        Channel f;
        f.server.enqueue(reply);
        f.server.enqueue(stream("event: ready\ndata: {}\n\n"));
        f.channel.start("tok");
        QTRY_VERIFY(f.channel.waitingToRetry());
        QVERIFY(!f.channel.up());
        // One millisecond short of the pause must start nothing, and the one added below must:
        // together they pin the pause exactly.
        f.clock.advance(std::chrono::milliseconds(pause - 1));
        QTest::qWait(50);
        QCOMPARE(f.attempts(), 1);
        f.clock.advance(1ms);
        QTRY_VERIFY(f.channel.up());
        QCOMPARE(f.attempts(), 2);
        QCOMPARE(f.server.log().count("GET /elsewhere"), 0);
        f.channel.stop();
    }

    void failuresDoubleThePauseAndAGoodStreamResetsIt() {
        Channel f;
        // Answers whenever no reply is queued, so every attempt fails until a stream is enqueued
        // further down.
        f.server.setFallback([](const auto&) { return ScriptedReply{500, "oops"}; });
        f.channel.start("tok");
        // Doubles from 1 s; the seventh would be 64 s and is capped at 60 s, and the eighth stays
        // there.
        const int pauses[] = {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
        int attempts = 1;
        for (const int pause : pauses) {
            QTRY_VERIFY(f.channel.waitingToRetry());
            QTRY_COMPARE(f.attempts(), attempts);
            f.clock.advance(std::chrono::milliseconds(pause - 1));
            // Gives a premature attempt real time to reach the server, where the count would show
            // it.
            QTest::qWait(20);
            QCOMPARE(f.attempts(), attempts);
            f.clock.advance(1ms);
            ++attempts;
            QTRY_COMPARE(f.attempts(), attempts);
        }
        // A stream that reached `ready` starts the count again.
        f.server.enqueue(stream("event: ready\ndata: {}\n\n"));
        QTRY_VERIFY(f.channel.waitingToRetry());
        f.clock.advance(60s);
        QTRY_VERIFY(f.channel.up());
        f.server.closeOpenReply();
        QTRY_VERIFY(f.channel.waitingToRetry());
        // Nine failures came before the good stream, so without the reset this would be 10 and the
        // next pause 60 s instead of 1 s.
        QCOMPARE(f.channel.failures(), 1);
        const int before = f.attempts();
        f.clock.advance(1s);
        QTRY_COMPARE(f.attempts(), before + 1);
        f.channel.stop();
    }

    // 45 seconds without a byte is a dead stream; any byte, a heartbeat too, keeps it.
    void aSilentStreamIsDroppedAndReopened() {
        Channel f;
        f.server.enqueue(stream("event: ready\ndata: {}\n\n"));
        f.server.enqueue(stream("event: ready\ndata: {}\n\n"));
        f.channel.start("tok");
        QTRY_VERIFY(f.channel.up());
        f.clock.advance(44s);
        f.server.writeOnOpenReply(": ping\n\n");
        // The heartbeat must reach the channel before the clock moves on; otherwise the second 44
        // s would add up to 88 s of silence.
        QTest::qWait(50);
        f.clock.advance(44s);
        QTest::qWait(20);
        QVERIFY(f.channel.up());
        QCOMPARE(f.attempts(), 1);
        // 44 s since the heartbeat plus this one make the 45 s.
        f.clock.advance(1s);
        QTRY_VERIFY(!f.channel.up());
        QTRY_VERIFY(f.channel.waitingToRetry());
        // The drop counts as a first failure, hence a pause of 1 s.
        f.clock.advance(1s);
        QTRY_VERIFY(f.channel.up());
        QCOMPARE(f.attempts(), 2);
        f.channel.stop();
    }

    void aServerThatNeverEndsALineIsCutOff() {
        Channel f;
        QSignalSpy ready(&f.channel, &EventChannel::ready);
        // The server is ready to send 64 MiB after the opening event, far more than the channel
        // may take in.
        f.server.streamNext("text/event-stream", "event: ready\ndata: {}\n\n", qint64(64) << 20,
                            false);
        f.channel.start("tok");
        QTRY_VERIFY(f.channel.waitingToRetry());
        QCOMPARE(ready.count(), 1);
        // 4 MiB leaves room for bytes already under way in buffers when the channel hangs up, and
        // is still a small part of what was on offer.
        QVERIFY2(f.server.bytesStreamed() < (qint64(4) << 20),
                 QByteArray::number(f.server.bytesStreamed()));
        f.channel.stop();
    }

    // Rows: what ends the channel for good. Neither is retried, however long one waits.
    void aRefusedTokenOrASignOutElsewhereStopsTheChannel_data() {
        QTest::addColumn<bool>("signedOutEvent");
        QTest::newRow("401") << false;
        QTest::newRow("signedOut") << true;
    }

    void aRefusedTokenOrASignOutElsewhereStopsTheChannel() {
        QFETCH(bool, signedOutEvent);
        Channel f;
        QSignalSpy signedOut(&f.channel, &EventChannel::signedOut);
        QSignalSpy unauthorized(&f.channel, &EventChannel::unauthorized);
        // The sign-out arrives right behind `ready`, so an open stream is ended from within, while
        // the other row is refused before it opens.
        f.server.enqueue(signedOutEvent
                             ? stream("event: ready\ndata: {}\n\nevent: signedOut\ndata: {}\n\n")
                             : ScriptedReply{401, R"({"error":"Please sign in again."})"});
        f.channel.start("tok");
        // The sum waits for whichever signal comes; the next line then tells that it was the right
        // one.
        QTRY_COMPARE(signedOut.count() + unauthorized.count(), 1);
        QCOMPARE(signedOut.count(), signedOutEvent ? 1 : 0);
        QVERIFY(!f.channel.running());
        QVERIFY(!f.channel.up());
        QVERIFY(!f.channel.waitingToRetry());
        // Longer than the five minutes of the longest pause in these tests, so a planned attempt
        // would have come due.
        f.clock.advance(std::chrono::hours(1));
        QTest::qWait(50);
        QCOMPARE(f.attempts(), 1);
    }

    // Each change of state is one line under rondevo.api with its cause and the next pause;
    // the token is in none of them.
    void stateChangesAreLoggedWithoutTheToken() {
        Channel f;
        // Set up before start(), so the first line about the channel's state is caught as well.
        rondevo::test::LogCapture log;
        f.server.enqueue(withHeader({503, R"({"error":"Busy"})"}, "Retry-After", "30"));
        f.server.enqueue(stream("event: ready\ndata: {}\n\n"));
        f.channel.start("secret-token-value");
        QTRY_VERIFY(f.channel.waitingToRetry());
        // The same 30 s * 1.15 as in the table of pauses; the log line below shows it as 34.5 s.
        f.clock.advance(std::chrono::milliseconds(34'500));
        QTRY_VERIFY(f.channel.up());
        f.channel.stop();
        // The channel's own lines; Qt's network stack may add one of its own about the refused
        // reply, which is not the channel's to log.
        const QStringList channelLines =
            log.lines.filter(QRegularExpression(QStringLiteral("^rondevo\\.api: ")));
        QVERIFY(!log.lines.join(u'\n').contains(QStringLiteral("secret-token-value")));
        // The whole list is compared, so an extra or repeated line fails as surely as a missing
        // one.
        QCOMPARE(channelLines,
                 (QStringList{
                     "rondevo.api: push channel closed: HTTP 503 - next attempt in 34.5 s",
                     "rondevo.api: push channel open",
                     "rondevo.api: push channel stopped",
                 }));
    }

    void stopClosesTheStreamAndPlansNothing() {
        Channel f;
        f.server.enqueue(stream("event: ready\ndata: {}\n\n"));
        f.channel.start("tok");
        QTRY_VERIFY(f.channel.up());
        QVERIFY(f.server.hasOpenReply());
        f.channel.stop();
        // The channel's own state changes inside stop(); the closed connection reaches the server
        // later through the event loop, so that check has to wait.
        QVERIFY(!f.channel.up());
        QTRY_VERIFY(!f.server.hasOpenReply()); // the client hung up
        // Nothing may be left asleep on the clock, neither the watch for a silent stream nor a
        // pause before a new attempt.
        QCOMPARE(f.clock.sleepers(), std::size_t(0));
        f.clock.advance(std::chrono::hours(1));
        QTest::qWait(50);
        QCOMPARE(f.attempts(), 1);
    }
};

QTEST_GUILESS_MAIN(TestEventChannel)
#include "tst_eventchannel.moc"
