#include "config/ApiConfiguration.h"
#include "shell/AppAssembly.h"
#include "support/Await.h"
#include "support/PlatformDoubles.h"
#include "support/RunningServer.h"
#include "time/DateTools.h"
#include "tour/ScreenDriver.h"

#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QtTest>

#include <ctime>

Q_IMPORT_QML_PLUGIN(RondevoPlugin)

using namespace rondevo;
using rondevo::test::await;

namespace {

// How long the server keeps a new poll open: long enough to vote twice, short for a test.
constexpr int pollSeconds = 15;

// The visible items under `root` whose identifier starts with the prefix, depth first.
void collect(QQuickItem* item, const QString& prefix, QList<QQuickItem*>& found) {
    if (!item || !item->isVisible())
        return;
    if (item->objectName().startsWith(prefix))
        found.append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, prefix, found);
}

QString text(QQuickItem* item) {
    return item ? item->property("text").toString() : QString();
}

} // namespace

// Planning a meet through the window against the real server, as a new user in New York
// would: a private meeting with a place from the picker and a friend found by e-mail, then its
// poll: two places added, a vote, the vote moved, and the poll's result once it has closed.
class TestPlanningAgainstServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The computer far from Vietnam: nothing on the form may follow its zone.
        qputenv("TZ", "America/New_York");
        tzset();
    }

    void planAMeetAndVoteOnItsPlace() {
        test::RunningServer server({"--poll-seconds", QString::number(pollSeconds)});
        QVERIFY2(!server.baseUrl.isEmpty(), "rondevo-server did not start");
        qputenv("RONDEVO_API_URL", server.baseUrl.toUtf8());
        qputenv("RONDEVO_CA_FILE", server.caFile.toUtf8());
        QCOMPARE(trustCertificateAuthorities(server.caFile), std::nullopt);
        const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());

        // The friend to invite has an account of their own.
        test::PlatformDoubles friendDevice;
        friendDevice.clock.setNow(currentInstant());
        AppState friendStore(ApiConfiguration::fromText(server.baseUrl), friendDevice.platform());
        const QString friendEmail = "minh-" + stamp + "@rondevo.test";
        QVERIFY(await(friendStore.authAction("/api/auth/signup", {{"fullName", "Minh Trần"},
                                                                  {"email", friendEmail},
                                                                  {"password", "correct horse"}}))
                    .value);
        QVERIFY(
            await(friendStore.verify(friendEmail, test::mailedCode(friendDevice.network,
                                                                   server.baseUrl, friendEmail)))
                .value);
        // A new account is private; the friend opens theirs so others can find it by e-mail.
        QVERIFY(await(friendStore.mutate(
                          "/api/rondevo/profiles/" + friendStore.userID() + "/settings", "PATCH",
                          {{"shareMyLocation", true},
                           {"meetingInvites", true},
                           {"pollReminders", true},
                           {"privateAccount", false}}))
                    .value);

        AppAssembly app;
        QVERIFY(app.load());
        ScreenDriver screen(qobject_cast<QQuickWindow*>(app.engine().rootObjects().value(0)));
        QVERIFY(screen.window());
        QNetworkAccessManager network;

        // A new account.
        const QString email = "lan-" + stamp + "@rondevo.test";
        QVERIFY(screen.waitFor("auth.submit"));
        QVERIFY(screen.click("auth.signup"));
        QVERIFY(screen.waitFor("auth.name"));
        QVERIFY(screen.type("auth.name", "Lan Phạm"));
        QVERIFY(screen.type("auth.email", email));
        QVERIFY(screen.type("auth.password", "first-password"));
        QVERIFY(screen.click("auth.submit"));
        QVERIFY(screen.waitFor("auth.code"));
        QVERIFY(screen.type("auth.code", test::mailedCode(network, server.baseUrl, email)));
        QVERIFY(screen.click("auth.submit"));
        QVERIFY(screen.waitFor("tabs.bar"));
        QVERIFY(screen.waitUntil([&] { return !app.store().data().locations.empty(); }));

        // "Create a meet": a title, a place from the picker, the friend by e-mail.
        const Instant opened = currentInstant();
        QVERIFY(screen.click("home.create"));
        QVERIFY(screen.waitFor("meeting.submit"));
        QVERIFY(screen.type("meeting.title", "Phở tối thứ Sáu"));
        QVERIFY(screen.click("meeting.choose-map"));
        QVERIFY(screen.waitFor("picker.done"));
        // The list settles once the map reports its region; a tap on a row that was being
        // replaced is tried again.
        QVERIFY(screen.waitUntil([&] {
            QQuickItem* done = screen.find("picker.done");
            if (done && done->isEnabled())
                return true;
            screen.click(screen.findFirst("picker.select."));
            screen.settle(std::chrono::milliseconds(400));
            return false;
        }));
        QVERIFY(screen.click("picker.done"));
        QVERIFY(screen.waitUntil([&] { return !screen.find("picker.done"); }));
        const QString venue = text(screen.find("meeting.venue"));
        const auto place =
            std::find_if(app.store().data().locations.begin(), app.store().data().locations.end(),
                         [&](const Place& candidate) {
                             return QString::fromStdString(candidate.name) == venue;
                         });
        QVERIFY2(place != app.store().data().locations.end(), qPrintable(venue));
        QCOMPARE(text(screen.find("meeting.address")), QString::fromStdString(place->address));

        QVERIFY(screen.type("memberPicker.email", friendEmail));
        QVERIFY(screen.click("memberPicker.find"));
        QVERIFY2(screen.waitFor("memberPicker.member." + friendStore.userID()),
                 qPrintable(text(screen.find("memberPicker.error"))));
        // The button takes a click only once the form is complete (a tap on a disabled button
        // is lost, and a slow machine may still be settling the venue or the member).
        QVERIFY(screen.waitUntil([&] {
            QQuickItem* submit = screen.find("meeting.submit");
            return submit && submit->isEnabled();
        }));
        QVERIFY(screen.click("meeting.submit"));

        // The sheet closes on the new meeting's detail.
        QVERIFY2(screen.waitFor("meeting.pollLink"),
                 qPrintable(text(screen.find("meeting.error"))));
        QVERIFY(screen.waitUntil([&] { return !screen.find("meeting.submit"); }));
        QCOMPARE(app.store().data().meetings.size(), 1u);
        const Meeting meeting = app.store().data().meetings.front();
        QCOMPARE(meeting.type.wire(), std::string("private"));
        QCOMPARE(meeting.venueName, std::optional(place->name));
        QCOMPARE(meeting.capacity.value_or(0), 0);
        // A day after the form opened, in Vietnam's calendar and clock.
        const auto start = meeting.start();
        QVERIFY(start);
        QVERIFY(std::chrono::abs(*start - (opened + std::chrono::hours(24))) <
                std::chrono::minutes(2));
        QCOMPARE(meeting.date, DateTools::date(*start));

        QVERIFY(await(friendStore.refresh(false)).value);
        QVERIFY(friendStore.meeting(QString::fromStdString(meeting.id)));

        // The poll: two places from the catalogue list.
        QVERIFY(screen.click("meeting.pollLink"));
        QVERIFY(screen.waitFor("poll.search"));
        QVERIFY(screen.waitUntil([&] { return screen.findFirst("poll.suggest.") != nullptr; }));
        // The suggestions settle once the first search has run; a row that was being replaced
        // when it was clicked is clicked again.
        screen.settle(std::chrono::milliseconds(500));
        QList<QQuickItem*> rows;
        collect(screen.find("poll.list"), "poll.suggest.", rows);
        QVERIFY(rows.size() >= 2);
        const QString first = rows[0]->objectName().mid(QString("poll.suggest.").size());
        const QString second = rows[1]->objectName().mid(QString("poll.suggest.").size());
        const auto choose = [&](const QString& id) {
            return screen.waitUntil([&] {
                QQuickItem* row = screen.find("poll.suggest." + id);
                if (row && row->property("chosen").toBool())
                    return true;
                screen.click(row);
                screen.settle(std::chrono::milliseconds(300));
                return false;
            });
        };
        QVERIFY(choose(first));
        QVERIFY(choose(second));
        QVERIFY(screen.waitFor("poll.selected-count"));
        QVERIFY(screen.click("poll.add"));
        QVERIFY2(screen.waitFor("poll.option." + first), qPrintable(app.store().error()));
        QVERIFY(screen.waitFor("poll.option." + second));
        QVERIFY(!screen.find("poll.selected-count"));

        // A vote, then the vote moved.
        const auto votes = [&](const QString& id) {
            return text(screen.find("poll.option.votes." + id));
        };
        QVERIFY(screen.click("poll.option." + first));
        QVERIFY(screen.waitUntil([&] { return votes(first) == "1"; }));
        QVERIFY(screen.click("poll.option." + second));
        QVERIFY(screen.waitUntil([&] { return votes(second) == "1" && votes(first) == "0"; }));
        QVERIFY2(app.store().error().isEmpty(), qPrintable(app.store().error()));

        // Once the poll has ended, a refresh shows it closed with the chosen place.
        QVERIFY(screen.waitUntil(
            [&] {
                if (screen.find("poll.winner"))
                    return true;
                screen.click("poll.refresh");
                screen.settle(std::chrono::milliseconds(700));
                return false;
            },
            std::chrono::seconds(pollSeconds + 30)));
        const auto chosen = std::find_if(
            app.store().data().locations.begin(), app.store().data().locations.end(),
            [&](const Place& candidate) { return candidate.id == second.toStdString(); });
        QVERIFY(text(screen.find("poll.winner")).contains(QString::fromStdString(chosen->name)));
        QVERIFY(!screen.find("poll.add")); // no longer planned: nothing to suggest
        QVERIFY(!screen.find("poll.option." + second)->isEnabled());
    }
};

QTEST_MAIN(TestPlanningAgainstServer)
#include "tst_planning_against_server.moc"
