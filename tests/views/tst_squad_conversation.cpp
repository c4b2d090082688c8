/*
 * Drives SquadDetailViewModel through a real store against a scripted server and a clock that
 * moves only when a test advances it. A test describes the server's state as JSON in squadsData,
 * brings it in with load() or reload(), and then reads what the model shows as rows, signals and
 * properties. Actions are judged from the other end, by the requests the server recorded: their
 * number, route, body and headers. The data must be in place before load(), and a later change
 * stays unseen until reload(). Since replies and wake-ups arrive through the event loop, expected
 * effects are polled for with QTRY, while unexpected ones are given a short real wait to show up.
 */
#include "ViewFixture.h"
#include "squads/SquadDetailViewModel.h"
#include "store/LiveUpdates.h"

#include <QSignalSpy>
#include <QtTest>

using namespace rondevo;
using namespace rondevo::test;

namespace {

// The fixed timestamp lies five and a half hours after the fixture's clock, so tests that depend
// on a message's age or day set their own through sentAt. A squadId other than s1 makes a message
// that the s1 conversation must leave out.
QJsonObject message(const QString& id, const QString& userId, const QString& type,
                    const QString& content, const QString& squadId = "s1") {
    return {{"id", id},     {"squadId", squadId}, {"userId", userId},
            {"type", type}, {"content", content}, {"timestamp", "2025-03-01T05:30:00Z"}};
}

// Works on its own copy of the object, so the message passed in keeps its timestamp.
QJsonObject sentAt(QJsonObject json, const QString& timestamp) {
    json["timestamp"] = timestamp;
    return json;
}

QJsonObject split(const QString& userId, double amount, bool paid) {
    return {{"userId", userId}, {"amount", amount}, {"paid", paid}};
}

// A bill of 150000 dong that u2 paid; u1 owes 50000, u3 has paid.
QJsonObject billMessage(const QString& id, const QString& currency = "VND", bool u1Paid = false) {
    // The content repeats the bill's title. Callers change the type or the inner bill afterwards
    // to get the variants they need.
    QJsonObject json = message(id, "u2", "bill", "Lẩu");
    json["bill"] =
        QJsonObject{{"title", "Lẩu"},
                    {"total", 150000},
                    {"currency", currency},
                    {"paidBy", "u2"},
                    {"splits", QJsonArray{split("u1", 50000, u1Paid), split("u2", 50000, true),
                                          split("u3", 50000, true)}}};
    return json;
}

// The bank code and account number are found again, digit for digit, in the settlement payload, so
// changing them here means changing the expected payload too.
QJsonObject bankAccount(const QString& userId) {
    return {{"userId", userId},
            {"bank", "970436"},
            {"accountNumber", "0011001234567"},
            {"accountName", "TRAN MINH"}};
}

// The signed-in user is u1, shown as Linh, and u2 is Minh; "mine", "canChange" and the settle-up
// checks all depend on that. Squad s2 exists so that a message can belong to somewhere else. The
// constructor only fills squadsData: nothing is in the store until load().
struct Conversation : ViewFixture {
    Conversation() {
        squadsData["squads"] = QJsonArray{squadJson("s1", "Crew", {"u1", "u2", "u3"}),
                                          squadJson("s2", "Other", {"u1"})};
    }
    // Replaces the whole list. A test that adds a message has to pass the earlier ones again, or
    // they vanish at the next reload.
    void setMessages(const QJsonArray& messages) { squadsData["messages"] = messages; }
    // Searches from the newest request backwards, so earlier requests with the same method don't
    // get in the way. With no match it aborts the whole test program, as qFatal does not return;
    // call it once the request is known to have arrived.
    RecordedRequest lastRequest(const QByteArray& method) {
        const QList<RecordedRequest> all = server.requests();
        for (qsizetype i = all.size() - 1; i >= 0; --i)
            if (all[i].method == method)
                return all[i];
        qFatal("no %s request", method.constData());
    }
    // Returns a copy of the row as it is now. A map kept from before a reload or a language change
    // still holds the old values, which is why the tests fetch the row again for each check.
    QVariantMap row(SquadDetailViewModel& model, const QString& id) {
        return model.messages()->get(model.messages()->indexOf(id));
    }
};

} // namespace

// Each test builds its own Conversation first and the model after it. The order matters: locals
// are destroyed in reverse, so the model goes while the store it was given still exists. Functions
// ending in _data fill the table from which QFETCH takes its values by column name, and the test
// of the same name runs once for each row.
class TestSquadConversation : public QObject {
    Q_OBJECT

private slots:
    // Loads one message of each kind together with some near misses: an image over plain http, a
    // bill whose type says text, and a message from another squad.
    void rowsShowEachKindOfMessage() {
        Conversation f;
        QJsonObject reacted = message("m1", "u1", "text", "hi");
        // u1 is among the two users of the first reaction and absent from the second. The first
        // must therefore read "👍 2" and count as the user's own, and the second must not.
        reacted["reactions"] =
            QJsonArray{QJsonObject{{"emoji", "👍"}, {"userIds", QJsonArray{"u2", "u1"}}},
                       QJsonObject{{"emoji", "🔥"}, {"userIds", QJsonArray{"u2"}}}};
        QJsonObject billAsText = billMessage("m5");
        // Only the type changes; the bill object stays, and that alone must make the row a bill.
        billAsText["type"] = "text";
        f.setMessages({reacted, message("m2", "u2", "image", "https://example.com/a.jpg"),
                       message("m3", "u2", "image", "http://example.com/a.jpg"),
                       message("x", "u2", "text", "elsewhere", "s2"), billMessage("m4"),
                       billAsText});
        f.load();
        SquadDetailViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("s1");

        QCOMPARE(model.title(), QString("🎉 Crew"));
        // "x" belongs to s2 and is missing here; the others keep the order in which the server
        // sent them.
        QCOMPARE(model.messages()->ids(), (QStringList{"m1", "m2", "m3", "m4", "m5"}));
        const QVariantMap text = f.row(model, "m1");
        QCOMPARE(text.value("kind").toString(), QString("text"));
        QCOMPARE(text.value("mine").toBool(), true);
        QCOMPARE(text.value("author").toString(), QString("Linh"));
        const QVariantList reactions = text.value("reactions").toList();
        QCOMPARE(reactions.size(), 2);
        QCOMPARE(reactions[0].toMap().value("label").toString(), QString("👍 2"));
        QCOMPARE(reactions[0].toMap().value("mine").toBool(), true);
        QCOMPARE(reactions[1].toMap().value("mine").toBool(), false);
        QCOMPARE(f.row(model, "m2").value("kind").toString(), QString("image"));
        // A plain-http link is shown as the text it is, never fetched.
        QCOMPARE(f.row(model, "m3").value("kind").toString(), QString("text"));

        const QVariantMap bill = f.row(model, "m4");
        QCOMPARE(bill.value("kind").toString(), QString("bill"));
        // The gap before the currency sign is a no-break space, so an ordinary space in the
        // expected text would fail the comparison.
        QCOMPARE(bill.value("billTotal").toString(), QString("150.000\u00A0₫"));
        QCOMPARE(bill.value("billPaidBy").toString(), QString("Minh"));
        // u1's share of 50000 is still unpaid in this bill, which leaves something to mark.
        QCOMPARE(bill.value("canMarkPaid").toBool(), true);
        const QVariantList splits = bill.value("splits").toList();
        QCOMPARE(splits.size(), 3);
        QCOMPARE(splits[0].toMap().value("amount").toString(), QString("50.000\u00A0₫"));
        QCOMPARE(splits[0].toMap().value("paid").toBool(), false);
        QCOMPARE(splits[1].toMap().value("paid").toBool(), true);
        // A message carrying a bill shows the bill whatever its type says.
        QCOMPARE(f.row(model, "m5").value("kind").toString(), QString("bill"));

        // No reload follows: changing the language has to rebuild the rows by itself, with the
        // sign in front and commas between the thousands.
        model.setLanguage("en");
        QCOMPARE(f.row(model, "m4").value("billTotal").toString(), QString("₫150,000"));
    }

    void aMissingSquadReadsSquad() {
        Conversation f;
        f.load();
        SquadDetailViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("gone");
        QVERIFY(!model.available());
        // The leading space is the one that stands between emoji and name in "🎉 Crew". Without a
        // squad there is no emoji, and the space remains.
        QCOMPARE(model.title(), QString(" Squad"));
        QCOMPARE(model.members()->count(), 0);
        QVERIFY(model.isEmpty());
    }

    void jumpsToTheNewestWhenTheCountChanges() {
        Conversation f;
        f.setMessages({message("m1", "u2", "text", "a"), message("m2", "u2", "text", "b")});
        f.load();
        SquadDetailViewModel model;
        // The spy must exist before the store and squad are set, because the first jump is emitted
        // during those calls.
        QSignalSpy jumps(&model, &SquadDetailViewModel::jumpToNewest);
        model.setStore(f.store.get());
        model.setSquadID("s1");
        QCOMPARE(jumps.count(), 1);
        // takeFirst also empties the spy, so the next count starts from zero.
        QCOMPARE(jumps.takeFirst().at(0).toBool(), false); // at once, the first time

        // A reaction changes a row, not the count: the scroll stays where the user left it.
        QJsonObject reacted = message("m2", "u2", "text", "b");
        // Same id, author and text as before. Only the reactions differ, so the row changes while
        // the count stays at two.
        reacted["reactions"] =
            QJsonArray{QJsonObject{{"emoji", "👍"}, {"userIds", QJsonArray{"u1"}}}};
        f.setMessages({message("m1", "u2", "text", "a"), reacted});
        f.reload();
        QCOMPARE(jumps.count(), 0);

        f.setMessages(
            {message("m1", "u2", "text", "a"), reacted, message("m3", "u2", "text", "c")});
        f.reload();
        QCOMPARE(jumps.count(), 1);
        QCOMPARE(jumps.takeFirst().at(0).toBool(), true); // animated afterwards
    }

    void anEmptyConversationDoesNotJumpUntilTheFirstMessage() {
        Conversation f;
        f.load();
        SquadDetailViewModel model;
        // Listening from the start shows that opening an empty conversation emits nothing, rather
        // than a jump to a row that isn't there.
        QSignalSpy jumps(&model, &SquadDetailViewModel::jumpToNewest);
        model.setStore(f.store.get());
        model.setSquadID("s1");
        QCOMPARE(jumps.count(), 0);
        f.setMessages({message("m1", "u2", "text", "a")});
        f.reload();
        QCOMPARE(jumps.count(), 1);
    }

    void eachRowHasItsOwnBusyFlag() {
        Conversation f;
        f.setMessages({message("m1", "u2", "text", "a"), message("m2", "u2", "text", "b")});
        f.routes["POST /api/rondevo/squads/messages/m1/reactions"] = {200, "{\"ok\":true}"};
        f.routes["POST /api/rondevo/squads/messages/m2/reactions"] = {200, "{\"ok\":true}"};
        f.load();
        SquadDetailViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("s1");

        // Loading has already made requests. Remembering their number lets the test find the first
        // reaction at index start, whatever load() sent.
        const int start = f.server.requests().size();
        // While paused the server still records requests but holds back the replies, which keeps
        // the rows busy long enough to look at them.
        f.server.pause();
        model.react("m1", "👍");
        QTRY_COMPARE(f.server.requests().size(), start + 1);
        QCOMPARE(f.row(model, "m1").value("busy").toBool(), true);
        QCOMPARE(f.row(model, "m2").value("busy").toBool(), false);
        // A second tap on the busy row sends nothing; the other row is free.
        model.react("m1", "🔥");
        model.react("m2", "🔥");
        // Three taps on two rows give two requests. A third one here would mean that the second
        // tap on m1 had gone out.
        QTRY_COMPARE(f.server.requests().size(), start + 2);
        QCOMPARE(f.row(model, "m2").value("busy").toBool(), true);
        f.server.resume();
        QTRY_VERIFY(!f.row(model, "m1").value("busy").toBool());
        QTRY_VERIFY(!f.row(model, "m2").value("busy").toBool());
        QCOMPARE(f.count("POST /api/rondevo/squads/messages/m1/reactions"), 1);
        // The first request carries the first tap's emoji, so the refused "🔥" on m1 did not
        // replace it.
        QCOMPARE(bodyOf(f.server.requests()[start]).value("emoji").toString(), QString("👍"));
        QVERIFY(!model.busy());
    }

    void sendKeepsTextTypedDuringTheRequest() {
        Conversation f;
        f.routes["POST /api/rondevo/squads/s1/messages/text"] = {200, "{\"ok\":true}"};
        f.load();
        SquadDetailViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("s1");

        // Whitespace alone is not a message, but surrounding blanks around real text are allowed
        // and, as checked below, are sent as typed.
        model.setText(" \n\t ");
        QVERIFY(!model.canSend()); // blanks and line breaks only
        model.setText("  hi  ");
        QVERIFY(model.canSend());
        const int start = f.server.requests().size();
        f.server.pause();
        model.send();
        QTRY_COMPARE(f.server.requests().size(), start + 1);
        QVERIFY(model.busy());
        QVERIFY(!model.canSend());
        // The user goes on typing while the first text is on its way. The field now differs from
        // what was sent, so the success that follows must not clear it.
        model.setText("  hi  and more");
        f.server.resume();
        QTRY_VERIFY(!model.busy());
        // The body holds the text as it was at send(), blanks included, and not what the field
        // holds when the reply arrives.
        QCOMPARE(bodyOf(f.server.requests()[start]).value("content").toString(), QString("  hi  "));
        QCOMPARE(model.text(), QString("  hi  and more"));

        // Sent unchanged: the field empties.
        model.send();
        // Waiting for the second request first matters: busy() is also false before sending
        // starts, so polling it alone might pass too early.
        QTRY_COMPARE(f.count("POST /api/rondevo/squads/s1/messages/text"), 2);
        QTRY_VERIFY(!model.busy());
        QCOMPARE(model.text(), QString());
    }

    // The connection drops after the message went out; the text stays, and sending it again is
    // the same message to the server, under the same key. Once sent, the same words again are
    // a new message.
    void aMessageSentAgainAfterALostReplyKeepsItsKey() {
        Conversation f;
        const QString text = "POST /api/rondevo/squads/s1/messages/text";
        // The server takes the request and then drops the connection, so the client can't tell
        // whether the message was stored.
        f.routes[text] = ScriptedReply::dropped();
        f.load();
        SquadDetailViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("s1");
        // Gathers the key of each text message the server has seen, in order of arrival. A request
        // without the header adds an empty value, which the check on the first key would catch.
        const auto keys = [&] {
            QList<QByteArray> found;
            for (const RecordedRequest& request : f.server.requests())
                if (request.method + ' ' + request.target == text.toLatin1())
                    found << request.header("Idempotency-Key").value_or(QByteArray());
            return found;
        };

        model.setText("hi");
        // This says only that the send ran to its end. It holds even though the send failed; the
        // failure shows in the store's error.
        QVERIFY(await(model.runSend()).value);
        QVERIFY(f.store->hasError());
        QCOMPARE(model.text(), QString("hi"));
        const QByteArray first = keys().value(0);
        QVERIFY(!first.isEmpty());

        // Only the route changes. The text is left alone, since the kept key belongs to the unsent
        // message.
        f.routes[text] = {200, "{\"ok\":true}"};
        QVERIFY(await(model.runSend()).value);
        QCOMPARE(model.text(), QString());
        // An equal key lets the server recognise the second request as a repeat of the first.
        QCOMPARE(keys().last(), first);

        model.setText("hi");
        QVERIFY(await(model.runSend()).value);
        // The success above ended the old message, so "hi" typed again must get a key of its own;
        // with the old one it could pass for a repeat.
        QVERIFY(keys().last() != first);
    }

    void failuresGoToTheAlertAndKeepWhatWasTyped() {
        Conversation f;
        // The error text in this reply is exactly what the alert must show.
        f.routes["POST /api/rondevo/squads/s1/messages/image"] = {
            400, "{\"error\":\"A photo link must be an https:// address\"}"};
        f.load();
        SquadDetailViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("s1");
        model.setImageURL("ftp://x");
        QVERIFY(await(model.runSendImage()).value);
        QCOMPARE(f.store->error(), QString("A photo link must be an https:// address"));
        QCOMPARE(model.imageURL(), QString("ftp://x"));
        QVERIFY(!model.busy());
    }

    void idsAreEscapedInPaths() {
        Conversation f;
        // An id with a slash would add a segment to the path if it were inserted as it stands:
        // squads/a/b/messages instead of squads/a%2Fb/messages.
        f.squadsData["squads"] = QJsonArray{squadJson("a/b", "Odd", {"u1"})};
        f.setMessages({message("m/1", "u1", "text", "x", "a/b")});
        f.load();
        SquadDetailViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("a/b");
        model.setText("x");
        // The results of these two calls are ignored, as no replies are scripted for them here.
        // Only the paths that reached the server matter.
        await(model.runSend());
        await(model.runMarkPaid("m/1"));
        QCOMPARE(f.count("POST /api/rondevo/squads/a%2Fb/messages/text"), 1);
        QCOMPARE(f.count("PATCH /api/rondevo/squads/messages/m%2F1/bill-paid"), 1);
    }

    void reloadsEveryFiveSecondsOnlyInTheForeground() {
        Conversation f;
        f.load();
        const auto reloads = [&] { return f.count("GET /api/rondevo/squads"); };
        // A reload has ended and the loop sleeps again.
        const auto reloaded = [&](int expected) {
            // The request count rises before the reply has been handled. Advancing the clock at
            // that moment could miss the loop's next sleep, so the end of the refresh is awaited
            // as well.
            return reloads() == expected && !f.store->refreshing();
        };
        // The load has already fetched the squads, so the checks count from here.
        const int before = reloads();
        {
            SquadDetailViewModel model;
            model.setStore(f.store.get());
            model.setSquadID("s1");
            model.setActive(true);
            QTRY_VERIFY(reloaded(before + 1)); // at once
            // One millisecond short of the period. The short real wait gives a reload that came
            // too early time to reach the server; the single millisecond further down completes
            // the 5 seconds.
            f.clock.advance(std::chrono::milliseconds(4999));
            QTest::qWait(20);
            QCOMPARE(reloads(), before + 1);
            f.clock.advance(std::chrono::milliseconds(1));
            QTRY_VERIFY(reloaded(before + 2));

            // In the background two whole periods pass without a request. The loop isn't ended by
            // this: once in front again it reloads at its next wake-up without another
            // setActive(true).
            f.store->setForeground(false);
            f.clock.advance(std::chrono::seconds(5));
            f.clock.advance(std::chrono::seconds(5));
            QTest::qWait(20);
            QCOMPARE(reloads(), before + 2);
            // Back in front: the next wake-up reloads, within 5 seconds.
            f.store->setForeground(true);
            f.clock.advance(std::chrono::seconds(5));
            QTRY_VERIFY(reloaded(before + 3));

            // Inactive stops the reloads altogether, and becoming active again reloads at once
            // instead of waiting out a period.
            model.setActive(false);
            f.clock.advance(std::chrono::seconds(10));
            QTest::qWait(20);
            QCOMPARE(reloads(), before + 3);
            model.setActive(true);
            QTRY_VERIFY(reloaded(before + 4));
        }
        // The screen went away: its loop with it.
        f.clock.advance(std::chrono::seconds(10));
        // The model was destroyed at the end of the block while still active, so this also shows
        // that destruction ends the loop without setActive(false).
        QTest::qWait(20);
        QCOMPARE(reloads(), before + 4);
    }

    // With the push channel open the loop reloads once a safety interval; the moment the
    // channel closes it is back to every 5 seconds.
    void withThePushChannelOpenTheLoopIsOnlyASafetyNet() {
        Conversation f;
        // The reply stays open after its first event, which is what keeps the store live until the
        // test closes it.
        f.routes.insert("GET /api/events",
                        ScriptedReply::eventStream("event: ready\ndata: {}\n\n"));
        f.store->setLiveUpdates(true);
        f.load();
        QTRY_VERIFY(f.store->live());
        QTest::qWait(50);
        f.clock.advance(LiveUpdates::coalesceWindow); // the stream's catch-up
        const auto reloads = [&] { return f.count("GET /api/rondevo/squads"); };
        // Two so far: one from load() and one from the catch-up after the stream opened. The model
        // doesn't exist yet, so neither is its doing.
        QTRY_VERIFY(reloads() == 2 && !f.store->refreshing());

        // The server's heartbeat keeps the stream from falling silent while time passes.
        const auto later = [&] {
            // A line that begins with a colon is a comment in an event stream. It shows that the
            // connection is alive but delivers no event, so it can't cause a reload itself.
            f.server.writeOnOpenReply(": ping\n\n");
            QTest::qWait(20);
            f.clock.advance(SquadDetailViewModel::reloadPeriod);
        };
        SquadDetailViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("s1");
        model.setActive(true);
        QTRY_VERIFY(reloads() == 3 && !f.store->refreshing()); // at once, as ever
        // Eleven periods of 5 seconds make 55, still inside the safety interval; the twelfth
        // reaches 60 and brings the fourth reload.
        for (int i = 0; i < 11; ++i)
            later();
        QTest::qWait(20);
        QCOMPARE(reloads(), 3);
        later(); // 60 s since the last
        QTRY_VERIFY(reloads() == 4 && !f.store->refreshing());

        // The route has to change before the stream is closed. Otherwise a new attempt to connect
        // could succeed and the store would be live again.
        f.routes["GET /api/events"] = {404, R"({"error":"No such route"})"};
        f.server.closeOpenReply();
        QTRY_VERIFY(!f.store->live());
        // With the channel closed a single period is enough again, and the second round shows that
        // it stays so.
        f.clock.advance(SquadDetailViewModel::reloadPeriod);
        QTRY_VERIFY(reloads() == 5 && !f.store->refreshing());
        f.clock.advance(SquadDetailViewModel::reloadPeriod);
        QTRY_VERIFY(reloads() == 6 && !f.store->refreshing());
        model.setActive(false);
    }

    void settleUpNeedsAnOwedDongShareAndThePayersAccount_data() {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("account");
        QTest::addColumn<bool>("offered");
        // The first row meets all the conditions and each of the others breaks exactly one, so a
        // failing row names the condition that was lost.
        QTest::newRow("owed, dong, account") << "VND" << false << true << true;
        QTest::newRow("no account saved") << "VND" << false << false << false;
        QTest::newRow("already paid") << "VND" << true << true << false;
        QTest::newRow("dollars") << "USD" << false << true << false;
    }

    void settleUpNeedsAnOwedDongShareAndThePayersAccount() {
        QFETCH(QString, currency);
        QFETCH(bool, paid);
        QFETCH(bool, account);
        QFETCH(bool, offered);
        Conversation f;
        f.setMessages({billMessage("m1", currency, paid)});
        // The account belongs to u2, who paid the bill, because the money goes to the payer.
        if (account)
            f.squadsData["bankAccounts"] = QJsonArray{bankAccount("u2")};
        f.load();
        SquadDetailViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("s1");
        // The row's flag and the settlement itself are checked against the same expectation, so a
        // button can't be offered that leads to an empty code.
        QCOMPARE(f.row(model, "m1").value("canSettle").toBool(), offered);
        const QVariantMap settlement = model.settlement("m1");
        QCOMPARE(!settlement.isEmpty(), offered);
        if (!offered)
            return;
        // The payload is a chain of fields, each with two digits of tag, two of length and then
        // the value. 0006970436 is tag 00 with six characters, the bank; 01130011001234567 is tag
        // 01 with thirteen, the account number.
        const QString payload = settlement.value("payload").toString();
        // The share, the payer's bank and account, and the bill as the purpose.
        QVERIFY(payload.contains("0006970436011300110012345670208QRIBFTTA"));
        // Tag 54, length 05, value 50000: u1's share and not the bill's total of 150000.
        QVERIFY(payload.contains("540550000"));
        // Tag 08, length 03, value Lau: the title "Lẩu" without its diacritics, so the length
        // counts three plain letters. 6304 opens the next field.
        QVERIFY(payload.contains("0803Lau6304"));
        QCOMPARE(settlement.value("bank").toString(), QString("Vietcombank"));
        QCOMPARE(settlement.value("amount").toString(), QString("50.000\u00A0₫"));
    }

    void thePayerIsOfferedNoCodeForTheirOwnBill() {
        Conversation f;
        QJsonObject bill = billMessage("m1");
        QJsonObject inner = bill["bill"].toObject();
        inner["paidBy"] = "u1";
        // toObject() gave a copy, so the changed bill must be put back into the message.
        bill["bill"] = inner;
        f.setMessages({bill});
        // u1 has an account, the currency is dong and u1's share is unpaid. Being the payer is
        // then the only reason left for an empty settlement.
        f.squadsData["bankAccounts"] = QJsonArray{bankAccount("u1")};
        f.load();
        SquadDetailViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("s1");
        QVERIFY(model.settlement("m1").isEmpty());
    }

    // At the newest the list follows what arrives; up in the history it stays put and counts
    // what came below, except one's own message just sent, which is always followed.
    void keepsThePositionWhileTheReaderIsInTheHistory_data() {
        QTest::addColumn<bool>("atNewest");
        QTest::addColumn<QStringList>("authors"); // of the messages that arrive
        QTest::addColumn<int>("jumps");
        QTest::addColumn<int>("newBelow");
        QTest::newRow("at the newest") << true << QStringList{"u2", "u3"} << 1 << 0;
        QTest::newRow("in the history") << false << QStringList{"u2", "u3"} << 0 << 2;
        QTest::newRow("in the history, one's own arrives last")
            << false << QStringList{"u2", "u1"} << 1 << 0;
        // The user's own message came first and another one after it. The list stays put and only
        // u2's message is counted, giving 1 and not 2.
        QTest::newRow("in the history, one's own among others")
            << false << QStringList{"u1", "u2"} << 0 << 1;
    }
    void keepsThePositionWhileTheReaderIsInTheHistory() {
        QFETCH(bool, atNewest);
        QFETCH(QStringList, authors);
        QFETCH(int, jumps);
        QFETCH(int, newBelow);
        Conversation f;
        QJsonArray messages{message("m1", "u2", "text", "a"), message("m2", "u2", "text", "b")};
        f.setMessages(messages);
        f.load();
        SquadDetailViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("s1");
        // Created after the squad was opened, so the first jump, which comes with opening, is not
        // in the count.
        QSignalSpy jumped(&model, &SquadDetailViewModel::jumpToNewest);
        model.setAtNewest(atNewest);
        // The new messages get the ids n0 and n1 and are added at the end, behind the two rows
        // that must not move.
        for (int i = 0; i < authors.size(); ++i)
            messages.append(message("n" + QString::number(i), authors[i], "text", "new"));
        f.setMessages(messages);
        f.reload();
        QCOMPARE(jumped.count(), jumps);
        QCOMPARE(model.newBelow(), newBelow);
        QCOMPARE(model.newBelowText().isEmpty(), newBelow == 0);
        // The rows only grew at the end: the list keeps the rows it showed where they were.
        QCOMPARE(model.messages()->ids().mid(0, 2), (QStringList{"m1", "m2"}));
    }

    void theCountOfNewMessagesEndsAtTheNewest_data() {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("jump to newest") << true;
        QTest::newRow("scrolled down") << false;
    }
    void theCountOfNewMessagesEndsAtTheNewest() {
        QFETCH(bool, byButton);
        Conversation f;
        f.setMessages({message("m1", "u2", "text", "a")});
        f.load();
        SquadDetailViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("s1");
        model.setAtNewest(false);
        f.setMessages({message("m1", "u2", "text", "a"), message("m2", "u2", "text", "b"),
                       message("m3", "u2", "text", "c")});
        f.reload();
        // Both m2 and m3 arrived below the reader's position; m1 was there before.
        QCOMPARE(model.newBelow(), 2);
        QVERIFY(model.newBelowText().contains("2"));
        QSignalSpy jumped(&model, &SquadDetailViewModel::jumpToNewest);
        if (byButton) {
            model.showNewest();
            QCOMPARE(jumped.count(), 1);
            QCOMPARE(jumped.takeFirst().at(0).toBool(), true);
        } else {
            model.setAtNewest(true);
            QCOMPARE(jumped.count(), 0); // the reader is there already
        }
        QCOMPARE(model.newBelow(), 0);
        // Counting starts again from what the reader has seen.
        model.setAtNewest(false);
        // Only m4 is new since the reader reached the newest. A count of 3 here would mean that m2
        // and m3 were still held as unseen.
        f.setMessages({message("m1", "u2", "text", "a"), message("m2", "u2", "text", "b"),
                       message("m3", "u2", "text", "c"), message("m4", "u2", "text", "d")});
        f.reload();
        QCOMPARE(model.newBelow(), 1);
    }

    // Days are Vietnam's: midnight there is 17:00 UTC. Today and yesterday are named, other
    // days written out in the interface language.
    void separatorsFollowVietnamDays_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QList<bool>>("starts");
        // "Today" and "Yesterday" are the untranslated texts here; the translation tests check
        // their Vietnamese.
        QTest::newRow("vi") << "vi"
                            << QStringList{"Thứ Năm, 27 tháng 2, 2025", "Yesterday", "Yesterday",
                                           "Today", "Today"}
                            << QList<bool>{true, true, false, true, false};
        QTest::newRow("en") << "en"
                            << QStringList{"Thursday, February 27, 2025", "Yesterday", "Yesterday",
                                           "Today", "Today"}
                            << QList<bool>{true, true, false, true, false};
    }
    // The times sit on both sides of Vietnam's midnight. m1 falls at 17:00 on 27 February, m2 at
    // 00:00 and m3 at 23:59:59 on the 28th, m4 at 00:00 and m5 at 06:00 on 1 March. So m2 and m3
    // share a day though their UTC dates differ, and a separator starts at m1, m2 and m4.
    void separatorsFollowVietnamDays() {
        QFETCH(QString, language);
        QFETCH(QStringList, days);
        QFETCH(QList<bool>, starts);
        Conversation f;
        // The fixture's clock reads 2025-03-01T00:00:00Z: 07:00 on 1 March in Vietnam.
        f.setMessages({sentAt(message("m1", "u2", "text", "a"), "2025-02-27T10:00:00Z"),
                       sentAt(message("m2", "u2", "text", "b"), "2025-02-27T17:00:00Z"),
                       sentAt(message("m3", "u2", "text", "c"), "2025-02-28T16:59:59Z"),
                       sentAt(message("m4", "u2", "text", "d"), "2025-02-28T17:00:00Z"),
                       sentAt(message("m5", "u2", "text", "e"), "2025-02-28T23:00:00Z")});
        f.load();
        SquadDetailViewModel model;
        model.setStore(f.store.get());
        model.setLanguage(language);
        model.setSquadID("s1");
        QStringList shownDays;
        QList<bool> shownStarts;
        for (const QString& id : model.messages()->ids()) {
            shownDays << f.row(model, id).value("day").toString();
            shownStarts << f.row(model, id).value("startsDay").toBool();
        }
        QCOMPARE(shownDays, days);
        QCOMPARE(shownStarts, starts);
        // The time of day is Vietnam's as well, whatever zone the device is in.
        QCOMPARE(f.row(model, "m4").value("time").toString(), QString("00:00"));
    }

    // Shown at the newest, the conversation is read up to its newest message, once.
    void theNewestInViewMarksTheConversationRead_data() {
        QTest::addColumn<QString>("marker"); // in the snapshot; empty: none
        QTest::addColumn<bool>("atNewest");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("requests");
        // The last two rows keep the older marker m1, so there is something to mark; position or
        // visibility alone must hold the request back.
        QTest::newRow("never read") << "" << true << true << 1;
        QTest::newRow("read up to an older one") << "m1" << true << true << 1;
        QTest::newRow("read up to the newest") << "m2" << true << true << 0;
        QTest::newRow("up in the history") << "m1" << false << true << 0;
        QTest::newRow("screen not shown") << "m1" << true << false << 0;
    }
    void theNewestInViewMarksTheConversationRead() {
        QFETCH(QString, marker);
        QFETCH(bool, atNewest);
        QFETCH(bool, active);
        QFETCH(int, requests);
        Conversation f;
        f.setMessages({message("m1", "u2", "text", "a"), message("m2", "u2", "text", "b")});
        // An empty marker leaves readMarkers as the fixture has it, which stands for a
        // conversation never read.
        if (!marker.isEmpty())
            f.squadsData["readMarkers"] =
                QJsonArray{QJsonObject{{"squadId", "s1"}, {"messageId", marker}}};
        const QString route = "PUT /api/rondevo/squads/s1/messages/read-marker";
        f.routes[route] = {200, "{\"ok\":true}"};
        f.load();
        SquadDetailViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("s1");
        model.setAtNewest(atNewest);
        model.setActive(active);
        // Polling makes sense only for an expected request; a comparison with 0 would succeed at
        // once and prove nothing. The fixed wait after it serves both cases, catching a duplicate
        // or a request that should not have come.
        if (requests > 0)
            QTRY_COMPARE(f.count(route), requests);
        QTest::qWait(50);
        QCOMPARE(f.count(route), requests);
        if (requests == 0)
            return;
        QCOMPARE(bodyOf(f.lastRequest("PUT")).value("messageId").toString(), QString("m2"));
        // The server's marker arrives with the refresh after it: nothing more is sent.
        f.squadsData["readMarkers"] =
            QJsonArray{QJsonObject{{"squadId", "s1"}, {"messageId", "m2"}}};
        // The refresh brings back the marker m2 that was just sent. It must not set off another
        // PUT.
        f.reload();
        QTest::qWait(20);
        QCOMPARE(f.count(route), 1);
        model.setActive(false);
    }

    void scrollingDownToTheNewestMarksItRead() {
        Conversation f;
        f.setMessages({message("m1", "u2", "text", "a")});
        f.squadsData["readMarkers"] =
            QJsonArray{QJsonObject{{"squadId", "s1"}, {"messageId", "m1"}}};
        const QString route = "PUT /api/rondevo/squads/s1/messages/read-marker";
        f.routes[route] = {200, "{\"ok\":true}"};
        f.load();
        SquadDetailViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("s1");
        model.setAtNewest(false);
        model.setActive(true);
        f.setMessages({message("m1", "u2", "text", "a"), message("m2", "u2", "text", "b")});
        // m2 is new and unread, the screen is active, but the reader is further up, so nothing may
        // be sent yet.
        f.reload();
        QTest::qWait(20);
        QCOMPARE(f.count(route), 0);
        // Reaching the newest sends the marker by itself, with no reload in between.
        model.setAtNewest(true);
        QTRY_COMPARE(f.count(route), 1);
        model.setActive(false);
    }

    void repliesEditsAndDeletionsAsRowsShowThem() {
        Conversation f;
        QJsonObject reply = message("m2", "u2", "text", "yes");
        // The quoted author and excerpt travel inside the reply, next to the id of the original.
        reply["replyTo"] = QJsonObject{{"id", "m1"},
                                       {"userId", "u1"},
                                       {"type", "text"},
                                       {"excerpt", "dinner?"},
                                       {"deleted", false}};
        reply["editedAt"] = "2025-02-28T23:51:00Z";
        // A deleted message arrives with empty content, so the words shown in its row have to come
        // from the model.
        QJsonObject gone = message("m3", "u1", "text", "");
        gone["deletedAt"] = "2025-02-28T23:52:00Z";
        QJsonObject toGone = message("m4", "u2", "text", "what?");
        // Here it is the quoted original that is deleted. Its excerpt is empty and the deleted
        // flag decides what the reply shows.
        toGone["replyTo"] = QJsonObject{
            {"id", "m3"}, {"userId", "u1"}, {"type", "text"}, {"excerpt", ""}, {"deleted", true}};
        // Ten minutes before the fixture's clock.
        f.setMessages({sentAt(message("m1", "u1", "text", "dinner?"), "2025-02-28T23:50:00Z"),
                       reply, gone, toGone});
        f.load();
        SquadDetailViewModel model;
        model.setStore(f.store.get());
        model.setLanguage("en");
        model.setSquadID("s1");
        const QVariantMap answer = f.row(model, "m2");
        QCOMPARE(answer.value("replyId").toString(), QString("m1"));
        QCOMPARE(answer.value("replyAuthor").toString(), QString("Linh"));
        QCOMPARE(answer.value("replyExcerpt").toString(), QString("dinner?"));
        QCOMPARE(answer.value("edited").toBool(), true);
        QCOMPARE(answer.value("canChange").toBool(), false); // not the user's
        QCOMPARE(model.indexOf("m1"), 0);
        QCOMPARE(model.indexOf("not loaded"), -1);
        const QVariantMap deleted = f.row(model, "m3");
        QCOMPARE(deleted.value("kind").toString(), QString("deleted"));
        QCOMPARE(deleted.value("content").toString(), QString("Message deleted"));
        // m3 is u1's own message, so it is the deletion and not the author that rules out a
        // change.
        QCOMPARE(deleted.value("canChange").toBool(), false);
        QCOMPARE(f.row(model, "m4").value("replyExcerpt").toString(), QString("Message deleted"));
        QCOMPARE(f.row(model, "m1").value("canChange").toBool(), true); // 10 minutes on

        // m1 was sent ten minutes before the clock's start, so this makes it 15 minutes and 1
        // second old, too old to change. Moving the clock doesn't update the rows; the language
        // change below does that.
        f.clock.advance(std::chrono::seconds(5 * 60 + 1));
        model.setLanguage("vi"); // rebuilt now
        QCOMPARE(f.row(model, "m1").value("canChange").toBool(), false);
    }

    void aReplyAndAnEditTravelWithTheText() {
        Conversation f;
        // m1 is the user's own and one minute old, which makes it editable; m2 is someone else's
        // and serves as the message to reply to.
        f.setMessages({sentAt(message("m1", "u1", "text", "dinner at 7?"), "2025-02-28T23:59:00Z"),
                       message("m2", "u2", "text", "ok")});
        f.routes["POST /api/rondevo/squads/s1/messages/text"] = {200, "{\"ok\":true}"};
        f.routes["PATCH /api/rondevo/squads/messages/m1"] = {200, "{\"ok\":true}"};
        f.routes["DELETE /api/rondevo/squads/messages/m1"] = {200, "{\"ok\":true}"};
        f.load();
        SquadDetailViewModel model;
        model.setStore(f.store.get());
        model.setSquadID("s1");

        model.startReply("m2");
        QCOMPARE(model.replyAuthor(), QString("Minh"));
        QCOMPARE(model.replyExcerpt(), QString("ok"));
        model.setText("great");
        QVERIFY(await(model.runSend()).value);
        QCOMPARE(f.count("POST /api/rondevo/squads/s1/messages/text"), 1);
        // Only the id of the original goes to the server, not its author or excerpt.
        QCOMPARE(bodyOf(f.lastRequest("POST")).value("replyTo").toString(), QString("m2"));
        QCOMPARE(model.replyID(), QString()); // sent: the reply is done

        model.startEdit("m2"); // not the user's: nothing to edit
        QCOMPARE(model.editingID(), QString());
        // Starting an edit puts the message's present text into the field, where the next send
        // picks it up.
        model.startEdit("m1");
        QCOMPARE(model.editingID(), QString("m1"));
        QCOMPARE(model.text(), QString("dinner at 7?"));
        model.setText("dinner at 8?");
        QVERIFY(await(model.runSend()).value);
        // While editing, the same runSend() goes out as a PATCH on the message. The POST count
        // stays at the one from the reply, so no second message was created.
        QCOMPARE(f.count("PATCH /api/rondevo/squads/messages/m1"), 1);
        QCOMPARE(f.count("POST /api/rondevo/squads/s1/messages/text"), 1);
        QCOMPARE(model.editingID(), QString());
        QCOMPARE(model.text(), QString());

        // Cancelling an edit takes its text out of the field; a reply keeps what was typed.
        model.startEdit("m1");
        model.cancelCompose();
        QCOMPARE(model.text(), QString());
        model.startReply("m2");
        model.setText("typed");
        model.cancelCompose();
        QCOMPARE(model.text(), QString("typed"));
        QCOMPARE(model.replyID(), QString());

        await(model.runDelete("m1"));
        QCOMPARE(f.count("DELETE /api/rondevo/squads/messages/m1"), 1);

        // A reply whose original is deleted meanwhile ends; the typed text stays.
        model.startReply("m2");
        // m2 comes back as deleted while a reply to it is being written. The reload must drop the
        // reply target and leave the field alone.
        QJsonObject gone = message("m2", "u2", "text", "");
        gone["deletedAt"] = "2025-03-01T00:00:00Z";
        f.setMessages({message("m1", "u1", "text", "dinner at 8?"), gone});
        f.reload();
        QCOMPARE(model.replyID(), QString());
        QCOMPARE(model.text(), QString("typed"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output for it has to be included at
// the end, after the class is complete.
QTEST_MAIN(TestSquadConversation)
#include "tst_squad_conversation.moc"
