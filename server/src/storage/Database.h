#pragma once

#include "live/Change.h"
#include "live/ChangeFeed.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace rondevo::server {

// Thrown for any database failure other than a constraint violation.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& what)
        : std::runtime_error(what) {
        raised_.fetch_add(1, std::memory_order_relaxed);
    }
    // How many failures this process has met, for its operator's metrics: a count at the
    // one place every engine's failure passes, whoever catches it.
    static std::uint64_t raisedSoFar() { return raised_.load(std::memory_order_relaxed); }

protected:
    // A constraint violation is an answer the caller expects, not a failure.
    struct Expected {};
    DatabaseError(const std::string& what, Expected)
        : std::runtime_error(what) {}

private:
    static inline std::atomic<std::uint64_t> raised_ = 0;
};

// Thrown when a write breaks a UNIQUE, FOREIGN KEY, CHECK or NOT NULL constraint.
class ConstraintError : public DatabaseError {
public:
    explicit ConstraintError(const std::string& what)
        : DatabaseError(what, Expected{}) {}
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// What a database engine does with one prepared statement.
class StatementBackend {
public:
    virtual ~StatementBackend() = default;
    virtual void bind(int index, SqlValue value) = 0;
    virtual bool step() = 0;
    virtual void reset() = 0;
    virtual bool isNull(int column) const = 0;
    virtual std::int64_t integer(int column) const = 0;
    virtual double real(int column) const = 0;
    virtual std::string text(int column) const = 0;
};

// A prepared statement. Values are always bound, never spliced into the SQL text. SQL is
// written once for every engine: parameters are ?1, ?2, …
class Statement {
public:
    explicit Statement(std::unique_ptr<StatementBackend> backend)
        : backend_(std::move(backend)) {}

    // Binds the parameters ?1, ?2, … in order.
    template <class... Values>
    Statement& bindAll(const Values&... values) {
        int index = 1;
        (bind(index++, values), ...);
        return *this;
    }
    Statement& bind(int index, std::nullptr_t) { return put(index, nullptr); }
    Statement& bind(int index, std::int64_t value) { return put(index, value); }
    Statement& bind(int index, int value) { return put(index, std::int64_t{value}); }
    Statement& bind(int index, bool value) { return put(index, std::int64_t{value ? 1 : 0}); }
    Statement& bind(int index, double value) { return put(index, value); }
    Statement& bind(int index, std::string_view value) { return put(index, std::string(value)); }
    Statement& bind(int index, const std::string& value) { return put(index, value); }
    Statement& bind(int index, const char* value) { return put(index, std::string(value)); }
    template <class T>
    Statement& bind(int index, const std::optional<T>& value) {
        return value ? bind(index, *value) : bind(index, nullptr);
    }

    // Advances to the next row; false when there is none.
    bool step() { return backend_->step(); }
    // Runs a statement that returns no rows.
    void run() {
        while (step()) {
        }
    }
    // Makes the statement ready to run again with new values (for batches).
    Statement& reset() {
        backend_->reset();
        return *this;
    }

    bool isNull(int column) const { return backend_->isNull(column); }
    std::int64_t integer(int column) const { return backend_->integer(column); }
    double real(int column) const { return backend_->real(column); }
    std::string text(int column) const { return backend_->text(column); }
    std::optional<std::string> optionalText(int column) const;
    std::optional<double> optionalReal(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;

private:
    Statement& put(int index, SqlValue value) {
        backend_->bind(index, std::move(value));
        return *this;
    }

    std::unique_ptr<StatementBackend> backend_;
};

// One session with the database engine, used by one thread at a time.
class DatabaseConnection {
public:
    virtual ~DatabaseConnection() = default;
    virtual std::unique_ptr<StatementBackend> prepare(std::string_view sql) = 0;
    // Several statements, no parameters.
    virtual void exec(std::string_view sql) = 0;
    // Rows inserted, changed or deleted by the last statement.
    virtual std::int64_t changes() const = 0;
    // Starts the outermost transaction, which writers take one at a time.
    virtual void begin() = 0;
    // Hands a change to every process sharing the database, delivered when the transaction
    // under way commits (at once outside one) and never when it rolls back; false when the
    // engine cannot, and this process alone is told, after the commit.
    virtual bool relay(std::string_view /*encodedChange*/) { return false; }

    int transactionDepth = 0; // touched only by the thread holding the connection
    // Changes announced inside the transaction under way, told once it commits.
    std::vector<Change> announced;
};

// The server's database, whichever engine keeps it. Every use goes through lock(), which lends
// the calling thread a connection until the Lock is destroyed. The thread holding one may lock
// again and gets the same connection, so transactions nest: an inner transaction becomes a
// savepoint of the outer one, and work made of several storage calls can be all or nothing.
class Database {
public:
    virtual ~Database() = default;

    class Lock {
    public:
        explicit Lock(Database& database)
            : database_(&database)
            , connection_(&database.acquire()) {}
        ~Lock() {
            if (database_)
                database_->release(*connection_);
        }
        Lock(Lock&& other) noexcept
            : database_(std::exchange(other.database_, nullptr))
            , connection_(other.connection_) {}
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        Lock& operator=(Lock&&) = delete;

        Statement prepare(std::string_view sql) { return Statement(connection_->prepare(sql)); }
        void exec(std::string_view sql) { connection_->exec(sql); }
        std::int64_t changes() const { return connection_->changes(); }
        DatabaseConnection& connection() { return *connection_; }
        // Database::announce, for storage code that holds a lock.
        void announce(const Change& change) { database_->announce(change); }

    private:
        Database* database_;
        DatabaseConnection* connection_;
    };

    Lock lock() { return Lock(*this); }

    // Runs `work` as one transaction (a savepoint inside another transaction), rolling back if
    // it throws. Outermost transactions that write are taken one at a time, by every process
    // sharing the database.
    template <class Work>
    auto transaction(Work&& work) {
        Lock held = lock();
        DatabaseConnection& connection = held.connection();
        const bool outermost = connection.transactionDepth++ == 0;
        const std::size_t announcedBefore = connection.announced.size();
        try {
            if (outermost)
                connection.begin();
            else
                held.exec("SAVEPOINT nested");
        } catch (...) {
            --connection.transactionDepth;
            throw;
        }
        try {
            if constexpr (std::is_void_v<decltype(work(held))>) {
                work(held);
                held.exec(outermost ? "COMMIT" : "RELEASE SAVEPOINT nested");
                --connection.transactionDepth;
                if (outermost)
                    tellCommitted(connection);
            } else {
                auto result = work(held);
                held.exec(outermost ? "COMMIT" : "RELEASE SAVEPOINT nested");
                --connection.transactionDepth;
                if (outermost)
                    tellCommitted(connection);
                return result;
            }
        } catch (...) {
            --connection.transactionDepth;
            connection.announced.resize(announcedBefore);
            try {
                held.exec(outermost ? "ROLLBACK"
                                    : "ROLLBACK TO SAVEPOINT nested; RELEASE SAVEPOINT nested");
            } catch (const DatabaseError&) {
                // The connection failed: the engine has dropped the transaction itself.
            }
            throw;
        }
    }

    // Says what a write changed, for everyone who follows the data (ChangeFeed): every storage
    // function that writes calls it next to its statements, one line per thing it changes,
    // e.g. `database_.announce(Change::squad(squadId, "message"))`. Inside a transaction it is
    // told once the outermost one commits, and never if it rolls back; across processes on
    // PostgreSQL too.
    void announce(const Change& change);

    // What this process is told of committed writes, its own and (on PostgreSQL) every other
    // server's.
    ChangeFeed& changes() { return changes_; }

    // How many migrations of the schema list have been applied.
    virtual int schemaVersion() = 0;

    // A number that changes whenever anything stored changes, through this process or any
    // other sharing the database, and that a reader sees change only together with the data:
    // what is read after reading a version holds at least what that version stands for.
    virtual std::uint64_t changeCount() = 0;
    // Whether changeCount() moves with every write to every table, and costs no query: then
    // anything read may be kept for as long as it stays where it was.
    virtual bool countsEveryWrite() const { return false; }

protected:
    // The changes a committed outermost transaction announced, to this process's feed.
    void tellCommitted(DatabaseConnection& connection) noexcept;

    ChangeFeed changes_;

    // The connection lent to the calling thread: the one it already holds, if any.
    virtual DatabaseConnection& acquire() = 0;
    virtual void release(DatabaseConnection& connection) = 0;
};

// Whether a --database argument names PostgreSQL ("postgresql://…" or "postgres://…").
bool isPostgresUrl(std::string_view url);

// Opens PostgreSQL at `url` when it names one, otherwise the SQLite file `sqliteFile`, and
// brings the schema up to date.
std::unique_ptr<Database> openDatabase(const std::string& url,
                                       const std::filesystem::path& sqliteFile);

} // namespace rondevo::server
