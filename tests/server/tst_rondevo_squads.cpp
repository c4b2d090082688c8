/*
 * Drives the squad routes through a test world of users, one squad, one text and one bill, then
 * checks what members read back. Each test builds its own RondevoWorld, sends requests with a
 * user's token, and compares the status and then a fresh squadData snapshot. The world's ids for
 * the squad, text and bill are filled into paths and bodies by placeholder, so the tests share no
 * state and can run in any order. Refusals are checked as closely as successes: several tests
 * confirm that the visible data stayed the same. The deletion test also goes below the routes, to
 * the stored row and the raw SQLite file.
 */
#include "RondevoWorld.h"
#include "TestPostgres.h"
#include "app/DataDirectory.h"
#include "base/Clock.h"
#include "records/Replies.h"
#include "rules/MessageRules.h"
#include "support/TestFiles.h"

#include <QTest>

#include <sqlite3.h>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;
using namespace std::chrono_literals;

namespace {

// Pastes its arguments into the JSON unescaped, so name and colour must hold no quotes or
// backslashes. memberIds is raw JSON, brackets included, which lets a test send a list of the
// wrong type such as [1]. Emoji and description are left empty for a test to replace.
std::string squadBody(const std::string& name, const std::string& colour,
                      const std::string& memberIds) {
    return R"({"name":")" + name + R"(","emoji":"","description":"","color":")" + colour +
           R"(","memberIds":)" + memberIds + "}";
}

// A well-formed #RRGGBB value, so a body that uses it can only be refused for some other field.
const std::string purple = "#7C3AED";

} // namespace

// Squads and their conversation: creating, posting, bills, reactions and paying one's share,
// replies, edits, deletions and read markers.
class RondevoSquadsTest : public QObject {
    Q_OBJECT

    static SquadMessage messageWithId(const SquadData& data, const std::string& id) {
        // Returns a copy, because callers usually pass a temporary snapshot that is gone after the
        // statement.
        for (const SquadMessage& message : data.messages)
            if (message.id == id)
                return message;
        // Ends the whole test program, not just the current test, so the function needs no return
        // value for an unknown id.
        qFatal("message %s missing", id.c_str());
    }

private slots:
    void aNewSquadListsItsCreatorFirstAndReachesEveryMember() {
        // The outsider starts with no squads, so the single squad in their snapshot must be the
        // one created here.
        RondevoWorld world;
        // The outsider is listed twice and the creator not at all. The stored list must still be
        // the creator first and then the outsider once.
        std::string body = squadBody(
            "Runners", purple, "[\"" + world.outsider.id + "\",\"" + world.outsider.id + "\"]");
        // The lengths are those of the empty fields being replaced: "emoji":"" is 10 characters
        // and "description":"" is 16. If squadBody stopped writing them this way, find would
        // return npos and replace would throw.
        body.replace(body.find(R"("emoji":"")"), 10, R"("emoji":"🏃")");
        body.replace(body.find(R"("description":"")"), 16, R"("description":"Sunday runs")");
        const std::string id =
            RondevoWorld::field(world.post(world.owner, "/api/rondevo/squads", body), "squadId");
        const SquadData seen = world.squadData(world.outsider);
        QCOMPARE(seen.squads.size(), std::size_t(1));
        // The creation time is read from the server's clock after the request, so this comparison
        // relies on that clock standing still unless a test advances it.
        const Squad expected{id,
                             "Runners",
                             "🏃",
                             "Sunday runs",
                             purple,
                             {world.owner.id, world.outsider.id},
                             world.owner.id,
                             formatTimestamp(world.server.now())};
        QCOMPARE(seen.squads.front(), expected);
        QVERIFY(world.squadData(world.friendOfOwner).squads.size() == 1); // only the world's squad
    }

    // Each row breaks one field and leaves the others valid, so the expected message can only come
    // from that field's check.
    void squadBodiesAreChecked_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("error");
        const auto row = [](const char* name, const std::string& body, const char* error) {
            QTest::newRow(name) << QString::fromStdString(body) << error;
        };
        row("blank name", squadBody(" ", purple, "[]"), "Squad name is required");
        row("colour by name", squadBody("A", "purple", "[]"),
            "color must be a colour written #RRGGBB");
        row("unknown member", squadBody("A", purple, "[\"ghost\"]"),
            "Every member must be an existing user");
        row("member ids not texts", squadBody("A", purple, "[1]"),
            "memberIds must be a list of texts");
        // In {"name":"A","emoji"... the first comma is at index 11. Erasing 11 characters from
        // index 1 removes indexes 1 to 11, so the comma goes too and the rest is still valid JSON.
        // This needs a name without a comma.
        std::string nameless = squadBody("A", purple, "[]");
        nameless.erase(1, nameless.find(',')); // drops "name":"A",
        row("name missing", nameless, "name must be a text");
    }
    void squadBodiesAreChecked() {
        QFETCH(QString, body);
        QFETCH(QString, error);
        RondevoWorld world;
        // The creator's own valid token is used, so a 400 is about the body and not about who is
        // asking.
        const Reply response =
            world.server.call("POST", "/api/rondevo/squads", world.owner.token, body.toStdString());
        QCOMPARE(response.status, 400);
        QCOMPARE(QString::fromStdString(Failure::fromJson(response.body).error), error);
    }

    // The kind is both the last part of the path and the type expected on the stored message, so
    // it must be spelled as the route spells it.
    void messagesArriveInOrderAndPhotoLinksMustBeHttps_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("text") << "text"
                              << R"({"content":"Tối nay nhé"})" << 200;
        // In a raw string the \n stays as two characters, which makes it a JSON escape. The server
        // therefore decodes two spaces and a newline, and text made only of whitespace counts as
        // blank.
        QTest::newRow("blank text") << "text"
                                    << R"({"content":"  \n"})" << 400;
        QTest::newRow("https photo") << "image"
                                     << R"({"imageUrl":"https://example.test/p.jpg"})" << 200;
        QTest::newRow("http photo") << "image"
                                    << R"({"imageUrl":"http://example.test/p.jpg"})" << 400;
        // A number where a text belongs must give a 400 like any other bad body, not a server
        // error.
        QTest::newRow("photo link of another type") << "image"
                                                    << R"({"imageUrl":7})" << 400;
    }
    void messagesArriveInOrderAndPhotoLinksMustBeHttps() {
        QFETCH(QString, kind);
        QFETCH(QString, body);
        QFETCH(int, status);
        RondevoWorld world;
        // Only the fixed part of the path goes through fill, which puts in the squad's id; the
        // kind is appended afterwards.
        const Reply response = world.server.call(
            "POST", world.fill("/api/rondevo/squads/{squad}/messages/") + kind.toStdString(),
            world.friendOfOwner.token, body.toStdString());
        QCOMPARE(response.status, status);
        const SquadData data = world.squadData(world.owner);
        // The world's squad already holds a text and a bill. An accepted message makes three, and
        // a refused one must leave the two.
        QCOMPARE(data.messages.size(), std::size_t(status == 200 ? 3 : 2));
        if (status == 200) {
            const SquadMessage& last = data.messages.back();
            QCOMPARE(QString::fromStdString(last.type), kind);
            QCOMPARE(last.userId, world.friendOfOwner.id);
            // The body is still JSON here, so the content is searched for inside it instead of
            // being compared. That works because neither accepted body contains an escape.
            QVERIFY(body.toStdString().find(last.content) != std::string::npos);
        }
    }

    void billsAreCheckedAndOnlyThePayersShareStartsPaid() {
        RondevoWorld world;
        const std::string path = world.fill("/api/rondevo/squads/{squad}/messages/bill");
        // The shares add up to 50 + 40 = 90 against a total of 100, and a bill whose shares miss
        // its total is refused.
        const std::string bad = world.fill(
            R"({"bill":{"title":"Taxi","total":100,"currency":"VND","paidBy":"{user}",)"
            R"("splits":[{"userId":"{user}","amount":50,"paid":true},{"userId":"{friend}","amount":40,"paid":false}]}})");
        QCOMPARE(world.server.call("POST", path, world.owner.token, bad).status, 400);

        // The friend claims to have paid already: only the payer's own share may start paid.
        const std::string claim = world.fill(
            R"({"bill":{"title":"Taxi","total":90,"currency":"VND","paidBy":"{user}",)"
            R"("splits":[{"userId":"{user}","amount":45,"paid":false},{"userId":"{friend}","amount":45,"paid":true}]}})");
        QCOMPARE(world.server.call("POST", path, world.owner.token, claim).status, 200);
        // The bill is copied out because the snapshot is a temporary; a reference into it would
        // dangle after this line.
        const Bill bill = *world.squadData(world.owner).messages.back().bill;
        // The payer's share turns from false to true and the friend's from true to false, so
        // paidBy alone decides. The shares also keep the order in which they were sent.
        const std::vector<BillSplit> splits{{world.owner.id, 45, true},
                                            {world.friendOfOwner.id, 45, false}};
        QCOMPARE(bill.splits, splits);
        // A bill message carries the bill's title as its content.
        QCOMPARE(world.squadData(world.owner).messages.back().content, std::string("Taxi"));
    }

    // The first row targets the world's bill, where the friend has an open share. The second
    // targets its text message, which has no bill to pay.
    void payingMarksOnlyTheCallersShare_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        QTest::newRow("a share in the bill") << "{bill}" << 200;
        QTest::newRow("a text message") << "{message}" << 409;
    }
    void payingMarksOnlyTheCallersShare() {
        QFETCH(QString, message);
        QFETCH(int, status);
        RondevoWorld world;
        // The request has no body: the share to mark is found from the caller's token, so nobody
        // can name another member's share.
        const Reply response = world.server.call(
            "PATCH",
            world.fill("/api/rondevo/squads/messages/" + message.toStdString() + "/bill-paid"),
            world.friendOfOwner.token);
        QCOMPARE(response.status, status);
        // The world's bill is read whichever message was targeted. After a 409 this shows that the
        // friend's share was not marked by the failed request.
        const Bill bill = *messageWithId(world.squadData(world.owner), world.ids["bill"]).bill;
        QCOMPARE(bill.splits.at(0).paid, true); // the owner paid the whole bill
        QCOMPARE(bill.splits.at(1).paid, status == 200);
    }

    void aMemberWithoutAShareCannotPay() {
        // The outsider belongs to the new squad, so the refusal comes from having no share in the
        // bill and not from being a stranger to the squad.
        RondevoWorld world;
        const std::string squad = RondevoWorld::field(
            world.post(world.owner, "/api/rondevo/squads",
                       squadBody("Trio", purple, "[\"" + world.outsider.id + "\"]")),
            "squadId");
        // The only share belongs to the owner and covers the whole total of 5, so the bill itself
        // is valid.
        world.post(world.owner, "/api/rondevo/squads/" + squad + "/messages/bill",
                   R"({"bill":{"title":"Solo","total":5,"currency":"USD","paidBy":")" +
                       world.owner.id + R"(","splits":[{"userId":")" + world.owner.id +
                       R"(","amount":5,"paid":true}]}})");
        // The outsider is in no other squad, so the last message they see is this bill.
        const std::string bill = world.squadData(world.outsider).messages.back().id;
        const Reply response = world.server.call(
            "PATCH", "/api/rondevo/squads/messages/" + bill + "/bill-paid", world.outsider.token);
        QCOMPARE(response.status, 409);
    }

    void aSecondTapOfTheSameEmojiTakesTheReactionBack() {
        // A reaction is a toggle for each user and emoji. The friend holds two different emoji at
        // once, and the second does not replace the first.
        RondevoWorld world;
        const std::string path = world.fill("/api/rondevo/squads/messages/{message}/reactions");
        world.post(world.owner, path, R"({"emoji":"👍"})");
        world.post(world.friendOfOwner, path, R"({"emoji":"❤️"})");
        world.post(world.friendOfOwner, path, R"({"emoji":"👍"})");
        // Emoji are listed in the order they were first used, and the users under each in the
        // order they reacted. The comparison is of ordered lists, so both orders matter.
        std::vector<Reaction> expected{{"👍", {world.owner.id, world.friendOfOwner.id}},
                                       {"❤️", {world.friendOfOwner.id}}};
        QCOMPARE(*messageWithId(world.squadData(world.owner), world.ids["message"]).reactions,
                 expected);

        // Both repeat an emoji they already gave. The thumbs-up keeps the friend, while the heart
        // loses its only user and must disappear from the list instead of staying with no users.
        world.post(world.owner, path, R"({"emoji":"👍"})");
        world.post(world.friendOfOwner, path, R"({"emoji":"❤️"})");
        expected = {{"👍", {world.friendOfOwner.id}}};
        QCOMPARE(*messageWithId(world.squadData(world.owner), world.ids["message"]).reactions,
                 expected);
    }

    // Who may change a message, and when: the author, a text, within 15 minutes, once deleted
    // never again.
    void onlyTheAuthorChangesATextWithinTheWindow_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("byFriend");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<bool>("deletedFirst");
        QTest::addColumn<int>("status");
        // Runs the same six cases for editing and for deleting, since both follow the same rules.
        // That gives twelve rows, named like "PATCH: own bill".
        for (const char* method : {"PATCH", "DELETE"}) {
            const auto row = [&](const char* name, const char* message, bool byFriend, int seconds,
                                 bool deletedFirst, int status) {
                QTest::addRow("%s: %s", method, name)
                    << method << message << byFriend << seconds << deletedFirst << status;
            };
            row("own text at once", "{message}", false, 0, false, 200);
            // The window includes its last second: 900 seconds after set-up still passes and 901
            // does not. The two rows together pin the limit.
            row("own text at the end of the window", "{message}", false, 15 * 60, false, 200);
            row("own text after the window", "{message}", false, 15 * 60 + 1, false, 409);
            // The friend is a member and can read the message, so this is a 403 about the person.
            // The 409 rows are about the state or kind of the message.
            row("another's text", "{message}", true, 0, false, 403);
            row("own bill", "{bill}", false, 0, false, 409);
            row("a deleted text", "{message}", false, 0, true, 409);
        }
    }
    void onlyTheAuthorChangesATextWithinTheWindow() {
        QFETCH(QString, method);
        QFETCH(QString, message);
        QFETCH(bool, byFriend);
        QFETCH(int, secondsLater);
        QFETCH(bool, deletedFirst);
        QFETCH(int, status);
        RondevoWorld world;
        const std::string target =
            world.fill("/api/rondevo/squads/messages/" + message.toStdString());
        // The deletion has to come before the view is saved, or the comparison after a refusal
        // would see the deletion as a change.
        if (deletedFirst)
            QCOMPARE(world.server.call("DELETE", target, world.owner.token).status, 200);
        // Saved before the clock moves, so that after a refusal the whole view can be compared,
        // not just the one message.
        const std::string before = world.ownerView();
        world.server.advance(std::chrono::seconds(secondsLater));
        const Reply reply = world.server.call(method.toStdString(), target,
                                              (byFriend ? world.friendOfOwner : world.owner).token,
                                              method == "PATCH" ? R"({"content":"hi all"})" : "");
        // On a mismatch the test log shows the reply's body, which holds the server's reason.
        QVERIFY2(reply.status == status, reply.body.c_str());
        if (status != 200) {
            QCOMPARE(world.ownerView(), before);
            return;
        }
        // Read as the friend, to show that the change reaches the other members. The rows that
        // succeed all target the world's text, so its id can be used here.
        const SquadMessage changed =
            messageWithId(world.squadData(world.friendOfOwner), world.ids["message"]);
        // The clock has already been advanced, so the stamp must be the time of the change and not
        // the time the message was written.
        const std::string at = formatTimestamp(world.server.now());
        if (method == "PATCH") {
            QCOMPARE(changed.content, std::string("hi all"));
            QCOMPARE(changed.editedAt, std::optional(at));
            QCOMPARE(changed.deletedAt, std::nullopt);
        } else {
            // A deleted message stays in the list with empty content and a deletion time, so
            // clients can show that something was there.
            QCOMPARE(changed.content, std::string());
            QCOMPARE(changed.deletedAt, std::optional(at));
        }
        // Either way the message keeps its place.
        QCOMPARE(world.squadData(world.owner).messages.at(0).id, world.ids["message"]);
    }

    // Each value is pasted into the request as raw JSON, so the quotes are part of the row. The
    // row without them sends a number.
    void anEditIsCheckedAsANewText_data() {
        QTest::addColumn<QString>("content"); // JSON
        QTest::newRow("blank") << "\" \\n\"";
        QTest::newRow("not a text") << "7";
        QTest::newRow("too long") << "\"" + QString(4001, 'a') + "\"";
    }
    void anEditIsCheckedAsANewText() {
        QFETCH(QString, content);
        RondevoWorld world;
        const Reply reply =
            world.server.call("PATCH", world.fill("/api/rondevo/squads/messages/{message}"),
                              world.owner.token, "{\"content\":" + content.toStdString() + "}");
        QCOMPARE(reply.status, 400);
        // The world's text reads "hi" from the start, so finding it again shows that the refused
        // edit wrote nothing.
        QCOMPARE(messageWithId(world.squadData(world.owner), world.ids["message"]).content,
                 std::string("hi"));
    }

    // What a deleted message said is gone from the database, not just hidden, and so are its
    // reactions.
    void aDeletedMessageKeepsNothingOfItsText() {
        // The message gets both a text and a reaction first, so there is something of each kind to
        // be wiped.
        RondevoWorld world;
        // Must be a phrase that occurs nowhere else in the data, because the test looks for it in
        // the reply and in the raw bytes of the database.
        const std::string secret = "my PIN is 4711";
        world.post(world.owner, world.fill("/api/rondevo/squads/{squad}/messages/text"),
                   R"({"content":")" + secret + R"("})");
        const std::string id = world.squadData(world.owner).messages.back().id;
        world.post(world.friendOfOwner, "/api/rondevo/squads/messages/" + id + "/reactions",
                   R"({"emoji":"👍"})");
        QCOMPARE(
            world.server.call("DELETE", "/api/rondevo/squads/messages/" + id, world.owner.token)
                .status,
            200);
        // Reads the row through the storage and not through a route. A route that merely hid the
        // text of deleted messages would pass the snapshot check but fail here.
        const std::optional<SquadMessage> stored = world.server.storage().message(id);
        QVERIFY(stored);
        QCOMPARE(stored->content, std::string());
        QCOMPARE(stored->reactions, std::nullopt);
        const std::string snapshot =
            world.server.call("GET", "/api/rondevo/squads", world.friendOfOwner.token).body;
        QVERIFY(snapshot.find("4711") == std::string::npos);
        if (rondevo::testdb::runsOnPostgres())
            return; // its dead rows are the engine's to vacuum
        // Nor is it left in the file's free space once the log is written back.
        const std::filesystem::path file =
            sqliteDatabaseFile(world.server.server().dataDirectory());
        // A second connection to the same file, opened while the server still holds its own.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // In write-ahead mode recent changes may be only in the log. The checkpoint copies them
        // into the main file and empties the log; otherwise the search below could miss the text
        // simply because it had not reached the file yet.
        const int checkpoint =
            sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        // Closed before the result is checked, because a failing QCOMPARE returns from the
        // function at once.
        sqlite3_close(db);
        QCOMPARE(checkpoint, SQLITE_OK);
        const std::string bytes = fileContents(file);
        // An empty read would let the next search succeed without proving anything.
        QVERIFY(!bytes.empty());
        // SQLite can leave old content in freed space within a file, so emptying the column is not
        // enough to pass. The bytes must have been overwritten as well.
        QVERIFY(bytes.find(secret) == std::string::npos);
    }

    // A reply names what it answers; the snapshot quotes the original as it is now.
    void aReplyQuotesItsOriginalAsItIsNow() {
        RondevoWorld world;
        // Here \n is a real newline, while in the raw string below it is a JSON escape. Both give
        // the same 118-character text once the body is decoded.
        const std::string longText = "Line one\nline two " + std::string(100, 'x');
        world.post(world.friendOfOwner, world.fill("/api/rondevo/squads/{squad}/messages/text"),
                   R"({"content":"Line one\nline two )" + std::string(100, 'x') + R"("})");
        const std::string original = world.squadData(world.owner).messages.back().id;
        world.post(world.owner, world.fill("/api/rondevo/squads/{squad}/messages/text"),
                   R"({"content":"Yes!","replyTo":")" + original + R"("})");
        // Takes a new snapshot on every call. The reply remains the last message throughout,
        // because the original is edited and deleted in place.
        const auto quote = [&] { return *world.squadData(world.owner).messages.back().replyTo; };
        // The expected excerpt comes from the same rule the server uses, so this test does not fix
        // the length at which a long text is cut.
        MessageQuote expected{original, world.friendOfOwner.id, "text", quoteExcerpt(longText),
                              false};
        QCOMPARE(quote(), expected);
        // Checks the rule's result independently: the newline has become a space, so the quote
        // fits on one line.
        QVERIFY(expected.excerpt.starts_with("Line one line two xxx"));

        const std::string target = "/api/rondevo/squads/messages/" + original;
        QCOMPARE(world.server
                     .call("PATCH", target, world.friendOfOwner.token,
                           R"({"content":"Line one, mended"})")
                     .status,
                 200);
        // The reply itself was not touched. Its quote changes because it is put together from the
        // original at the time of reading.
        expected.excerpt = "Line one, mended";
        QCOMPARE(quote(), expected);

        QCOMPARE(world.server.call("DELETE", target, world.friendOfOwner.token).status, 200);
        // The quote keeps the original's id, author and type after the deletion; only the excerpt
        // is emptied and the flag set.
        expected.excerpt.clear();
        expected.deleted = true;
        QCOMPARE(quote(), expected);
        // A deleted message takes no more replies.
        const Reply late = world.server.call(
            "POST", world.fill("/api/rondevo/squads/{squad}/messages/text"), world.owner.token,
            R"({"content":"?","replyTo":")" + original + R"("})");
        // The original still exists as a deleted entry, so this is a conflict. An id that was
        // never in the squad gives a 400 instead.
        QCOMPARE(late.status, 409);
    }

    void aReplyAnswersAMessageOfItsOwnSquad_data() {
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("a message of another squad") << true;
        QTest::newRow("no such message") << false;
    }
    void aReplyAnswersAMessageOfItsOwnSquad() {
        QFETCH(bool, elsewhere);
        RondevoWorld world;
        std::string original = "no-such-message";
        if (elsewhere) {
            // The owner belongs to both squads, so the refusal cannot come from lacking access to
            // the original.
            const std::string other = RondevoWorld::field(
                world.post(world.owner, "/api/rondevo/squads", squadBody("Other", purple, "[]")),
                "squadId");
            world.post(world.owner, "/api/rondevo/squads/" + other + "/messages/text",
                       R"({"content":"elsewhere"})");
            original = world.squadData(world.owner).messages.back().id;
        }
        // Taken after the second squad is set up, so that any difference can only come from the
        // refused reply.
        const std::string before = world.ownerView();
        const Reply reply = world.server.call(
            "POST", world.fill("/api/rondevo/squads/{squad}/messages/text"), world.owner.token,
            R"({"content":"re","replyTo":")" + original + R"("})");
        QCOMPARE(reply.status, 400);
        QCOMPARE(world.ownerView(), before);
    }

    // A marker moves only forward, only to a message of its own squad, and counts what others
    // wrote after it.
    void theReadMarkerOnlyMovesForward() {
        RondevoWorld world;
        const std::string target = world.fill("/api/rondevo/squads/{squad}/messages/read-marker");
        const std::string squad = world.ids["squad"];
        // Always moves the friend's marker in the world's squad and returns the status, so one
        // helper covers both accepted and refused moves.
        const auto mark = [&](const std::string& messageId) {
            return world.server
                .call("PUT", target, world.friendOfOwner.token,
                      R"({"messageId":")" + messageId + R"("})")
                .status;
        };
        const auto unread = [&] {
            return world.squadData(world.friendOfOwner).unreadCount(squad, world.friendOfOwner.id);
        };
        // Without a marker everything written by others counts as unread, which here is the
        // world's text and bill.
        QCOMPARE(world.squadData(world.friendOfOwner).readMarkers->size(), std::size_t(0));
        QCOMPARE(unread(), std::size_t(2));

        // The bill is the newer of the two messages, so a marker on it also covers the text before
        // it.
        QCOMPARE(mark(world.ids["bill"]), 200);
        QCOMPARE(unread(), std::size_t(0));
        QCOMPARE(mark(world.ids["message"]), 200); // backwards: kept where it was
        // One entry is expected after two accepted moves: a squad has a single marker, which is
        // updated and not added to.
        const std::vector<ReadMarker> expected{{squad, world.ids["bill"]}};
        QCOMPARE(*world.squadData(world.friendOfOwner).readMarkers, expected);
        // Only the caller's own markers travel.
        QCOMPARE(world.squadData(world.owner).readMarkers->size(), std::size_t(0));

        world.post(world.owner, world.fill("/api/rondevo/squads/{squad}/messages/text"),
                   R"({"content":"one"})");
        world.post(world.friendOfOwner, world.fill("/api/rondevo/squads/{squad}/messages/text"),
                   R"({"content":"mine"})");
        world.post(world.owner, world.fill("/api/rondevo/squads/{squad}/messages/text"),
                   R"({"content":"two"})");
        // With the marker still on the bill, "one" and "two" count and "mine" does not. Had
        // posting "mine" moved the marker, only "two" would be left and the count would be 1.
        QCOMPARE(unread(), std::size_t(2)); // one's own message is never unread

        // The friend creates this squad and writes in it, so they may read the message. The 400 is
        // because it belongs to a different squad from the one in the path.
        const std::string other =
            RondevoWorld::field(world.post(world.friendOfOwner, "/api/rondevo/squads",
                                           squadBody("Other", purple, "[]")),
                                "squadId");
        world.post(world.friendOfOwner, "/api/rondevo/squads/" + other + "/messages/text",
                   R"({"content":"elsewhere"})");
        const std::string elsewhere = world.squadData(world.friendOfOwner).messages.back().id;
        QCOMPARE(mark(elsewhere), 400);
        QCOMPARE(mark("no-such-message"), 400);
        // Neither refused move changed the marker, and writing in the second squad did not create
        // one there.
        QCOMPARE(*world.squadData(world.friendOfOwner).readMarkers, expected);
    }
};

// Supplies a main function without a graphical application. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(RondevoSquadsTest)
#include "tst_rondevo_squads.moc"
