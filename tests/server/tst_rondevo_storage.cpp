/*
 * Tests the storage and its database schema mostly by direct calls, without going through the
 * routes. One group checks behaviour callers depend on: the cached catalogue, seats in public
 * meetings, status values and closing a poll once. The other guards the migrations, where the
 * position of a step in schemaMigrations() decides the version a database is at. Two helpers build
 * a database that lacks only the newest step, and opening it must bring it up to date. The tests
 * that open a database themselves use PostgreSQL if a schema is supplied and a temporary SQLite
 * file otherwise.
 */
#include "RondevoWorld.h"
#include "TestPostgres.h"
#include "auth/RateLimiter.h"
#include "base/Random.h"
#include "rules/MeetingRules.h"
#include "storage/Schema.h"
#include "storage/SqlAccountStorage.h"
#include "storage/SqlRondevoStorage.h"

#include <QTemporaryDir>
#include <QTest>

#include <pqxx/pqxx>
#include <sqlite3.h>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;

namespace {

// Rows the previous release could hold, in SQL both engines take.
constexpr std::string_view previousReleaseRows = R"sql(
INSERT INTO users (id, email, password_hash, email_verified, name, initials, color, created_at)
    VALUES ('u-1', 'mai@example.test', NULL, 1, 'Mai', 'M', '#7C3AED', '2026-03-01T08:00:00.000Z');
INSERT INTO sessions (token_hash, user_id, expires_at_epoch, created_at)
    VALUES ('hash-1', 'u-1', 253402300799, '2026-03-01T08:00:00.000Z');
INSERT INTO places (id, name, address, category, lat, lng, image, rating, avg_distance)
    VALUES ('place-1', 'Cộng', '1 Lý Tự Trọng', 'Cà phê', 10.77, 106.7, '', 4.5, '1 km');
)sql";

// The schema as the release before the newest migration left it, with rows in it.
void makePreviousReleaseSqlite(const std::filesystem::path& file) {
    // Runs every step but the last, adds the rows and records the number of steps run. With 11
    // steps that is indexes 0 to 9 and version 10. The checks here return only from this helper,
    // so the caller has to ask whether the test has failed.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const auto& steps = schemaMigrations();
    // SQLite leaves foreign keys unenforced unless each connection asks for them. With this on,
    // the rows must be inserted in an order that satisfies their references.
    std::string script = "PRAGMA foreign_keys=ON;";
    // Written as i + 1 < size because the size is unsigned: size - 1 would wrap around to a huge
    // number for an empty list.
    for (std::size_t i = 0; i + 1 < steps.size(); ++i)
        script += std::string(steps[i].sqlite) + ";";
    // SQLite keeps user_version in the database file itself, and it is where the server looks to
    // see which steps have been run. Without it the server would start again from the first step.
    script += std::string(previousReleaseRows) +
              "PRAGMA user_version=" + std::to_string(steps.size() - 1) + ";";
    char* error = nullptr;
    const int code = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error);
    // The text is copied before sqlite3_free releases it. The pointer stays null when the script
    // succeeds.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    // Closed before the check, since a failing QVERIFY2 returns at once and would leave the file
    // open.
    sqlite3_close(db);
    QVERIFY2(code == SQLITE_OK, message.c_str());
}

// The PostgreSQL counterpart, done in a single transaction: if a step throws, nothing is committed
// and the schema stays empty.
void makePreviousReleasePostgres(const std::string& url) {
    pqxx::connection connection(url);
    pqxx::work work(connection);
    const auto& steps = schemaMigrations();
    for (std::size_t i = 0; i + 1 < steps.size(); ++i)
        work.exec(std::string(steps[i].postgresql));
    work.exec(std::string(previousReleaseRows));
    // PostgreSQL has no user_version, so the count of steps run is kept in a one-row table, which
    // has to be created by hand here.
    work.exec("CREATE TABLE schema_version (version BIGINT NOT NULL);"
              "INSERT INTO schema_version VALUES (" +
              std::to_string(steps.size() - 1) + ")");
    // Without the commit, the transaction would be rolled back when it goes out of scope.
    work.commit();
}

} // namespace

// What the storage itself guarantees, below the routes.
class RondevoStorageTest : public QObject {
    Q_OBJECT

private slots:
    void theCatalogueIsEncodedOnceUntilItChanges() {
        RondevoHarness server;
        RondevoStorage& storage = server.storage();
        // Has the optional fields filled in and the other places do not, so the encoded list
        // covers both forms, including accented text.
        Place tagged = testPlace("p-1");
        tagged.tags = std::vector<std::string>{"cà phê", "yên tĩnh"};
        tagged.ratingLabel = "Rất tốt";
        storage.addPlaces({tagged, testPlace("p-2")});

        const auto first = storage.placesJson();
        // Compares addresses and not text: an equal but newly built string would fail.
        QCOMPARE(storage.placesJson().get(), first.get()); // kept, not rebuilt
        // The catalogue is the places' own JSON in the order they were added, joined by commas
        // without spaces.
        QCOMPARE(*first, "[" + tagged.toJson() + "," + testPlace("p-2").toJson() + "]");

        storage.addPlaces({testPlace("p-3")});
        const auto second = storage.placesJson();
        // The first result is still held here, so its memory cannot be reused and a different
        // address really does mean a new string.
        QVERIFY(second.get() != first.get());
        QVERIFY(second->find("\"p-3\"") != std::string::npos);
        QVERIFY(first->find("\"p-3\"") == std::string::npos); // readers of the old one keep it
    }

    // The organiser holds a seat too. With capacity 3 and one accepted member, two seats are taken
    // and the joiner gets the last; with capacity 2 the meeting is already full.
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
    // The schema takes every value the core's wire tables name, and gives it back as such.
    void storesEveryKnownStatus() {
        RondevoHarness server;
        const auto organiser = server.signIn("Organiser");
        std::vector<MeetingMember> members;
        // Walks the wire table instead of a written list, so a status added there is tested
        // without changing this code. Each status gets its own signed-in user.
        for (const auto& [status, name] : WireNames<MemberStatus>::list)
            members.push_back({server.signIn(std::string(name)).id, status, std::nullopt});
        for (const auto& [type, typeName] : WireNames<MeetingType>::list) {
            for (const auto& [status, statusName] : WireNames<MeetingStatus>::list) {
                Meeting meeting;
                // Type and status together give each combination its own id, so all the meetings
                // can be stored side by side.
                meeting.id = std::string(typeName) + "-" + std::string(statusName);
                meeting.title = "Event";
                meeting.date = "2026-03-08";
                meeting.time = "06:00";
                meeting.type = type;
                meeting.status = status;
                meeting.createdBy = organiser.id;
                // Capacity is set for public meetings only, the type whose seats are counted when
                // someone joins.
                if (type == MeetingType::Public)
                    meeting.capacity = 10;
                meeting.members = members;
                server.storage().createMeeting(meeting, "2026-03-01T00:00:00.000Z", {});
                const std::optional<Meeting> stored = server.storage().meeting(meeting.id);
                QVERIFY2(stored, meeting.id.c_str());
                QVERIFY(stored->type == type);
                QVERIFY(stored->status == status);
                // Compares the whole list, so the order of members and each one's status must
                // survive being stored.
                QCOMPARE(stored->participants(), members);
            }
        }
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
        meeting.type = MeetingType::Public;
        meeting.status = MeetingStatus::Planning;
        meeting.emoji = "🏃";
        meeting.createdBy = organiser.id;
        // A capacity of 0 in the row means the field is left unset, which is different from a
        // meeting with no seats.
        if (capacity > 0)
            meeting.capacity = capacity;
        meeting.members =
            std::vector<MeetingMember>{{organiser.id, MemberStatus::Accepted, std::nullopt}};
        // The list already holds the organiser, so the added members are named M1, M2 and so on,
        // and each gets a separate account.
        for (const QString& status : members)
            meeting.members->push_back(
                {server.signIn("M" + std::to_string(meeting.members->size())).id,
                 Wire<MemberStatus>::fromWire(status.toStdString()), std::nullopt});
        server.storage().createMeeting(meeting, "2026-03-01T00:00:00.000Z", {});

        const auto joiner = server.signIn("Joiner");
        // Enum values are compared as int because the data columns hold int, which Qt Test can
        // store and print without registering the type.
        QCOMPARE(int(server.storage().joinPublicMeeting("m", joiner.id)), result);
        const Meeting stored = *server.storage().meeting("m");
        // A refused joiner must not be left in the member list in any form.
        QCOMPARE(isMember(stored, joiner.id), result == int(JoinResult::Joined));
        // In the row with capacity 2 the joiner takes the last seat. The second call must still
        // answer AlreadyAccepted and not Full, so membership has to be looked at before the seats
        // are counted. A refused joiner gets the same refusal again.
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
        // Closing the poll, confirming the place and storing the notifications are one call, so a
        // caller learns from the result whether it was the one that closed it.
        QVERIFY(storage.closePoll(world.ids["poll"], "place-1", {note}));
        // The second call names another place and another notification, so that anything it wrote
        // would show up in the checks below.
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
        // The first choice stands, and the meeting has become confirmed as part of closing the
        // poll.
        QCOMPARE(meeting.confirmedLocationId, std::optional<std::string>("place-1"));
        QCOMPARE(meeting.status.wire(), std::string("confirmed"));
        const auto notifications = storage.notificationsOf(world.owner.id);
        // Counts only this type, so other notifications the owner may have do not matter. A count
        // of 2 would mean the losing call still notified people.
        QCOMPARE(std::count_if(notifications.begin(), notifications.end(),
                               [](const AppNotification& n) { return n.type == "poll_closed"; }),
                 1);
    }

    // A database opens only as long as the steps it has seen are the ones it was made with: the
    // text of every step that has shipped stays the same, byte for byte.
    void theShippedStepsKeepTheirText_data() {
        // The zero-based position in schemaMigrations(), not the number in the step's name:
        // 012-snapshot-indexes is at position 10.
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("sqlite");
        QTest::addColumn<QByteArray>("sha256");
        // Each step has one row per engine, because a step holds a separate text for each and
        // either could be changed by itself.
        QTest::newRow("sqlite 001-initial-schema")
            << 0 << true
            << QByteArray("e2a72b4b3fcc0596cde1d7a00396b172e8ad5051f957451bba2ee680c9687449");
        QTest::newRow("postgresql 001-initial-schema")
            << 0 << false
            << QByteArray("08ba765b033b0476247e03035626c92327ea0e0f85493a1047489dec318ecda4");
        QTest::newRow("sqlite 002-idempotent-replies")
            << 1 << true
            << QByteArray("51fb92a674709ec567c12d1788d02581146ac751a5dabefb0b15b6abc0e5a818");
        QTest::newRow("postgresql 002-idempotent-replies")
            << 1 << false
            << QByteArray("4cf7f7f4d3d6ebd6f8f142d9747259170307169a959ec15a6ccb3cf0fb367f95");
        // Where both engines have the same hash, as here, the step's SQL is identical for the two.
        QTest::newRow("sqlite 003-bank-accounts")
            << 2 << true
            << QByteArray("6a98572ea4d517046f675863a0f952bc4762476b817c2fbaf12aef88fa1804c2");
        QTest::newRow("postgresql 003-bank-accounts")
            << 2 << false
            << QByteArray("6a98572ea4d517046f675863a0f952bc4762476b817c2fbaf12aef88fa1804c2");
        QTest::newRow("sqlite 004-calendar-feeds")
            << 3 << true
            << QByteArray("251408fe7474ce279a9a0a1083a5bb22c6dc8d515bf98574aac267b099540bb3");
        QTest::newRow("postgresql 004-calendar-feeds")
            << 3 << false
            << QByteArray("251408fe7474ce279a9a0a1083a5bb22c6dc8d515bf98574aac267b099540bb3");
        QTest::newRow("sqlite 005-shared-counters")
            << 4 << true
            << QByteArray("ee5eeeff0b3282e6afc1562ca8cd54e2a417e1a7e1f1a49c6ff7003b834ca05e");
        QTest::newRow("postgresql 005-shared-counters")
            << 4 << false
            << QByteArray("6528dc6cf2454ebc48409d7ed5628392cd81fef9ccfceed6625bb89ce9c2a80a");
        QTest::newRow("sqlite 006-idempotency-scope-rows")
            << 5 << true
            << QByteArray("0b5b01077f59dbce9a8a2be5183c8676c02255a34e096735448078b3bd70d9fd");
        QTest::newRow("postgresql 006-idempotency-scope-rows")
            << 5 << false
            << QByteArray("94a76a7575b5906f48392e08dc64e4be240ceb9042c26fd1613df50cbd16e6f0");
        QTest::newRow("sqlite 007-meeting-changes")
            << 6 << true
            << QByteArray("b27a1ef3947c401fb94d9feb386450e1189a32105a2f8caa78e1025a951fe0e4");
        QTest::newRow("postgresql 007-meeting-changes")
            << 6 << false
            << QByteArray("4b87cae7b481ee49492d638e6aeddbfadc8c19cc1d20460e05da172ca12adf50");
        QTest::newRow("sqlite 008-arrivals-and-squad-invitations")
            << 7 << true
            << QByteArray("a1fdc52aaf60e18fb0debd0efa003dadc125da4eed7be199e398283c97e253bb");
        QTest::newRow("postgresql 008-arrivals-and-squad-invitations")
            << 7 << false
            << QByteArray("22d96b578b0611eda2f455ae8eeff17709506db804c3b0b7fbd8eac18032e362");
        QTest::newRow("sqlite 009-settlements")
            << 8 << true
            << QByteArray("e559640f1b3e272d5677347855a393c94f16bcd417eec081116ae35f35a58a37");
        QTest::newRow("postgresql 009-settlements")
            << 8 << false
            << QByteArray("e559640f1b3e272d5677347855a393c94f16bcd417eec081116ae35f35a58a37");
        QTest::newRow("sqlite 010-message-history")
            << 9 << true
            << QByteArray("b8c463c886c3a893ed544352db976c240e136376f3e94c7430396c22cda3a287");
        QTest::newRow("postgresql 010-message-history")
            << 9 << false
            << QByteArray("b8c463c886c3a893ed544352db976c240e136376f3e94c7430396c22cda3a287");
        QTest::newRow("sqlite 012-snapshot-indexes")
            << 10 << true
            << QByteArray("5435b52a3672f55ffbb8d5833cd5cfe2126c8da0b187c80890a86d590750c673");
        QTest::newRow("postgresql 012-snapshot-indexes")
            << 10 << false
            << QByteArray("5435b52a3672f55ffbb8d5833cd5cfe2126c8da0b187c80890a86d590750c673");
    }
    void theShippedStepsKeepTheirText() {
        QFETCH(int, step);
        QFETCH(bool, sqlite);
        QFETCH(QByteArray, sha256);
        // Indexing does not check its range, so a removed step has to be caught here. A negative
        // step would turn into a huge number and fail as well.
        QVERIFY(static_cast<std::size_t>(step) < schemaMigrations().size());
        const Migration& migration = schemaMigrations()[step];
        // Even a change of whitespace or of a comment inside the SQL gives another hash. A change
        // to the schema therefore belongs in a new step at the end of the list.
        QCOMPARE(
            QByteArray::fromStdString(sha256Hex(sqlite ? migration.sqlite : migration.postgresql)),
            sha256);
    }

    // Migrations only ever append: a database the previous release made keeps its rows, gains
    // what the newest step adds, and the storage works on it.
    void aDatabaseOfThePreviousReleaseIsUpgraded() {
        // Declared first so that it is destroyed last, after the databases opened below have
        // closed their file.
        QTemporaryDir directory;
        const std::filesystem::path file = directory.filePath("rondevo.db").toStdString();
        const auto schema = rondevo::testdb::postgresSchemaIfAsked();
        if (schema)
            makePreviousReleasePostgres(schema->url());
        else
            makePreviousReleaseSqlite(file);
        // A failed check in the helper returns only from the helper. Without this test the code
        // would carry on with a half-made database and report misleading errors.
        if (QTest::currentTestFailed())
            return;

        const auto database = openDatabase(schema ? schema->url() : std::string(), file);
        // Opening the database is what runs the missing step, taking the version from size - 1 to
        // size.
        QCOMPARE(database->schemaVersion(), static_cast<int>(schemaMigrations().size()));
        SqlAccountStorage accounts(*database);
        SqlRondevoStorage rondevo(*database);
        // The session and user were inserted before the upgrade, so finding them shows that their
        // rows survived it.
        QCOMPARE(accounts.findSession("hash-1")->userId, std::string("u-1"));
        // The row holds the address in lower case, so this also shows that the lookup ignores case
        // on the upgraded database.
        QCOMPARE(accounts.findUserByEmail("MAI@example.test")->id, std::string("u-1"));
        QVERIFY(rondevo.placesJson()->find("\"place-1\"") != std::string::npos);

        const std::uint64_t version = rondevo.dataVersion();
        rondevo.setName("u-1", "Mai Tran", "MT");
        // Only a difference is required, not a higher number: a write has to change the version so
        // that readers can tell the data is no longer the same.
        QVERIFY(rondevo.dataVersion() != version);
        rondevo.addPlaces({testPlace("place-2")});
        QVERIFY(rondevo.placesJson()->find("\"place-2\"") != std::string::npos);
        // The clock is fixed, so the 60-second window cannot run out between the two calls. With a
        // limit of 1 for the key, the first is allowed and the second refused.
        RateLimiter limiter(
            *database, "upgrade", [] { return Instant{}; }, std::chrono::seconds(60));
        QVERIFY(limiter.allow({{"k", 1}}));
        QVERIFY(!limiter.allow({{"k", 1}}));

        // Opening it again finds nothing left to do.
        const auto again = openDatabase(schema ? schema->url() : std::string(), file);
        QCOMPARE(again->schemaVersion(), static_cast<int>(schemaMigrations().size()));
    }

    // A database a newer server has already taken further is refused, not read and written.
    void aDatabaseOfANewerServerIsRefused() {
        QTemporaryDir directory;
        const std::filesystem::path file = directory.filePath("rondevo.db").toStdString();
        const auto schema = rondevo::testdb::postgresSchemaIfAsked();
        const std::string url = schema ? schema->url() : std::string();
        // One more than the number of steps known here: with 11 steps the database claims version
        // 12.
        const int newer = static_cast<int>(schemaMigrations().size()) + 1;
        {
            // The inner scope closes this database before it is opened again below, so the second
            // opening has to read the version afresh.
            const auto database = openDatabase(url, file);
            // The version is raised where each engine keeps it: in a table for PostgreSQL, in the
            // file's user_version for SQLite. No tables are changed, so the number alone must
            // cause the refusal.
            database->lock().exec(schema ? "UPDATE schema_version SET version = " +
                                               std::to_string(newer)
                                         : "PRAGMA user_version=" + std::to_string(newer));
        }
        try {
            openDatabase(url, file);
            // QFAIL records the failure and returns instead of throwing, so the handler below
            // cannot swallow it.
            QFAIL("opened a database of a newer server");
        } catch (const DatabaseError& error) {
            // Other database problems may raise the same error type, so the text is checked to be
            // sure the version was the reason.
            QVERIFY2(QString(error.what()).contains("newer than the"), error.what());
        }
    }
};

// Makes this a test program of its own, with its own main function, which runs the private slots
// and once per row those that have a _data partner.
QTEST_GUILESS_MAIN(RondevoStorageTest)
#include "tst_rondevo_storage.moc"
