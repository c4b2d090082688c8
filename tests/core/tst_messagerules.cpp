/*
 * Builds squad messages that share one fixed sending time and judges them through
 * messageChangeRefusal, quoteExcerpt and SquadData::unreadCount, then sends a whole SquadData
 * through JSON and back. message() supplies a plain text in squad s1, and a test alters only the
 * fields it is about. The constant sent is the same moment as an Instant, so the window cases
 * place their clock by adding seconds to it.
 */
#include "records/Squad.h"
#include "rules/MessageRules.h"
#include "time/DateTools.h"

#include <QtTest>

using namespace rondevo;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(MessageRefusal)

namespace {

// Values go in by position, so they must follow the field order of SquadMessage. The sending time
// must stay equal to sent below, or the window cases shift.
SquadMessage message(std::string id, std::string userId, std::string type = "text") {
    return {std::move(id),          "s1",         std::move(userId),
            std::move(type),        "hello",      std::nullopt,
            "2027-01-02T10:00:00Z", std::nullopt, std::nullopt,
            std::nullopt,           std::nullopt};
}

// Dereferenced without a check, so the text must be one that isoDate can read.
const Instant sent = *DateTools::isoDate("2027-01-02T10:00:00Z");

} // namespace

// Who may change a message and until when, what a reply quotes, and what counts as unread.
class TestMessageRules : public QObject {
    Q_OBJECT

private slots:
    void onlyTheAuthorChangesATextWithinTheWindow_data() {
        QTest::addColumn<std::string>("userId");
        QTest::addColumn<std::string>("type");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<MessageRefusal>("refusal");
        QTest::newRow("author at once")
            << std::string("u1") << std::string("text") << false << 0 << MessageRefusal::None;
        // The window is 15 minutes, or 900 seconds, and its last second counts: 900 is allowed,
        // 901 is TooLate.
        QTest::newRow("author at the window's end")
            << std::string("u1") << std::string("text") << false << 15 * 60 << MessageRefusal::None;
        QTest::newRow("author a second later") << std::string("u1") << std::string("text") << false
                                               << 15 * 60 + 1 << MessageRefusal::TooLate;
        QTest::newRow("someone else")
            << std::string("u2") << std::string("text") << false << 0 << MessageRefusal::NotAuthor;
        QTest::newRow("a deleted text")
            << std::string("u1") << std::string("text") << true << 0 << MessageRefusal::Deleted;
        QTest::newRow("a photo") << std::string("u1") << std::string("image") << false << 0
                                 << MessageRefusal::NotText;
    }
    void onlyTheAuthorChangesATextWithinTheWindow() {
        QFETCH(std::string, userId);
        QFETCH(std::string, type);
        QFETCH(bool, deleted);
        QFETCH(int, secondsLater);
        QFETCH(MessageRefusal, refusal);
        SquadMessage written = message("m1", "u1", type);
        // This time lies a minute after the clock that the deleted row uses, so Deleted does not
        // wait for that time to pass.
        if (deleted)
            written.deletedAt = "2027-01-02T10:01:00Z";
        QCOMPARE(messageChangeRefusal(written, userId, sent + std::chrono::seconds(secondsLater)),
                 refusal);
    }

    void anUnreadableSendingTimeIsPastTheWindow() {
        SquadMessage written = message("m1", "u1");
        written.timestamp = "yesterday";
        // The clock stands at the sending time, where a readable message could still be changed;
        // the unreadable time alone makes it too late.
        QCOMPARE(messageChangeRefusal(written, "u1", sent), MessageRefusal::TooLate);
    }

    void aQuoteIsTheStartOfTheTextOnOneLine_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("excerpt");
        QTest::newRow("short") << "See you at 7"
                               << "See you at 7";
        QTest::newRow("lines and tabs") << "a\n\nb\tc\r\n"
                                        << "a b c";
        QTest::newRow("exactly the limit") << QString(80, 'x') << QString(80, 'x');
        // 80 code points are kept and the ellipsis comes on top, so the result is 81 long.
        QTest::newRow("one over") << QString(81, 'x') << QString(80, 'x') + "…";
        // Counted in code points: a cut never splits the letters' bytes.
        QTest::newRow("Vietnamese") << QString(79, 'a') + "ốc ngon" << QString(79, 'a') + "ố…";
        // The emoji is two QChars but one code point: 79 letters and one emoji fill the 80, and
        // the second emoji is cut.
        QTest::newRow("emoji") << QString(79, 'a') + "🍜🍜" << QString(79, 'a') + "🍜…";
    }
    void aQuoteIsTheStartOfTheTextOnOneLine() {
        QFETCH(QString, content);
        QFETCH(QString, excerpt);
        QCOMPARE(QString::fromStdString(quoteExcerpt(content.toStdString())), excerpt);
    }

    void unreadAreOthersMessagesAfterTheMarker_data() {
        QTest::addColumn<QString>("marker"); // empty: none
        QTest::addColumn<int>("unread");
        // Counts m1, m3 and m5. m2 and m6 are the reader's own, m4 is deleted, x belongs to s2 and
        // pay-1 is a payment.
        QTest::newRow("no marker: all of others'") << "" << 3;
        QTest::newRow("at the first") << "m1" << 2;
        QTest::newRow("at one's own message") << "m2" << 2;
        QTest::newRow("at the newest") << "m6" << 0;
        QTest::newRow("marker in another squad only") << "other" << 3;
    }
    void unreadAreOthersMessagesAfterTheMarker() {
        QFETCH(QString, marker);
        QFETCH(int, unread);
        SquadData data;
        data.messages = {message("m1", "u2"), message("m2", "u1"), message("m3", "u2"),
                         message("m4", "u2"), message("m5", "u3"), message("m6", "u1")};
        // Index 3 is m4 only until the insertion at position 2 below shifts the later messages, so
        // this must come first.
        data.messages[3].deletedAt = "2027-01-02T10:05:00Z"; // a deleted one never counts
        SquadMessage elsewhere = message("x", "u2");
        elsewhere.squadId = "s2";
        data.messages.insert(data.messages.begin() + 2, elsewhere);
        // A payment shows among the messages but is no message to read: it never counts, so
        // that the newest message read leaves nothing unread.
        SquadMessage payment = message("pay-1", "u2");
        payment.type = "settlement";
        data.messages.push_back(payment);
        if (marker == "other")
            data.readMarkers = std::vector<ReadMarker>{{"s2", "x"}};
        else if (!marker.isEmpty())
            data.readMarkers = std::vector<ReadMarker>{{"s1", marker.toStdString()}};
        QCOMPARE(int(data.unreadCount("s1", "u1")), unread);
        // Markers are kept per squad: x stays unread unless the marker is the one for s2, and that
        // one leaves s1 at 3.
        QCOMPARE(int(data.unreadCount("s2", "u1")), marker == "other" ? 0 : 1);
    }

    void repliesEditsAndMarkersTravel() {
        SquadData data;
        SquadMessage reply = message("m2", "u1");
        reply.replyTo = MessageQuote{"m1", "u2", "text", "hi", false};
        reply.editedAt = "2027-01-02T10:03:00Z";
        // A deleted message travels with empty content and its deletion time, and must still
        // compare equal after the round trip.
        SquadMessage gone = message("m3", "u2");
        gone.content.clear();
        gone.deletedAt = "2027-01-02T10:04:00Z";
        data.messages = {message("m1", "u2"), reply, gone};
        data.readMarkers = std::vector<ReadMarker>{{"s1", "m2"}};
        QCOMPARE(SquadData::fromJson(data.toJson()), data);
        // What servers without these fields send still reads.
        const SquadMessage plain = SquadMessage::fromJson(
            R"({"id":"m","squadId":"s","userId":"u","type":"text","content":"c",)"
            R"("timestamp":"2027-01-02T10:00:00Z"})");
        QVERIFY(!plain.replyTo && !plain.editedAt && !plain.isDeleted());
    }
};

QTEST_APPLESS_MAIN(TestMessageRules)
#include "tst_messagerules.moc"
