#pragma once

#include "storage/Database.h"

#include <filesystem>
#include <mutex>
#include <string_view>

struct sqlite3;

namespace rondevo::server {

// A statement on a raw SQLite handle, for files the server only reads (map tiles).
Statement sqliteStatement(sqlite3* db, std::string_view sql);

// One SQLite database file in WAL mode with foreign keys on, behind one connection that the
// server's threads take in turn.
class SqliteDatabase : public Database {
public:
    // Opens (creating if needed) and brings the schema up to date.
    explicit SqliteDatabase(const std::filesystem::path& file);
    ~SqliteDatabase() override;

    int schemaVersion() override;
    // Rows inserted, changed or deleted through this connection since it opened, counted once
    // no other thread is inside a transaction: it grows with every write (rolled-back ones
    // included), and all of them are committed or undone by the time it is read.
    std::uint64_t changeCount() override;
    bool countsEveryWrite() const override { return true; }

protected:
    DatabaseConnection& acquire() override;
    void release(DatabaseConnection& connection) override;

private:
    class Connection;
    void migrate();

    std::recursive_mutex mutex_;
    std::unique_ptr<Connection> connection_;
};

} // namespace rondevo::server
