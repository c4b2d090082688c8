#include "storage/SqliteDatabase.h"

#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <latch>
#include <thread>

using namespace rondevo::server;
using namespace std::chrono_literals;

namespace {

struct Scratch {
    QTemporaryDir folder;
    SqliteDatabase database{(folder.path() + "/rondevo.sqlite").toStdString()};

    Scratch() { database.lock().exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"); }

    std::int64_t count() {
        Database::Lock held = database.lock();
        Statement rows = held.prepare("SELECT COUNT(*) FROM notes");
        rows.step();
        return rows.integer(0);
    }
};

} // namespace

// How the server's threads share one SQLite file: one writer at a time, readers beside it.
class SqliteDatabaseTest : public QObject {
    Q_OBJECT

private slots:
    // A query runs while another thread is inside a write transaction, and sees the last
    // commit; the write, once committed, is seen by the next query.
    void queriesDoNotWaitForAWriter() {
        Scratch scratch;
        scratch.database.lock().exec("INSERT INTO notes (text) VALUES ('first')");
        std::latch inside(1);
        std::promise<void> readDone;
        std::thread writer([&] {
            scratch.database.transaction([&](Database::Lock& held) {
                held.prepare("INSERT INTO notes (text) VALUES (?1)").bindAll("second").step();
                inside.count_down();
                // Held open until the reader has read, or for good if it cannot.
                readDone.get_future().wait_for(10s);
            });
        });
        inside.wait();
        auto read = std::async(std::launch::async, [&] { return scratch.count(); });
        const bool answered = read.wait_for(5s) == std::future_status::ready;
        readDone.set_value();
        writer.join();
        QVERIFY2(answered, "the query waited for the writer's transaction");
        QCOMPARE(read.get(), 1);
        QCOMPARE(scratch.count(), 2);
    }

    // What writes goes to the writing connection, however it is spelt, and a transaction
    // reads what it has written before it commits.
    void writesAndTransactionsUseTheWriter() {
        Scratch scratch;
        const std::uint64_t before = scratch.database.changeCount();
        scratch.database.lock()
            .prepare("WITH text(value) AS (SELECT 'from a query') "
                     "INSERT INTO notes (text) SELECT value FROM text")
            .step();
        QCOMPARE(scratch.count(), 1);
        QVERIFY(scratch.database.changeCount() > before);

        const std::int64_t seenInside = scratch.database.transaction([&](Database::Lock& held) {
            held.exec("INSERT INTO notes (text) VALUES ('in a transaction')");
            return scratch.count();
        });
        QCOMPARE(seenInside, 2);
    }

    // The data version counts only what is committed, so that what is read after it holds every
    // write it counts, and reading it does not wait for a writer under way.
    void theChangeCountMovesOnceAWriteIsCommitted() {
        Scratch scratch;
        const std::uint64_t before = scratch.database.changeCount();
        std::latch inside(1);
        std::promise<void> finish;
        std::thread writer([&] {
            scratch.database.transaction([&](Database::Lock& held) {
                held.exec("INSERT INTO notes (text) VALUES ('pending')");
                inside.count_down();
                finish.get_future().wait_for(10s);
            });
        });
        inside.wait();
        auto during =
            std::async(std::launch::async, [&] { return scratch.database.changeCount(); });
        const bool answered = during.wait_for(5s) == std::future_status::ready;
        finish.set_value();
        writer.join();
        QVERIFY2(answered, "reading the data version waited for the writer");
        QCOMPARE(during.get(), before);
        QVERIFY(scratch.database.changeCount() > before);
        QCOMPARE(scratch.count(), 1);
    }
};

QTEST_GUILESS_MAIN(SqliteDatabaseTest)
#include "tst_sqlite_database.moc"
