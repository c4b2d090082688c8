// The desktop notices of the store's refreshes against a scripted notification service on a
// private session bus (run through dbus-run-session): what is shown, how it is worded in both
// languages, and what choosing it opens.

#include "ViewFixture.h"
#include "desktop/DesktopNews.h"
#include "desktop/DesktopNotifier.h"
#include "reminders/DesktopNotificationCenter.h"
#include "support/Await.h"
#include "support/LogCapture.h"
#include "time/ManualClock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTranslator>
#include <QtTest>

using namespace rondevo;
using namespace rondevo::test;

namespace {

// The one string serves as bus name, as interface name in outgoing signals and, repeated in
// Q_CLASSINFO below, as the interface the slots are exported under. All three have to agree for
// calls and signals to meet.
const QString service = "org.freedesktop.Notifications";
const QString path = "/org/freedesktop/Notifications";

// The coordinates are the reference point for the arrival case: a member counts as far or near by
// comparison with lat 10.77, lng 106.70.
QJsonObject placeJson() {
    return {{"id", "p1"},           {"name", "Cộng"}, {"address", "1 Lê Lợi"},
            {"category", "Cà phê"}, {"lat", 10.77},   {"lng", 106.70},
            {"image", ""},          {"rating", 4.5},  {"avgDistance", "1 km"}};
}

// Every message gets the same timestamp, so only its position in the array puts one after another.
// The id has to differ per message for it to count as a new one.
QJsonObject messageJson(const QString& id, const QString& from, const QString& content) {
    return {{"id", id},       {"squadId", "s1"},    {"userId", from},
            {"type", "text"}, {"content", content}, {"timestamp", "2025-03-01T05:00:00Z"}};
}

QJsonObject shareJson(double lat, double lng) {
    return {{"lat", lat},
            {"lng", lng},
            {"label", "Live location"},
            {"sharedAt", "2025-03-01T01:30:00Z"}};
}

} // namespace

// Stands in for the desktop's notification daemon on a connection of its own, as another
// process would be: records every notice and sends the signals a daemon sends.
class ScriptedNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Holds the arguments of one Notify call except the timeout. The fields stand in the order
    // Notify fills them by aggregate initialization, so moving one here means moving it there.
    struct Shown {
        QString app;
        uint replaces;
        QString icon, summary, body;
        QStringList actions;
        QVariantMap hints;
    };
    // Grows with each Notify call, replacements included, and is never trimmed. Its size is also
    // where new ids come from.
    QList<Shown> shown;
    // Ids the app asked to have closed, in order of the requests; the matching entries in shown
    // stay.
    QList<uint> closed;
    // The answer to GetCapabilities. A test that needs another answer sets it before start().
    QStringList capabilities{"actions", "body"};

    // A named connection is separate from the shared sessionBus() one, which gives this object its
    // own address on the bus although it lives in the same process and thread as the code under
    // test.
    ScriptedNotificationServer()
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "scripted-server")) {}
    // Each test builds its own server under the same names, so the bus name, the object path and
    // the connection name all have to be given up here before the next one can claim them.
    ~ScriptedNotificationServer() override {
        bus_.unregisterService(service);
        bus_.unregisterObject(path);
        QDBusConnection::disconnectFromBus("scripted-server");
    }
    // The object is registered before the name is claimed, so whoever sees the service appear can
    // call it at once. Returns false if either step fails, for instance when the name already has
    // an owner.
    bool start() {
        return bus_.registerObject(path, this, QDBusConnection::ExportAllSlots) &&
               bus_.registerService(service);
    }
    // Sends a broadcast signal from the service's path and interface. D-Bus matches on exact
    // types, so ids have to be passed as unsigned values, such as 1u.
    void send(const QString& signal, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createSignal(path, service, signal);
        message.setArguments(arguments);
        bus_.send(message);
    }

public slots:
    // Qt derives the D-Bus signature from these parameter types and their order, so a changed type
    // would keep the app's calls from reaching this slot.
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout) {
        Q_UNUSED(timeout)
        shown.append({app, replaces, icon, summary, body, actions, hints});
        // A replacement keeps the id it replaces; a new notice gets the count of calls so far.
        // Calls with replaces 0, 1, 0 and 0 thus return 1, 1, 3 and 4: an id is skipped after a
        // replacement, which the expected ids in the tests rely on.
        return replaces ? replaces : uint(shown.size());
    }
    // Only records the request. No NotificationClosed signal follows by itself; a test that wants
    // one sends it.
    void CloseNotification(uint id) { closed << id; }
    QStringList GetCapabilities() { return capabilities; }

private:
    QDBusConnection bus_;
};

class TestDesktopNotices : public QObject {
    Q_OBJECT

    // Linh (u1, the user) and Minh share squad s1 with one message, and meet at m1, whose poll
    // has no result yet; Minh shares a position far from the place.
    static void fill(ViewFixture& f) {
        // Has to run before the fixture loads, since it sets up the state that later changes are
        // compared with.
        f.squadsData["squads"] = QJsonArray{squadJson("s1", "Crew", {"u1", "u2"})};
        f.squadsData["messages"] = QJsonArray{messageJson("old", "u2", "Hi")};
        f.appData["locations"] = QJsonArray{placeJson()};
        QJsonObject meeting = meetingJson("m1", "Meet");
        meeting["members"] = QJsonArray{memberJson("u1", "accepted"),
                                        QJsonObject{{"userId", "u2"},
                                                    {"status", "accepted"},
                                                    {"locationShare", shareJson(10.80, 106.70)}}};
        meeting["poll"] = QJsonObject{
            {"id", "poll1"},
            {"meetingId", "m1"},
            {"options", QJsonArray{QJsonObject{{"locationId", "p1"}, {"votes", QJsonArray{}}}}},
            {"endsAt", "2025-03-05T00:00:00Z"},
            {"createdBy", "u2"}};
        f.setMeetings({meeting});
    }
    // QJsonArray is a value type: toArray() gives a copy, which has to be stored back for the
    // fixture to see the new message. Nothing is shown until the test reloads.
    static void addMessage(ViewFixture& f, const QJsonObject& message) {
        QJsonArray messages = f.squadsData["messages"].toArray();
        messages.append(message);
        f.squadsData["messages"] = messages;
    }
    // Adds a meeting in which the user's own status is still pending, which is what makes it an
    // invitation. It goes at the end, so m1 stays first for changeFirstMeeting. The title, date
    // and time reappear in the expected notice texts.
    static void invite(ViewFixture& f, const QString& id) {
        QJsonArray meetings = f.appData["meetings"].toArray();
        QJsonObject meeting = meetingJson(id, "Cà phê", "2025-03-08", "09:00");
        meeting["members"] = QJsonArray{memberJson("u1", "pending")};
        meetings.append(meeting);
        f.setMeetings(meetings);
    }
    // Runs edit on a copy of the first meeting, then writes the copy back into the array and the
    // array back into the fixture; without both steps the edit would be lost. Needs at least one
    // meeting, which fill() provides.
    static void changeFirstMeeting(ViewFixture& f, const std::function<void(QJsonObject&)>& edit) {
        QJsonArray meetings = f.appData["meetings"].toArray();
        QJsonObject meeting = meetings[0].toObject();
        edit(meeting);
        meetings[0] = meeting;
        f.setMeetings(meetings);
    }
    // Makes the one change a data row names, in the fixture's data only; the caller reloads to let
    // the store see it. An unknown name changes nothing, and the waiting test then times out.
    static void change(ViewFixture& f, const QString& what) {
        if (what == "message") {
            addMessage(f, messageJson("new", "u2", "Tối nay nhé"));
        } else if (what == "invitation") {
            invite(f, "m2");
        } else if (what == "poll result") {
            changeFirstMeeting(f, [](QJsonObject& m) { m["confirmedLocationId"] = "p1"; });
        } else if (what == "arrival") {
            changeFirstMeeting(f, [](QJsonObject& m) {
                // Members and the member object are copies as well, so each level is put back in
                // turn. Index 1 is Minh, by the order in fill(). The move from 10.7705 to 10.77 is
                // 0.0005 degrees, at about 111 km per degree.
                QJsonArray members = m["members"].toArray();
                QJsonObject minh = members[1].toObject();
                minh["locationShare"] = shareJson(10.7705, 106.70); // about 55 m away
                members[1] = minh;
                m["members"] = members;
            });
        }
    }

private slots:
    void initTestCase() {
        // A failure in initTestCase makes Qt Test skip all the test functions, so a missing bus
        // gives this one message instead of a timeout in each test.
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    }

    // The columns from category to action describe what the service receives; screen and id are
    // the two arguments expected from openRequested once the notice is chosen.
    void noticeCarriesTheAppAndOpensItsItem_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("id");
        QTest::newRow("message, en") << "en"
                                     << "message"
                                     << "im.received"
                                     << "🎉 Crew"
                                     << "Minh: Tối nay nhé"
                                     << "Open"
                                     << "squad"
                                     << "s1";
        QTest::newRow("invitation, en") << "en"
                                        << "invitation"
                                        << "x-rondevo.invitation"
                                        << "Invitation: 🍜 Cà phê"
                                        << "Minh invited you · 2025-03-08 09:00"
                                        << "Open"
                                        << "meeting"
                                        << "m2";
        // The id to open is that of the meeting, m1, not the poll's own poll1.
        QTest::newRow("poll result, en") << "en"
                                         << "poll result"
                                         << "x-rondevo.poll"
                                         << "Poll result: 🍜 Meet"
                                         << "The meeting place is Cộng."
                                         << "Open"
                                         << "poll"
                                         << "m1";
        QTest::newRow("message, vi") << "vi"
                                     << "message"
                                     << "im.received"
                                     << "🎉 Crew"
                                     << "Minh: Tối nay nhé"
                                     << "Mở"
                                     << "squad"
                                     << "s1";
        QTest::newRow("invitation, vi") << "vi"
                                        << "invitation"
                                        << "x-rondevo.invitation"
                                        << "Lời mời: 🍜 Cà phê"
                                        << "Minh đã mời bạn · 2025-03-08 09:00"
                                        << "Mở"
                                        << "meeting"
                                        << "m2";
        QTest::newRow("poll result, vi") << "vi"
                                         << "poll result"
                                         << "x-rondevo.poll"
                                         << "Kết quả bình chọn: 🍜 Meet"
                                         << "Điểm hẹn là Cộng."
                                         << "Mở"
                                         << "poll"
                                         << "m1";
        QTest::newRow("arrival, vi") << "vi"
                                     << "arrival"
                                     << "presence.online"
                                     << "🍜 Meet"
                                     << "Minh đã đến nơi."
                                     << "Mở"
                                     << "meeting"
                                     << "m1";
    }
    void noticeCarriesTheAppAndOpensItsItem() {
        QFETCH(QString, language);
        QFETCH(QString, what);
        QFETCH(QString, category);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(QString, action);
        QFETCH(QString, screen);
        QFETCH(QString, id);
        QTranslator translator;
        if (language == "vi") {
            QVERIFY(translator.load(":/i18n/rondevo_vi.qm"));
            QCoreApplication::installTranslator(&translator);
        }
        // The QVERIFY and QCOMPARE macros return from the function on failure, so the translator
        // is removed by a guard; left installed, it would turn the texts of later tests
        // Vietnamese. For the English rows it was never installed and the removal does nothing.
        const auto untranslate =
            qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });

        ScriptedNotificationServer server;
        QVERIFY(server.start());
        ViewFixture f;
        fill(f);
        DesktopNotifier notifier;
        // Created before the first load, so that it sees the starting state and can tell later
        // changes from it.
        DesktopNews news(*f.store, f.preferences, notifier);
        if (what == "arrival") // the place was chosen before
            changeFirstMeeting(f, [](QJsonObject& m) { m["confirmedLocationId"] = "p1"; });
        // The first load sets the baseline, the second brings the change: only the difference
        // between the two should become a notice. The chosen place of the arrival case is
        // therefore part of the baseline and gives no poll result notice.
        f.load();
        change(f, what);
        f.reload();

        // The call travels over the bus and is handled in this thread's event loop, which
        // QTRY_COMPARE keeps running while it waits. A plain QCOMPARE would look too early.
        QTRY_COMPARE(server.shown.size(), 1);
        const ScriptedNotificationServer::Shown& shown = server.shown.constFirst();
        QCOMPARE(shown.app, "Rondevo");
        QCOMPARE(shown.icon, "com.tessiva.rondevo");
        // Zero means that the notice is new and takes no other's place.
        QCOMPARE(shown.replaces, 0u);
        QCOMPARE(shown.hints.value("desktop-entry").toString(), "com.tessiva.rondevo");
        QCOMPARE(shown.hints.value("category").toString(), category);
        // Actions are a flat list of key and label pairs. The key "default" is the same in every
        // language; only the label is translated.
        QCOMPARE(shown.actions, (QStringList{"default", action}));
        QCOMPARE(shown.summary, summary);
        QCOMPARE(shown.body, body);

        // The service answers before anyone can choose the notice: its id is known by then.
        QTRY_COMPARE(notifier.shownKeys().size(), 1);
        QSignalSpy opened(&news, &DesktopNews::openRequested);
        // The first signal has the right id but another action, the second the right action but an
        // unknown id, and only the third matches on both. D-Bus keeps the order of one sender's
        // messages, so the two to be ignored arrive before the one that counts.
        server.send("ActionInvoked", {1u, "another-action"});
        server.send("ActionInvoked", {2u, "default"}); // not one of this app's
        server.send("ActionInvoked", {1u, "default"});
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.constFirst(), (QVariantList{screen, id}));

        // Dismissed on the desktop, it is forgotten: a later one is a new notice.
        server.send("NotificationClosed", {1u, 2u});
        QTRY_VERIFY(notifier.shownKeys().isEmpty());
    }

    // Only news is told: what was there at the start, what the user wrote, what is on screen
    // and what is switched off are not; a burst is one notice. Each case ends with an
    // invitation the test waits for, so that anything shown before it would have been seen.
    void onlyNewsIsShown_data() {
        // The situation picks a branch in the test, summaries lists all the notices expected in
        // order, and lastBody, unless empty, is the body of the first notice, which in a burst
        // quotes the last message.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QStringList>("summaries");
        QTest::addColumn<QString>("lastBody");
        const QString invitation = "Invitation: 🍜 Cà phê";
        QTest::newRow("first snapshot") << "first snapshot" << QStringList{invitation} << "";
        QTest::newRow("own message") << "own message" << QStringList{invitation} << "";
        QTest::newRow("conversation on screen") << "on screen" << QStringList{invitation} << "";
        QTest::newRow("conversation on screen, window hidden")
            << "on screen, hidden" << QStringList{"🎉 Crew", invitation} << "";
        QTest::newRow("switched off") << "switched off" << QStringList{invitation} << "";
        QTest::newRow("burst") << "burst" << QStringList{"3 new messages in 🎉 Crew", invitation}
                               << "Minh: three";
    }
    void onlyNewsIsShown() {
        QFETCH(QString, situation);
        QFETCH(QStringList, summaries);
        QFETCH(QString, lastBody);
        ScriptedNotificationServer server;
        QVERIFY(server.start());
        ViewFixture f;
        fill(f);
        DesktopNotifier notifier;
        DesktopNews news(*f.store, f.preferences, notifier);
        if (situation == "first snapshot")
            invite(f, "m3"); // there when the app starts: not news
        f.load();
        if (situation == "own message") {
            // The sender u1 is the signed-in user.
            addMessage(f, messageJson("mine", "u1", "On my way"));
        } else if (situation.startsWith("on screen")) {
            // Covers both on-screen rows. Only the exact text "on screen" keeps the app in the
            // foreground; with "on screen, hidden" the same conversation is open but its message
            // is still told.
            news.setSquadOnScreen("s1");
            f.store->setForeground(situation == "on screen");
            addMessage(f, messageJson("new", "u2", "Tối nay nhé"));
        } else if (situation == "switched off") {
            news.setMessages(false);
            // A second, temporary DesktopNews on the same preferences reads the switch back as
            // off, which shows that it is stored there and not just in the first object. The
            // temporary is gone by the end of the statement, before the reload. The invitation is
            // still expected, as the switch covers messages only.
            QVERIFY(!DesktopNews(*f.store, f.preferences, notifier).messages()); // kept
            addMessage(f, messageJson("new", "u2", "Tối nay nhé"));
        } else if (situation == "burst") {
            // Each text doubles as the message id, which keeps the three distinct. All arrive in a
            // single reload and so give one notice that counts 3.
            for (const QString& content : {"one", "two", "three"})
                addMessage(f, messageJson(content, "u2", content));
        }
        // The situation gets a reload of its own before the invitation is added; together in one
        // reload, the order of their notices would not be settled by the test.
        f.reload();
        invite(f, "m2");
        f.reload();

        QTRY_COMPARE(server.shown.size(), summaries.size());
        QStringList shown;
        for (const auto& notice : server.shown)
            shown << notice.summary;
        QCOMPARE(shown, summaries);
        if (!lastBody.isEmpty())
            QCOMPARE(server.shown.constFirst().body, lastBody);
    }

    // A newer notice about the same place replaces the one on screen; opening the conversation
    // takes its notice away; signing out takes away all of them.
    void noticesAreTidiedUp() {
        ScriptedNotificationServer server;
        QVERIFY(server.start());
        ViewFixture f;
        fill(f);
        DesktopNotifier notifier;
        DesktopNews news(*f.store, f.preferences, notifier);
        f.load();
        addMessage(f, messageJson("a", "u2", "one"));
        f.reload();
        // Waits until the service's answer has come back, since the notifier has to know id 1
        // before it can ask to replace it.
        QTRY_COMPARE(notifier.shownKeys().size(), 1);
        addMessage(f, messageJson("b", "u2", "two"));
        f.reload();
        QTRY_COMPARE(server.shown.size(), 2);
        QCOMPARE(server.shown[1].replaces, 1u);
        // It counts what the one it replaces told too.
        QCOMPARE(server.shown[1].summary, "2 new messages in 🎉 Crew");
        QCOMPARE(server.shown[1].body, "Minh: two");
        // Once dismissed, the count starts again.
        server.send("NotificationClosed", {1u, 2u});
        // The dismissal has to be handled before the next message comes in; otherwise that message
        // would still be added to the old notice.
        QTRY_VERIFY(notifier.shownKeys().isEmpty());
        addMessage(f, messageJson("c", "u2", "three"));
        f.reload();
        QTRY_COMPARE(server.shown.size(), 3);
        QCOMPARE(server.shown[2].replaces, 0u);
        QCOMPARE(server.shown[2].summary, "🎉 Crew");
        // This notice is the third call with nothing to replace, so its id is 3. The id has to be
        // known before the conversation is opened, or there would be nothing to close.
        QTRY_COMPARE(notifier.shownKeys().size(), 1);

        news.setSquadOnScreen("s1");
        QTRY_COMPARE(server.closed, QList<uint>{3});
        // The scripted service sends no NotificationClosed after a close request, so the notifier
        // has to forget the notice on its own when it asks for the closing.
        QVERIFY(notifier.shownKeys().isEmpty());

        // With no conversation on screen, the invitation becomes the only open notice. It is the
        // fourth call and gets id 4, the one that signing out has to close.
        news.setSquadOnScreen("");
        invite(f, "m2");
        f.reload();
        QTRY_COMPARE(notifier.shownKeys().size(), 1);
        f.store->clearSession();
        QTRY_COMPARE(server.closed, (QList<uint>{3, 4}));
    }

    // The words follow the interface language of the moment: a notice after a change of
    // language is in the new one.
    void wordsFollowALanguageChange() {
        ScriptedNotificationServer server;
        QVERIFY(server.start());
        ViewFixture f;
        fill(f);
        DesktopNotifier notifier;
        DesktopNews news(*f.store, f.preferences, notifier);
        f.load();
        invite(f, "m2");
        f.reload();
        QTRY_COMPARE(server.shown.size(), 1);
        // Installed only now, after DesktopNews was built and one notice shown, so words looked up
        // once and kept would fail the second half of the test.
        QTranslator translator;
        QVERIFY(translator.load(":/i18n/rondevo_vi.qm"));
        QCoreApplication::installTranslator(&translator);
        const auto untranslate =
            qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
        // The same title as m2, so the two notices differ in language alone.
        invite(f, "m3");
        f.reload();
        QTRY_COMPARE(server.shown.size(), 2);
        QCOMPARE(server.shown[0].summary, "Invitation: 🍜 Cà phê");
        QCOMPARE(server.shown[0].actions, (QStringList{"default", "Open"}));
        QCOMPARE(server.shown[1].summary, "Lời mời: 🍜 Cà phê");
        QCOMPARE(server.shown[1].actions, (QStringList{"default", "Mở"}));
    }

    // What other people wrote shows as written: a service that reads markup in the body gets it
    // escaped, one that does not gets it as it is.
    void bodiesShowAsWritten_data() {
        // The rows send the same message and differ only in whether the service lists
        // "body-markup". With it, the characters <, >, & and the double quote are expected as
        // entities; the "Minh: " prefix reads the same either way.
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        const QString written = "Minh: <img src=\"https://example.com/t.png\"/> & <b>hi</b>";
        QTest::newRow("plain body") << QStringList{"actions", "body"} << written;
        QTest::newRow("body markup")
            << QStringList{"actions", "body", "body-markup"}
            << "Minh: &lt;img src=&quot;https://example.com/t.png&quot;/&gt; &amp; "
               "&lt;b&gt;hi&lt;/b&gt;";
    }
    void bodiesShowAsWritten() {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        ScriptedNotificationServer server;
        // Set before the service is on the bus, so the app can never be given the default list.
        server.capabilities = capabilities;
        QVERIFY(server.start());
        ViewFixture f;
        fill(f);
        DesktopNotifier notifier;
        DesktopNews news(*f.store, f.preferences, notifier);
        f.load();
        addMessage(
            f, messageJson("new", "u2", "<img src=\"https://example.com/t.png\"/> & <b>hi</b>"));
        f.reload();
        QTRY_COMPARE(server.shown.size(), 1);
        QCOMPARE(server.shown.constFirst().body, body);
        QCOMPARE(server.shown.constFirst().summary, "🎉 Crew");
    }

    // A meeting reminder is one of the app's notices too: choosing it opens its meeting, and
    // the reminders' clean-up takes it away.
    void aReminderOpensItsMeeting() {
        ScriptedNotificationServer server;
        QVERIFY(server.start());
        // Neither filled nor loaded: the reminder brings its own title, body and meeting id.
        // DesktopNews is still needed, because it is the one that emits openRequested.
        ViewFixture f;
        DesktopNotifier notifier;
        DesktopNews news(*f.store, f.preferences, notifier);
        // The clock starts at the zero instant and moves only when told to, so the reminder due
        // one minute later fires without a real wait.
        ManualClock clock(Instant{});
        DesktopNotificationCenter reminders(clock, notifier);
        NotificationRequest request;
        request.identifier = "meeting:m1";
        request.title = "🍜 Meet";
        request.body = "Your meeting starts in 30 minutes.";
        request.userInfo = {{"meetingId", "m1"}};
        request.trigger.instant = Instant{} + std::chrono::minutes(1);
        // The request has to be accepted before the clock moves on to its due time.
        QVERIFY(rondevo::test::await(reminders.add(request)).value);
        clock.advance(std::chrono::minutes(1));

        QTRY_COMPARE(server.shown.size(), 1);
        const ScriptedNotificationServer::Shown& shown = server.shown.constFirst();
        QCOMPARE(shown.app, "Rondevo");
        QCOMPARE(shown.icon, "com.tessiva.rondevo");
        QCOMPARE(shown.hints.value("desktop-entry").toString(), "com.tessiva.rondevo");
        QCOMPARE(shown.hints.value("category").toString(), "x-rondevo.reminder");
        QCOMPARE(shown.actions, (QStringList{"default", "Open"}));
        QCOMPARE(shown.summary, "🍜 Meet");
        // As with the other notices, the id has to be known before the service reports that it was
        // chosen.
        QTRY_COMPARE(notifier.shownKeys().size(), 1);

        QSignalSpy opened(&news, &DesktopNews::openRequested);
        server.send("ActionInvoked", {1u, "default"});
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.constFirst(), (QVariantList{"meeting", "m1"}));
        // Choosing the notice sent no NotificationClosed, so it still counts as delivered and the
        // clean-up closes it by its id, 1.
        reminders.removeAllDelivered();
        QTRY_COMPARE(server.closed, QList<uint>{1});
    }

    // Without a session bus, or without a service on it, nothing is shown and nothing fails;
    // it is said once, however many notices there would have been.
    void withoutAServiceNothingIsShown_data() {
        QTest::addColumn<bool>("bus");
        QTest::newRow("no session bus") << false;
        QTest::newRow("no service on the bus") << true;
    }
    void withoutAServiceNothingIsShown() {
        QFETCH(bool, bus);
        // Declared ahead of the notifier, so that a line logged as early as its construction is
        // caught too.
        rondevo::test::LogCapture log;
        ViewFixture f;
        fill(f);
        // Looking up a connection name that was never opened gives a disconnected QDBusConnection,
        // which stands for a missing bus. In the other row the bus is real, but this test starts
        // no server to own the service name.
        DesktopNotifier notifier(bus ? QDBusConnection::sessionBus()
                                     : QDBusConnection(QStringLiteral("never-connected")));
        DesktopNews news(*f.store, f.preferences, notifier);
        f.load();
        // Two separate reloads with news, a message and an invitation, give two occasions to log,
        // while one line is expected.
        addMessage(f, messageJson("a", "u2", "one"));
        f.reload();
        invite(f, "m2");
        f.reload();
        const auto said = [&] {
            return log.lines.filter("desktop notifications unavailable").size();
        };
        // This passes as soon as the first line appears, so the count is checked again after a
        // pause to catch a second one.
        QTRY_COMPARE(said(), 1);
        QTest::qWait(100); // the second answer from the bus, if any, comes back by then
        QCOMPARE(said(), 1);
        // A notice that could not be shown leaves no key behind, and the failure does not turn up
        // as an error of the store.
        QVERIFY(notifier.shownKeys().isEmpty());
        QVERIFY(!f.store->hasError());
    }
};

// Runs on a QCoreApplication, so no display is needed; it still provides the event loop that D-Bus
// delivery and the QTRY macros depend on.
QTEST_GUILESS_MAIN(TestDesktopNotices)
#include "tst_desktop_notices.moc"
