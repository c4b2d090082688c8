#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rondevo::server {

// Thrown for any SQLite failure other than a constraint violation.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown when a write breaks a UNIQUE, FOREIGN KEY, CHECK or NOT NULL constraint.
class ConstraintError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// A prepared statement. Values are always bound, never spliced into the SQL text.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the parameters ?1, ?2, … in order.
    template <class... Values>
    Statement& bindAll(const Values&... values) {
        int index = 1;
        (bind(index++, values), ...);
        return *this;
    }
    Statement& bind(int index, std::nullptr_t);
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, std::int64_t{value}); }
    Statement& bind(int index, bool value) { return bind(index, std::int64_t{value ? 1 : 0}); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const std::string& value) {
        return bind(index, std::string_view(value));
    }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    template <class T>
    Statement& bind(int index, const std::optional<T>& value) {
        return value ? bind(index, *value) : bind(index, nullptr);
    }

    // Advances to the next row; false when there is none.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    // Makes the statement ready to run again with new values (for batches).
    Statement& reset();

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;
    std::optional<double> optionalReal(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// One SQLite database file in WAL mode with foreign keys on. Every use goes through lock(),
// which serialises access to the connection from the server's threads. The thread holding the
// connection may lock it again and nest transactions: an inner transaction becomes a savepoint
// of the outer one, so that work made of several storage calls can be all or nothing.
class SqliteDatabase {
public:
    // Opens (creating if needed) and brings the schema up to date.
    explicit SqliteDatabase(const std::filesystem::path& file);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    class Lock {
    public:
        explicit Lock(SqliteDatabase& database);
        Statement prepare(std::string_view sql) { return Statement(db_, sql); }
        void exec(std::string_view sql); // several statements, no parameters
        std::int64_t changes() const;

    private:
        friend class SqliteDatabase;
        std::unique_lock<std::recursive_mutex> lock_;
        sqlite3* db_;
    };

    // Holds the connection for the caller's thread until the Lock is destroyed.
    Lock lock() { return Lock(*this); }

    // Runs `work` inside BEGIN IMMEDIATE … COMMIT (a savepoint inside another transaction),
    // rolling back if it throws.
    template <class Work>
    auto transaction(Work&& work) {
        Lock held = lock();
        const bool outermost = transactionDepth_++ == 0;
        held.exec(outermost ? "BEGIN IMMEDIATE" : "SAVEPOINT nested");
        try {
            if constexpr (std::is_void_v<decltype(work(held))>) {
                work(held);
                held.exec(outermost ? "COMMIT" : "RELEASE nested");
                --transactionDepth_;
            } else {
                auto result = work(held);
                held.exec(outermost ? "COMMIT" : "RELEASE nested");
                --transactionDepth_;
                return result;
            }
        } catch (...) {
            --transactionDepth_;
            held.exec(outermost ? "ROLLBACK" : "ROLLBACK TO nested; RELEASE nested");
            throw;
        }
    }

    int schemaVersion();

    // Rows inserted, changed or deleted through this connection since it opened, counted once
    // no other thread is inside a transaction: it grows with every write (rolled-back ones
    // included), and all of them are committed or undone by the time it is read.
    std::uint64_t changeCount();

private:
    void migrate();

    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;
    int transactionDepth_ = 0; // read and written only by the thread holding mutex_
};

} // namespace rondevo::server
