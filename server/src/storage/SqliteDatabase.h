#pragma once

#include "storage/Database.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace rondevo::server {

// A statement on a raw SQLite handle, for files the server only reads (map tiles).
Statement sqliteStatement(sqlite3* db, std::string_view sql);

// One SQLite database file in WAL mode with foreign keys on. Writes go through one connection
// that the server's threads take in turn; reads outside a transaction go through connections of
// their own, so that they neither wait for a writer nor hold one up (WAL readers see the last
// commit). A thread keeps what it was lent until its outermost lock ends.
class SqliteDatabase : public Database {
public:
    // Opens (creating if needed) and brings the schema up to date.
    explicit SqliteDatabase(const std::filesystem::path& file);
    ~SqliteDatabase() override;

    int schemaVersion() override;
    // Rows inserted, changed or deleted through the writing connection since it opened, as of
    // the last time a writer let go of it: it grows with every write (rolled-back ones
    // included), counts none that is still under way, and reading it waits for nobody.
    std::uint64_t changeCount() override;
    bool countsEveryWrite() const override { return true; }

protected:
    DatabaseConnection& acquire() override;
    void release(DatabaseConnection& connection) override;

private:
    class Connection;
    class Session;
    void migrate();
    Connection& takeWriter();
    void returnWriter();
    Connection& takeReader();
    void returnReader(Connection& reader);

    const std::filesystem::path file_;
    std::recursive_mutex writerMutex_;
    std::unique_ptr<Connection> writer_;
    std::atomic<std::uint64_t> committedChanges_{0};
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<Connection>> readers_; // every one opened, kept until the end
    std::vector<Connection*> idleReaders_;
    std::mutex sessionsMutex_;
    std::unordered_map<std::thread::id, std::unique_ptr<Session>> sessions_;
};

} // namespace rondevo::server
