/*
 * Copies a server's data directory into a new folder, stopping with an exception at the first
 * failure. The directories are checked before anything is created; then the database, if one is
 * given, goes through copyDatabase, and the remaining entries are copied as plain files.
 * isDatabaseFile ties the two halves together by keeping the database's own files out of the plain
 * copy, where they could be caught in mid-write.
 */
#include "storage/Backup.h"

#include <chrono>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace rondevo::server {

namespace fs = std::filesystem;

namespace {

struct CloseDatabase {
    void operator()(sqlite3* database) const { sqlite3_close(database); }
};
using Connection = std::unique_ptr<sqlite3, CloseDatabase>;

Connection open(const fs::path& file, int flags) {
    sqlite3* database = nullptr;
    const int result = sqlite3_open_v2(file.c_str(), &database, flags, nullptr);
    // Owned before the result is looked at: SQLite usually hands out a handle even when opening
    // fails, and it must be closed once its message has been read.
    Connection connection(database);
    if (result != SQLITE_OK)
        throw std::runtime_error("cannot open " + file.string() + ": " +
                                 (database ? sqlite3_errmsg(database) : sqlite3_errstr(result)));
    // The server's writers hold the lock for a moment at a time; wait for them.
    sqlite3_busy_timeout(database, 10'000);
    return connection;
}

void copyDatabase(const fs::path& source, const fs::path& target) {
    if (!fs::exists(source))
        throw std::runtime_error("no database at " + source.string());
    // Read and write without creating: the backup only reads, but a database in WAL mode
    // needs its shared-memory file, which a read-only connection may not be allowed to make.
    const Connection from = open(source, SQLITE_OPEN_READWRITE);
    const Connection to = open(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup)
        throw std::runtime_error("cannot back up " + source.string() + ": " +
                                 sqlite3_errmsg(to.get()));
    // All pages in one step: a copy of one moment. A writer that holds the lock makes the step
    // answer busy, and the step is tried again.
    int result = SQLITE_OK;
    // At most 200 tries with 50 ms after each, 10 seconds of sleep in all; if the lock never
    // clears, the last busy result fails the SQLITE_DONE test below.
    for (int attempt = 0; attempt < 200; ++attempt) {
        result = sqlite3_backup_step(backup, -1);
        if (result != SQLITE_BUSY && result != SQLITE_LOCKED)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Finishing comes before the throw, since it frees the backup handle and the source connection
    // cannot close while that is open.
    sqlite3_backup_finish(backup);
    if (result != SQLITE_DONE)
        throw std::runtime_error("backing up " + source.string() +
                                 " failed: " + sqlite3_errstr(result));

    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(to.get(), "PRAGMA integrity_check", -1, &check, nullptr);
    // A prepare that failed leaves check null, which counts as unsound; finalizing null does
    // nothing.
    const bool sound =
        check && sqlite3_step(check) == SQLITE_ROW &&
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (!sound)
        throw std::runtime_error("the copy of " + source.string() + " failed its integrity check");
}

// For data.db this matches data.db, data.db-wal, data.db-shm and data.db-journal; a live log
// placed beside the finished copy would not belong to it.
bool isDatabaseFile(const fs::path& entry, const fs::path& sqliteFile) {
    const std::string name = entry.filename().string();
    const std::string database = sqliteFile.filename().string();
    return name == database || name == database + "-wal" || name == database + "-shm" ||
           name == database + "-journal";
}

} // namespace

BackupReport backupDataDirectory(const fs::path& dataDirectory,
                                 const std::optional<fs::path>& sqliteFile,
                                 const fs::path& destination) {
    if (!fs::is_directory(dataDirectory))
        throw std::runtime_error("no data directory at " + dataDirectory.string());
    if (fs::exists(destination) && (!fs::is_directory(destination) || !fs::is_empty(destination)))
        throw std::runtime_error(destination.string() +
                                 " is not empty: a backup goes into a new folder");
    const fs::path target = fs::absolute(destination).lexically_normal();
    const fs::path source = fs::absolute(dataDirectory).lexically_normal();
    // The added slash keeps a sibling apart: /srv/data2 is not inside /srv/data, but
    // /srv/data/backup is, and the copy loop would meet its own output there.
    if (target.native().starts_with(source.native() + "/"))
        throw std::runtime_error("a backup cannot go inside the data directory it copies");
    fs::create_directories(destination);
    // Closed to other users before any data arrives.
    fs::permissions(destination, fs::perms::owner_all);

    BackupReport report;
    if (sqliteFile) {
        copyDatabase(*sqliteFile, destination / sqliteFile->filename());
        fs::permissions(destination / sqliteFile->filename(),
                        fs::perms::owner_read | fs::perms::owner_write);
        report.databaseCopied = true;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(dataDirectory)) {
        if (sqliteFile && isDatabaseFile(entry.path(), *sqliteFile))
            continue;
        std::error_code error;
        // Links are copied as links, and the error code form lets the message name the entry.
        fs::copy(entry.path(), destination / entry.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
        if (error)
            throw std::runtime_error("cannot copy " + entry.path().string() + ": " +
                                     error.message());
        report.otherEntries.push_back(entry.path().filename().string());
    }
    return report;
}

} // namespace rondevo::server
