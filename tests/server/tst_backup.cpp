/*
 * Takes a backup of a server's data directory while that server is still answering writes, then
 * starts a second server on the copy and asks it for the same data. A writer thread posts squads
 * and counts the 200 answers, and readings of that counter around the backup bound what the copy
 * may hold. With PostgreSQL the database lies outside the data directory, so no database file is
 * expected and both servers use one database. The refusal test calls the same function with
 * destinations it has to turn down.
 */
#include "RondevoHarness.h"
#include "app/DataDirectory.h"
#include "records/Squad.h"
#include "storage/Backup.h"
#include "storage/Database.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <fstream>
#include <thread>

using namespace rondevo;
using namespace rondevo::server;
using namespace rondevo::server::testing;
namespace fs = std::filesystem;

namespace {

// Posted unchanged by each write: the test relies on equal names still making separate squads, so
// that the squads served can be compared with the count of 200 answers.
const std::string squadBody =
    R"({"name":"Saturday coffee","emoji":"☕","description":"","color":"#7C3AED","memberIds":[]})";

// Empty for PostgreSQL, which has no file to copy; the report is then expected to say that no
// database was copied.
std::optional<fs::path> sqliteFileOf(const Options& options) {
    if (isPostgresUrl(options.database))
        return std::nullopt;
    return sqliteDatabaseFile(options.dataDirectory);
}

} // namespace

// A backup of a running server: what it copies, and that a server started on the copy serves
// what was written before it began.
class BackupTest : public QObject {
    Q_OBJECT

private slots:
    void aCopyTakenUnderWritesServesASecondServer() {
        RondevoHarness first;
        const auto mai = first.signIn("mai");
        std::atomic<bool> stop = false;
        std::atomic<int> acknowledged = 0;
        // The thread holds references to the locals above, so it has to be joined before they go
        // out of scope.
        std::thread writer([&] {
            while (!stop)
                if (first.call("POST", "/api/rondevo/squads", mai.token, squadBody).status == 200)
                    ++acknowledged;
        });
        QTRY_VERIFY_WITH_TIMEOUT(acknowledged >= 5, 20000);
        // Read before the backup starts, so each squad counted here has already been answered with
        // 200 and belongs in the copy. With 7 counted here, a copy holding 6 has lost an
        // acknowledged write.
        const int beforeBackup = acknowledged;
        QTemporaryDir backups;
        const fs::path copy = fs::path(backups.path().toStdString()) / "copy";
        const BackupReport report =
            backupDataDirectory(first.options().dataDirectory, sqliteFileOf(first.options()), copy);
        const int afterBackup = acknowledged;
        // Had the backup left the database locked, the counter would stay at this value and the
        // wait would time out.
        QTRY_VERIFY_WITH_TIMEOUT(acknowledged > afterBackup, 20000); // the writes went on
        stop = true;
        // After the join the count is final, which the exact comparison for PostgreSQL further
        // down needs.
        writer.join();

        const bool inPostgres = isPostgresUrl(first.options().database);
        QCOMPARE(report.databaseCopied, !inPostgres);
        QCOMPARE(fs::exists(copy / "rondevo.db"), !inPostgres);
        for (const char* entry : {"secret.key", "tls"})
            QVERIFY2(std::find(report.otherEntries.begin(), report.otherEntries.end(), entry) !=
                         report.otherEntries.end(),
                     entry);
        QCOMPARE(fileContents(copy / "secret.key"),
                 fileContents(first.options().dataDirectory / "secret.key"));
        // The mask keeps only the bits of group and others: a folder of mode 0700 gives none,
        // while 0750 would leave 0050 and fail.
        QCOMPARE(fs::status(copy).permissions() & (fs::perms::group_all | fs::perms::others_all),
                 fs::perms::none);

        RondevoHarness second([&](Options& options) {
            options.dataDirectory = copy;
            options.database = first.options().database;
        });
        // The same authority, so that clients keep trusting the server on the copy.
        QCOMPARE(fileContents(second.server().caCertificate()),
                 fileContents(first.server().caCertificate()));
        // The token was issued by the first server and nobody signs in on the second, so a 200
        // also shows that the session came along.
        const Reply squads = second.call("GET", "/api/rondevo/squads", mai.token);
        QCOMPARE(squads.status, 200);
        const int kept = int(SquadData::fromJson(squads.body).squads.size());
        if (inPostgres) {
            QCOMPARE(kept, int(acknowledged)); // one database, not copied
        } else {
            // Everything acknowledged before the copy began, nothing after it ended.
            QVERIFY2(kept >= beforeBackup && kept <= afterBackup,
                     qPrintable(QStringLiteral("%1 squads, %2 before the backup, %3 after it")
                                    .arg(kept)
                                    .arg(beforeBackup)
                                    .arg(afterBackup)));
        }
    }

    void refusesAFolderInUse_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder with files") << "full"
                                             << "is not empty";
        QTest::newRow("inside the data directory") << "inside"
                                                   << "inside the data directory";
    }
    void refusesAFolderInUse() {
        QFETCH(QString, where);
        QFETCH(QString, reason);
        RondevoHarness server;
        const fs::path data = server.options().dataDirectory;
        QTemporaryDir backups;
        fs::path destination = fs::path(backups.path().toStdString()) / "full";
        if (where == "full") {
            fs::create_directories(destination);
            std::ofstream(destination / "earlier-backup.txt") << "keep me";
        } else {
            // This folder does not exist yet, so only its place can be the reason for the refusal,
            // not its contents.
            destination = data / "backup";
        }
        try {
            backupDataDirectory(data, sqliteFileOf(server.options()), destination);
            QFAIL("backed up into a folder in use");
        } catch (const std::runtime_error& error) {
            QVERIFY2(QString(error.what()).contains(reason), error.what());
        }
        // A refusal has to come before anything is written: the earlier file keeps its text, and
        // the folder inside the data directory is not even created.
        if (where == "full")
            QCOMPARE(fileContents(destination / "earlier-backup.txt"), std::string("keep me"));
        else
            QVERIFY(!fs::exists(destination));
    }
};

QTEST_GUILESS_MAIN(BackupTest)
#include "tst_backup.moc"
