/*
 * Subscribes a recording listener to a database's change feed and compares what it hears with what
 * transactions did: commit, roll back or nest. Scratch ties a temporary database to the recorder,
 * which the feed may fill from another thread, so the tests poll for an expected change instead of
 * reading at once. A marker announced last closes the wait, and a change that has not come by then
 * counts as untold. The tests of the text form work on Change alone, without a database.
 */
#include "live/Change.h"
#include "live/ChangeFeed.h"
#include "storage/PostgresDatabase.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <QTest>

#include <mutex>
#include <stdexcept>
#include <vector>

using namespace rondevo::server;
using namespace rondevo::server::testing;

namespace {

// What a listener was told, from whichever thread told it.
class Heard {
public:
    void add(const Change& change) {
        std::lock_guard guard(mutex_);
        changes_.push_back(change);
    }
    void lost() {
        std::lock_guard guard(mutex_);
        ++losses_;
    }
    // Returns a copy made under the lock, so that a test can walk through it while further changes
    // arrive.
    std::vector<Change> changes() const {
        std::lock_guard guard(mutex_);
        return changes_;
    }
    int losses() const {
        std::lock_guard guard(mutex_);
        return losses_;
    }
    // Takes no lock of its own: changes() locks the mutex, and a std::mutex locked twice by one
    // thread would not be released.
    bool has(const Change& change) const {
        const auto all = changes();
        return std::find(all.begin(), all.end(), change) != all.end();
    }

private:
    // Mutable because the const readers have to lock it too.
    mutable std::mutex mutex_;
    std::vector<Change> changes_;
    int losses_ = 0;
};

// The order of the members matters. The directory exists before the database file in it, and heard
// before the subscription whose callbacks write to it; destruction runs the other way, so the
// subscription goes first. The callbacks capture this, so a Scratch has to stay where it was made.
struct Scratch {
    QTemporaryDir directory;
    TestDatabase database{std::filesystem::path(directory.path().toStdString()) / "feed.db"};
    Heard heard;
    ChangeFeed::Subscription subscription = database->changes().subscribe(
        [this](const Change& change) { heard.add(change); }, [this] { heard.lost(); });
};

// Of another kind than the squad change under test, so that the two cannot be confused when the
// list is searched.
const Change marker = Change::profile("marker");

} // namespace

// What storage writes announce reaches the feed once the write is committed, and never when
// it is rolled back; with PostgreSQL through the database, from whichever connection wrote.
class ChangeFeedTest : public QObject {
    Q_OBJECT

private slots:
    void changesTravelAsSmallTexts_data() {
        QTest::addColumn<int>("index");
        const std::vector<Change> all = changes();
        // A row carries only an index; the test calls changes() again and picks by it, so that
        // list has to keep the same order from call to call.
        for (int i = 0; i < int(all.size()); ++i)
            QTest::addRow("%s", std::string(kindName(all[i].kind)).c_str()) << i;
    }
    void changesTravelAsSmallTexts() {
        QFETCH(int, index);
        const Change change = changes()[index];
        const std::string text = change.encode();
        QVERIFY(text.size() < 200);
        QVERIFY(text.find('\n') == std::string::npos);
        // The round trip has to give back an equal change; decode returns an optional, hence the
        // wrapped expectation.
        QCOMPARE(Change::decode(text), std::optional(change));
    }

    // The rows fail at different depths: no text, no JSON, an object whose "k" is unknown or
    // absent, and JSON that is not an object. Each has to come back as an empty optional, since an
    // exception would fail the test.
    void textsThatAreNoChangeDecodeToNone_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("not JSON") << "squad:1";
        QTest::newRow("unknown kind") << R"({"k":"everything","i":"1"})";
        QTest::newRow("no kind") << R"({"i":"1"})";
        QTest::newRow("array") << R"(["squad"])";
    }
    void textsThatAreNoChangeDecodeToNone() {
        QFETCH(QString, text);
        QCOMPARE(Change::decode(text.toStdString()), std::nullopt);
    }

    // A session is told apart by a short key of its token's hash, never by the token.
    void aSessionIsKeyedByAShortPartOfItsHash() {
        // As long as a SHA-256 hash in hexadecimal, 64 characters.
        const std::string hash(64, 'a');
        const Change ended = Change::sessionEnded(hash);
        // The id equals sessionKey of the same hash, so code that knows the hash can work out the
        // key and recognise its session.
        QCOMPARE(ended.id, Change::sessionKey(hash));
        QVERIFY(ended.id.size() < hash.size());
        QVERIFY(ended.user.empty());
    }

    // Each row: what the transaction does; whether its change is told (the marker, committed
    // after it, always is: once it arrives, everything before it has).
    void aChangeIsToldOnlyOnceItsWriteCommits_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("told");
        QTest::newRow("outside a transaction") << "alone" << true;
        QTest::newRow("committed transaction") << "commit" << true;
        QTest::newRow("rolled back") << "rollback" << false;
        QTest::newRow("savepoint rolled back, outer committed") << "inner rollback" << false;
        QTest::newRow("savepoint kept, outer rolled back") << "outer rollback" << false;
        QTest::newRow("savepoint kept, outer committed") << "nested commit" << true;
    }
    void aChangeIsToldOnlyOnceItsWriteCommits() {
        QFETCH(QString, shape);
        QFETCH(bool, told);
        Scratch scratch;
        Database& database = *scratch.database;
        const Change change = Change::squad("squad-1", "message");
        // Throwing out of a transaction's body is how these cases roll it back; the catch around
        // the whole choice swallows the exception so that the marker is still announced.
        const auto fail = [] { throw std::runtime_error("rolled back"); };
        try {
            if (shape == "alone") {
                database.announce(change);
            } else if (shape == "commit") {
                database.transaction([&](Database::Lock& lock) {
                    lock.announce(change);
                    // Not before the commit: a listener then reads what the change says.
                    QVERIFY(scratch.heard.changes().empty());
                });
            } else if (shape == "rollback") {
                database.transaction([&](Database::Lock& lock) {
                    lock.announce(change);
                    fail();
                });
            } else if (shape == "inner rollback" || shape == "nested commit") {
                // The inner exception is caught inside the outer body, so only the savepoint is
                // undone and the outer transaction goes on to commit.
                database.transaction([&](Database::Lock&) {
                    try {
                        database.transaction([&](Database::Lock& lock) {
                            lock.announce(change);
                            if (shape == "inner rollback")
                                fail();
                        });
                    } catch (const std::runtime_error&) {
                    }
                });
            } else {
                // Here the inner transaction ends normally and the outer one throws afterwards,
                // which must take the already finished inner announcement with it.
                database.transaction([&](Database::Lock&) {
                    database.transaction([&](Database::Lock& lock) { lock.announce(change); });
                    fail();
                });
            }
        } catch (const std::runtime_error&) {
        }
        database.announce(marker);
        QTRY_VERIFY(scratch.heard.has(marker));
        const auto all = scratch.heard.changes();
        // A told change and the marker make 2, an untold one leaves the marker alone, 1. The exact
        // size also catches a change told twice, and the check of the front shows that the order
        // was kept.
        QCOMPARE(all.size(), std::size_t(told ? 2 : 1));
        if (told)
            QCOMPARE(all.front(), change);
    }

    // The listening connection cut off: it connects again, says that changes may have been
    // missed, and goes on telling them.
    void aLostListenerComesBackAndSaysSo() {
        Scratch scratch;
        if (!dynamic_cast<PostgresDatabase*>(&*scratch.database))
            QSKIP("only PostgreSQL has a listening connection");
        Database& database = *scratch.database;
        // Hearing the marker first proves that the listening connection is up before it is cut;
        // otherwise there might be nothing to terminate.
        database.announce(marker);
        QTRY_VERIFY(scratch.heard.has(marker));
        {
            // pg_stat_activity shows the last statement of an idle connection, so the listener is
            // found by its LISTEN. The block gives the lock back before the test waits for the
            // reconnection.
            auto lock = database.lock();
            lock.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                      "WHERE query LIKE 'LISTEN %' AND pid <> pg_backend_pid()");
        }
        // The next change is announced only after the loss was reported, because PostgreSQL does
        // not keep notifications for a connection that was not listening when they were sent.
        QTRY_VERIFY_WITH_TIMEOUT(scratch.heard.losses() == 1, 15000);
        const Change after = Change::meeting("meeting-1", "poll");
        database.announce(after);
        QTRY_VERIFY(scratch.heard.has(after));
    }

private:
    // One sample for each kind of change the text tests cover; a new kind is tested only once it
    // is added here.
    static std::vector<Change> changes() {
        return {Change::squad("squad-1", "members"),
                Change::meeting("meeting-1", "cancelled"),
                Change::position("meeting-1", "user-1"),
                Change::notification("user-1"),
                Change::profile("user-1"),
                Change::sessionEnded(std::string(64, 'f')),
                Change::sessionsEnded("user-1")};
    }
};

QTEST_GUILESS_MAIN(ChangeFeedTest)
#include "tst_change_feed.moc"
