/*
 * Fills a harness server with the generated demo city and checks what a client then gets back from
 * it. Two tests look only at the output of demoPlaces; the others start a RondevoHarness, call
 * seedDemoCity on its storage, log in as demoEmail and read the app-data and squads endpoints, so
 * a fault in writing, storing or serving the data shows up alike. The demo password and place
 * count have to be in the options before seeding, because demoSettings takes its settings from
 * them. Harnesses are local to their test, so one test's database changes, even a broken trigger,
 * do not reach the next.
 */
#include "RondevoHarness.h"
#include "app/Settings.h"
#include "geo/GeoPoint.h"
#include "http/HttpError.h"
#include "records/Snapshot.h"
#include "records/Squad.h"
#include "rules/MeetingRules.h"
#include "seed/DemoPlaces.h"
#include "seed/DemoSeed.h"
#include "seed/DemoWalkers.h"
#include "storage/Database.h"
#include "text/TextFold.h"

#include <QTest>

#include <algorithm>
#include <mutex>
#include <set>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;

namespace {

// The map pins' families, tested in this order on the folded category; the first hit decides.
const std::vector<std::pair<std::string, std::vector<std::string>>> pinFamilies{
    {"cafe", {"cafe", "coffee", "ca phe"}},
    {"cake", {"banh", "bakery", "dessert"}},
    {"drinks", {"bar", "pub", "nhau"}},
    {"tea", {"nuoc", "tea", "tra sua"}},
    {"vegetarian", {"chay"}},
    {"food", {"an", "restaurant", "buffet"}},
};

// Matches substrings, not whole words, so the order of pinFamilies carries meaning. A folded
// category "banh" contains both "banh" and "an": cake is tested before food and wins, but with
// food moved up the same category would count as food. New short words belong near the end for the
// same reason.
std::string familyOf(const std::string& category) {
    const std::string folded = foldForSearch(category);
    for (const auto& [family, words] : pinFamilies)
        for (const std::string& word : words)
            if (folded.find(word) != std::string::npos)
                return family;
    // No word matched; the "other" row of everyPinFamilyHasPlaces_data expects such categories to
    // exist too.
    return "other";
}

// Goes into options.demoPassword and into logIn, so both sides agree;
// withoutAPasswordTheDemoAccountCannotSignIn uses it as a password that was never set.
const std::string password = "correct horse battery";

} // namespace

// The demo city: the same everywhere, every kind of place, and a demo account with a full life.
class SeedTest : public QObject {
    Q_OBJECT

private slots:
    // The second argument is the seed: 7 twice must give equal lists, 8 a different one. The
    // per-place checks then hold for all 500 places, not a sample.
    void placesAreTheSameForTheSameSeed() {
        const std::vector<Place> places = demoPlaces(500, 7);
        QCOMPARE(demoPlaces(500, 7), places);
        QVERIFY(demoPlaces(500, 8) != places);
        std::set<std::string> ids;
        for (const Place& place : places) {
            ids.insert(place.id);
            // A tenth of a degree is about 11 km here, so the places stay around the city centre.
            QVERIFY(std::abs(place.lat - 10.7769) < 0.1 && std::abs(place.lng - 106.7009) < 0.1);
            QVERIFY(!place.name.empty() && place.address.find("Hồ Chí Minh") != std::string::npos);
            QVERIFY(place.rating >= 3.5 && place.rating <= 5);
        }
        // The set drops repeated ids, so equal sizes mean 500 distinct ones.
        QCOMPARE(ids.size(), places.size());
    }

    // Qt Test calls this first and runs everyPinFamilyHasPlaces once per row. The rows come from
    // pinFamilies itself, so a family added there is tested without a change here; "other" needs
    // its own row because it is only familyOf's fallback.
    void everyPinFamilyHasPlaces_data() {
        QTest::addColumn<QString>("family");
        for (const auto& [family, words] : pinFamilies)
            QTest::newRow(family.c_str()) << QString::fromStdString(family);
        QTest::newRow("other") << "other";
    }
    void everyPinFamilyHasPlaces() {
        QFETCH(QString, family);
        // Only 100 places, so that even a small city shows at least five pins of the row's family.
        // The fixed seed makes the counts the same on every run.
        const std::vector<Place> places = demoPlaces(100, 1);
        const auto count = std::count_if(places.begin(), places.end(), [&](const Place& place) {
            return familyOf(place.category) == family.toStdString();
        });
        QVERIFY2(count >= 5, qPrintable(QString::number(count)));
    }

    void theDemoAccountSignsInToAFullLife() {
        // The callback edits the options the harness is built with; demoSettings reads them back
        // below.
        RondevoHarness server([](Options& options) {
            options.demoPassword = password;
            options.demoPlaces = 300;
        });
        seedDemoCity(server.context().storage, server.context().now,
                     demoSettings(server.options()));
        QCOMPARE(server.storage().placeCount(), std::size_t(300));

        const AuthSession session = server.auth().logIn(demoEmail, password, "127.0.0.1");
        const AppData data = AppData::fromJson(
            server.call("GET", "/api/rondevo/app-data", session.access_token).body);
        QCOMPARE(data.locations.size(), std::size_t(300));
        QVERIFY(data.friends.size() >= 3);

        // A set ignores how many meetings share a status, so the comparison below asks for at
        // least one meeting in each of the three states and none in a fourth.
        std::set<std::string> statuses;
        bool runningPoll = false;
        for (const Meeting& meeting : data.meetings) {
            statuses.insert(meeting.status.wire());
            // The poll is optional and is tested before it is dereferenced. It must still be open
            // by the server's clock and offer a real choice, which is why a single option does not
            // count.
            runningPoll |= meeting.poll && meeting.poll->isOpen(server.now()) &&
                           meeting.poll->options.size() > 1;
        }
        QCOMPARE(statuses, (std::set<std::string>{"planning", "confirmed", "completed"}));
        QVERIFY(runningPoll);
        // The account must not be a member of at least one public meeting, so that there is
        // something left to join.
        QVERIFY(std::any_of(data.publicMeetings.begin(), data.publicMeetings.end(),
                            [&](const Meeting& m) { return !isMember(m, session.user.id); }));
        QVERIFY(std::any_of(
            data.notifications.begin(), data.notifications.end(),
            [](const AppNotification& n) { return n.type == "meeting_invite" && n.isUnread(); }));

        const SquadData squads = SquadData::fromJson(
            server.call("GET", "/api/rondevo/squads", session.access_token).body);
        QVERIFY(squads.squads.size() >= 2);
        // Bill and reactions are both optional fields; they may sit on different messages, since
        // each search needs just one hit.
        QVERIFY(std::any_of(squads.messages.begin(), squads.messages.end(),
                            [](const SquadMessage& m) { return m.bill.has_value(); }));
        QVERIFY(std::any_of(squads.messages.begin(), squads.messages.end(),
                            [](const SquadMessage& m) { return m.reactions.has_value(); }));
    }

    // The confirmed meeting has members on their way, and --demo-walkers brings them there.
    void demoWalkersHeadForTheConfirmedMeeting() {
        RondevoHarness server([](Options& options) {
            options.demoPassword = password;
            options.demoPlaces = 300;
        });
        seedDemoCity(server.context().storage, server.context().now,
                     demoSettings(server.options()));
        const AuthSession session = server.auth().logIn(demoEmail, password, "127.0.0.1");
        // Fetches the app data anew on every call, so it measures the positions a client would see
        // at that moment. The result has one entry per member sharing a location, in the order of
        // meetings and participants; the comparison of start and after by index depends on that
        // order staying the same.
        const auto distances = [&] {
            const AppData data = AppData::fromJson(
                server.call("GET", "/api/rondevo/app-data", session.access_token).body);
            std::vector<double> metres;
            for (const Meeting& meeting : data.meetings) {
                if (meeting.status != MeetingStatus::Confirmed)
                    continue;
                // The meeting holds only the id of its place, so the coordinates come from the
                // locations in the same reply. This relies on a confirmed meeting having its place
                // id set and on that place being in the list.
                const auto place =
                    std::find_if(data.locations.begin(), data.locations.end(), [&](const Place& p) {
                        return p.id == *meeting.confirmedLocationId;
                    });
                for (const MeetingMember& member : meeting.participants())
                    if (member.locationShare)
                        metres.push_back(
                            GeoPoint{member.locationShare->lat, member.locationShare->lng}.distance(
                                {place->lat, place->lng}));
            }
            return metres;
        };
        const std::vector<double> start = distances();
        // Two members share a location, the same 2 that the step, the position changes and the
        // arrivals are checked against.
        QCOMPARE(start.size(), std::size_t(2));
        // Far enough away that the first step cannot already be the last one.
        for (double metres : start)
            QVERIFY2(metres > 1000 && metres < 3000, qPrintable(QString::number(metres)));

        // Each step is told through the change feed, as a position of that walker's meeting.
        std::mutex heardMutex;
        // The subscription's callback and positions() both touch this vector, so both take
        // heardMutex. Locals are destroyed in reverse order: the subscription goes first, before
        // the vector and mutex its callback refers to.
        std::vector<Change> heard;
        const auto subscription =
            server.context().storage.database.changes().subscribe([&](const Change& change) {
                std::lock_guard guard(heardMutex);
                heard.push_back(change);
            });
        // The return value is the number of walkers moved, so both must move. The subscription has
        // to exist before this call, or the changes would go unheard.
        QCOMPARE(DemoWalkers::step(server.storage(), server.context().now), 2);
        const auto positions = [&] {
            std::lock_guard guard(heardMutex);
            // Counts only position changes that name both a meeting and a user; other kinds of
            // change in the feed do not disturb the result.
            return std::count_if(heard.begin(), heard.end(), [](const Change& change) {
                return change.kind == Change::Kind::position && !change.id.empty() &&
                       !change.user.empty();
            });
        };
        // The changes need not have been delivered when step returns, so this repeats the check
        // until it holds or times out instead of looking once.
        QTRY_COMPARE(positions(), 2);
        const std::vector<double> after = distances();
        // The distance must shrink by the full stepMetres, to within half a metre, which holds
        // only if the walker heads straight for the place. A sideways step of the same length
        // would bring it less close.
        for (std::size_t i = 0; i < start.size(); ++i)
            QVERIFY(std::abs(start[i] - after[i] - DemoWalkers::stepMetres) < 0.5);

        // Starts at 1 for the step already taken above. The loop ends when step moves nobody: if
        // the tenth call overall returns 0, steps is 9. The limit of 100 turns walkers that never
        // arrive into a failure instead of an endless loop.
        int steps = 1;
        while (DemoWalkers::step(server.storage(), server.context().now) > 0 && steps < 100)
            ++steps;
        QVERIFY(steps < 100);
        for (double metres : distances())
            QVERIFY(metres < 1);
        // Walked in, they show as arrived, as the app marks its own.
        const AppData arrived = AppData::fromJson(
            server.call("GET", "/api/rondevo/app-data", session.access_token).body);
        // Adds 1 for each member who shares a location in a confirmed meeting and has arrived; the
        // share is tested first because it is optional.
        int marked = 0;
        for (const Meeting& meeting : arrived.meetings)
            for (const MeetingMember& member : meeting.participants())
                marked += meeting.status == MeetingStatus::Confirmed && member.locationShare &&
                          member.locationShare->hasArrived();
        QCOMPARE(marked, 2);
    }

    // Seeds two separate servers and compares the raw reply bodies, so a random id or a differing
    // time in the seeded data would make the texts unequal.
    void seedingIsDeterministicAndHappensOnce() {
        std::vector<std::string> views;
        for (int run = 0; run < 2; ++run) {
            RondevoHarness server([](Options& options) {
                options.demoPassword = password;
                options.demoPlaces = 150;
            });
            seedDemoCity(server.context().storage, server.context().now,
                         demoSettings(server.options()));
            seedDemoCity(server.context().storage, server.context().now,
                         demoSettings(server.options())); // the city exists: nothing happens
            // Still 150 after the second call; a repeated seeding would have changed the count or
            // failed.
            QCOMPARE(server.storage().placeCount(), std::size_t(150));
            const std::string token =
                server.auth().logIn(demoEmail, password, "127.0.0.1").access_token;
            views.push_back(server.call("GET", "/api/rondevo/app-data", token).body +
                            server.call("GET", "/api/rondevo/squads", token).body);
        }
        QCOMPARE(views[0], views[1]);
    }

    // Seeding stopped part-way (here by a write that fails after the places, the people and the
    // meetings) leaves nothing behind, so the next start seeds the whole city.
    void anInterruptedSeedLeavesNothingHalfDone() {
        RondevoHarness server([](Options& options) {
            options.demoPassword = password;
            options.demoPlaces = 120;
        });
        Database& database = server.server().application().database();
        // The failure is raised inside the database by a trigger on squads, so the seeding code
        // runs unchanged up to that insert. PostgreSQL needs a separate function for the trigger
        // to call, while the other dialect takes the body inline.
        database.lock().exec(rondevo::testdb::runsOnPostgres()
                                 ? "CREATE FUNCTION crash() RETURNS trigger LANGUAGE plpgsql AS "
                                   "$$ BEGIN RAISE EXCEPTION 'interrupted'; END $$;"
                                   "CREATE TRIGGER crash BEFORE INSERT ON squads "
                                   "FOR EACH ROW EXECUTE FUNCTION crash()"
                                 : "CREATE TRIGGER crash BEFORE INSERT ON squads "
                                   "BEGIN SELECT RAISE(ABORT, 'interrupted'); END");
        // The error must reach the caller; seeding that swallowed it would fail here.
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 seedDemoCity(server.context().storage, server.context().now,
                                              demoSettings(server.options())));
        // Checked before the second seeding, which would fill the tables again and hide leftovers.
        QCOMPARE(server.storage().placeCount(), std::size_t(0));
        QVERIFY(!server.accounts().findUserByEmail(demoEmail));

        // PostgreSQL requires the table name when dropping a trigger; the other dialect takes the
        // trigger's name alone.
        database.lock().exec(rondevo::testdb::runsOnPostgres() ? "DROP TRIGGER crash ON squads"
                                                               : "DROP TRIGGER crash");
        seedDemoCity(server.context().storage, server.context().now,
                     demoSettings(server.options()));
        QCOMPARE(server.storage().placeCount(), std::size_t(120));
        const std::string token =
            server.auth().logIn(demoEmail, password, "127.0.0.1").access_token;
        // Squads are what the trigger blocked, so finding them shows that the second run got past
        // the point where the first one stopped.
        QVERIFY(SquadData::fromJson(server.call("GET", "/api/rondevo/squads", token).body)
                    .squads.size() >= 2);
    }

    // Leaves demoPassword at its default. The city and the account must still be seeded, and only
    // the login is refused.
    void withoutAPasswordTheDemoAccountCannotSignIn() {
        RondevoHarness server([](Options& options) { options.demoPlaces = 120; });
        seedDemoCity(server.context().storage, server.context().now,
                     demoSettings(server.options()));
        QCOMPARE(server.storage().placeCount(), std::size_t(120));
        QVERIFY(server.accounts().findUserByEmail(demoEmail).has_value());
        try {
            server.auth().logIn(demoEmail, password, "127.0.0.1");
            // Reached only if logIn did not throw. The 401 matters as well: an HttpError with
            // another status fails the comparison below.
            QFAIL("signed in without a password");
        } catch (const HttpError& error) {
            QCOMPARE(error.status(), 401);
        }
    }
};

// Supplies a main without a GUI, so the tests run without a display. The class with Q_OBJECT lives
// in this source file, hence the moc output included after it.
QTEST_GUILESS_MAIN(SeedTest)
#include "tst_seed.moc"
