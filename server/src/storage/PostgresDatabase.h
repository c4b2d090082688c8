#pragma once

#include "storage/Database.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace rondevo::server {

// A PostgreSQL database shared by any number of server processes. Each thread that locks it
// borrows a connection of its own from a pool, so readers run side by side; writers take a
// transaction-wide advisory lock, one at a time across every process, as SQLite would make
// them. Nothing about the data is kept in this process: what one server stores, every other
// one reads at once.
//
// Announced changes travel as notifications on the channel `rondevo_changes.<schema>`, sent
// inside the writing transaction (so delivered when it commits, dropped when it rolls back); one
// connection of each process listens on it and hands what arrives, the process's own writes
// included, to changes(). When that connection breaks it connects again, doubling its pause up to
// 30 s, and then tells the feed that changes may have been missed.
class PostgresDatabase : public Database {
public:
    // `url` as libpq takes it ("postgresql://user@host:port/name?options=…"). Connects once to
    // check it and brings the schema up to date, whichever of the servers starting together
    // gets there first.
    explicit PostgresDatabase(std::string url);
    ~PostgresDatabase() override;

    int schemaVersion() override;
    // A counter in the database that every committed write to the stored data moves (see the
    // schema), read in its own statement: it changes together with the data it stands for.
    std::uint64_t changeCount() override;

protected:
    DatabaseConnection& acquire() override;
    void release(DatabaseConnection& connection) override;

private:
    class Connection;
    struct Held {
        std::unique_ptr<Connection> connection;
        int depth = 0;
    };

    void migrate();
    // The listening connection's thread: waits on its socket and on stopListening_.
    void listen();
    void firstAttemptOver();

    std::string url_;
    std::mutex mutex_; // guards what follows
    std::vector<std::unique_ptr<Connection>> idle_;
    std::unordered_map<std::thread::id, Held> held_;

    int stopListening_ = -1; // an eventfd: written once when the database closes
    std::condition_variable listening_;
    bool listenerTried_ = false; // the first attempt to listen is over, whatever came of it
    std::thread listener_;
};

} // namespace rondevo::server
