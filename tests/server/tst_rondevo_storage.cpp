#include "RondevoWorld.h"

#include <QTest>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;

// What the SQLite storage itself guarantees, below the routes.
class RondevoStorageTest : public QObject {
    Q_OBJECT

private slots:
    void theCatalogueIsEncodedOnceUntilItChanges() {
        RondevoHarness server;
        RondevoStorage& storage = server.storage();
        Place tagged = testPlace("p-1");
        tagged.tags = std::vector<std::string>{"cà phê", "yên tĩnh"};
        tagged.ratingLabel = "Rất tốt";
        storage.addPlaces({tagged, testPlace("p-2")});

        const auto first = storage.placesJson();
        QCOMPARE(storage.placesJson().get(), first.get()); // kept, not rebuilt
        QCOMPARE(*first, "[" + tagged.toJson() + "," + testPlace("p-2").toJson() + "]");

        storage.addPlaces({testPlace("p-3")});
        const auto second = storage.placesJson();
        QVERIFY(second.get() != first.get());
        QVERIFY(second->find("\"p-3\"") != std::string::npos);
        QVERIFY(first->find("\"p-3\"") == std::string::npos); // readers of the old one keep it
    }

    void joiningCountsAcceptedSeatsOnly_data() {
        QTest::addColumn<int>("capacity");        // 0: none
        QTest::addColumn<QStringList>("members"); // statuses besides the organiser's
        QTest::addColumn<int>("result");
        QTest::newRow("a seat left") << 3 << QStringList{"accepted"} << int(JoinResult::Joined);
        QTest::newRow("full") << 2 << QStringList{"accepted"} << int(JoinResult::Full);
        QTest::newRow("pending and declined hold no seat")
            << 2 << QStringList{"pending", "declined"} << int(JoinResult::Joined);
        QTest::newRow("no capacity")
            << 0 << QStringList{"accepted", "accepted"} << int(JoinResult::Joined);
    }
    void joiningCountsAcceptedSeatsOnly() {
        QFETCH(int, capacity);
        QFETCH(QStringList, members);
        QFETCH(int, result);
        RondevoHarness server;
        const auto organiser = server.signIn("Organiser");
        Meeting meeting;
        meeting.id = "m";
        meeting.title = "Event";
        meeting.date = "2026-03-08";
        meeting.time = "06:00";
        meeting.type = "public";
        meeting.status = "planning";
        meeting.emoji = "🏃";
        meeting.createdBy = organiser.id;
        if (capacity > 0)
            meeting.capacity = capacity;
        meeting.members = std::vector<MeetingMember>{{organiser.id, "accepted", std::nullopt}};
        for (const QString& status : members)
            meeting.members->push_back(
                {server.signIn("M" + std::to_string(meeting.members->size())).id,
                 status.toStdString(), std::nullopt});
        server.storage().createMeeting(meeting, "2026-03-01T00:00:00.000Z", {});

        const auto joiner = server.signIn("Joiner");
        QCOMPARE(int(server.storage().joinPublicMeeting("m", joiner.id)), result);
        const Meeting stored = *server.storage().meeting("m");
        QCOMPARE(stored.isMember(joiner.id), result == int(JoinResult::Joined));
        QCOMPARE(int(server.storage().joinPublicMeeting("m", joiner.id)),
                 result == int(JoinResult::Joined) ? int(JoinResult::AlreadyAccepted) : result);
    }

    void aPollClosesOnlyOnce() {
        RondevoWorld world;
        RondevoStorage& storage = world.server.storage();
        const AppNotification note{"n1",
                                   world.owner.id,
                                   std::nullopt,
                                   world.ids["meeting"],
                                   "poll_closed",
                                   std::nullopt,
                                   "2026-03-03T02:00:00.000Z",
                                   {}};
        QVERIFY(storage.closePoll(world.ids["poll"], "place-1", {note}));
        QVERIFY(!storage.closePoll(world.ids["poll"], "place-2",
                                   {{"n2",
                                     world.owner.id,
                                     std::nullopt,
                                     std::nullopt,
                                     "poll_closed",
                                     std::nullopt,
                                     "2026-03-03T02:00:00.000Z",
                                     {}}}));
        const Meeting meeting = *storage.meeting(world.ids["meeting"]);
        QCOMPARE(meeting.confirmedLocationId, std::optional<std::string>("place-1"));
        QCOMPARE(meeting.status, std::string("confirmed"));
        const auto notifications = storage.notificationsOf(world.owner.id);
        QCOMPARE(std::count_if(notifications.begin(), notifications.end(),
                               [](const AppNotification& n) { return n.type == "poll_closed"; }),
                 1);
    }
};

QTEST_GUILESS_MAIN(RondevoStorageTest)
#include "tst_rondevo_storage.moc"
