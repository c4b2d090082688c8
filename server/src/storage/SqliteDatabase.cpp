#include "storage/SqliteDatabase.h"

#include "storage/Schema.h"

#include <functional>
#include <sqlite3.h>
#include <unordered_map>

namespace rondevo::server {

namespace {

[[noreturn]] void fail(sqlite3* db, int code, std::string_view what) {
    std::string message =
        std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    if ((code & 0xff) == SQLITE_CONSTRAINT)
        throw ConstraintError(message);
    throw DatabaseError(message);
}

void check(sqlite3* db, int code, std::string_view what) {
    if (code != SQLITE_OK)
        fail(db, code, what);
}

sqlite3_stmt* compiled(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    const int code =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(db, code, "prepare");
    }
    return statement;
}

class SqliteStatement : public StatementBackend {
public:
    // What becomes of the compiled statement once this is done with it.
    using Recycle = std::function<void(sqlite3_stmt*)>;

    SqliteStatement(sqlite3* db, sqlite3_stmt* statement, Recycle recycle)
        : db_(db)
        , statement_(statement)
        , recycle_(std::move(recycle)) {}
    ~SqliteStatement() override {
        if (recycle_)
            recycle_(statement_);
        else
            sqlite3_finalize(statement_);
    }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int index, SqlValue value) override {
        const int code = std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>)
                    return sqlite3_bind_null(statement_, index);
                else if constexpr (std::is_same_v<T, std::int64_t>)
                    return sqlite3_bind_int64(statement_, index, v);
                else if constexpr (std::is_same_v<T, double>)
                    return sqlite3_bind_double(statement_, index, v);
                else
                    return sqlite3_bind_text64(statement_, index, v.data(), v.size(),
                                               SQLITE_TRANSIENT, SQLITE_UTF8);
            },
            value);
        check(db_, code, "bind");
    }

    bool step() override {
        const int code = sqlite3_step(statement_);
        if (code == SQLITE_ROW)
            return true;
        if (code == SQLITE_DONE)
            return false;
        fail(db_, code, "step");
    }

    void reset() override {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

    bool isNull(int column) const override {
        return sqlite3_column_type(statement_, column) == SQLITE_NULL;
    }
    std::int64_t integer(int column) const override {
        return sqlite3_column_int64(statement_, column);
    }
    double real(int column) const override { return sqlite3_column_double(statement_, column); }
    std::string text(int column) const override {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return data ? std::string(
                          data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                    : std::string();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_;
    Recycle recycle_;
};

} // namespace

Statement sqliteStatement(sqlite3* db, std::string_view sql) {
    return Statement(std::make_unique<SqliteStatement>(db, compiled(db, sql), nullptr));
}

class SqliteDatabase::Connection : public DatabaseConnection {
public:
    Connection(const std::filesystem::path& file, std::recursive_mutex& mutex)
        : mutex_(mutex) {
        const int code = sqlite3_open_v2(
            file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
            nullptr);
        if (code != SQLITE_OK) {
            const std::string message =
                "cannot open " + file.string() + ": " + sqlite3_errstr(code);
            sqlite3_close(db_);
            throw DatabaseError(message);
        }
        sqlite3_busy_timeout(db_, 5000);
    }
    ~Connection() override {
        for (const auto& [sql, statement] : idle_)
            sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    // Statements are compiled once and kept for the next use of the same text: the server
    // runs the same few dozen again and again.
    std::unique_ptr<StatementBackend> prepare(std::string_view sql) override {
        std::string text(sql);
        sqlite3_stmt* statement = nullptr;
        if (const auto kept = idle_.find(text); kept != idle_.end()) {
            statement = kept->second;
            idle_.erase(kept);
        } else {
            statement = compiled(db_, sql);
        }
        return std::make_unique<SqliteStatement>(
            db_, statement, [this, text = std::move(text)](sqlite3_stmt* done) {
                // Held already, unless the statement outlived its Lock.
                std::lock_guard held(mutex_);
                sqlite3_reset(done);
                sqlite3_clear_bindings(done);
                if (idle_.size() < maxKeptStatements)
                    idle_.emplace(text, done);
                else
                    sqlite3_finalize(done);
            });
    }

    void exec(std::string_view sql) override {
        const std::string text(sql);
        char* message = nullptr;
        const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
        if (code != SQLITE_OK) {
            const std::string what = message ? message : sqlite3_errstr(code);
            sqlite3_free(message);
            if ((code & 0xff) == SQLITE_CONSTRAINT)
                throw ConstraintError(what);
            throw DatabaseError(what);
        }
    }

    std::int64_t changes() const override { return sqlite3_changes64(db_); }
    void begin() override { exec("BEGIN IMMEDIATE"); }
    std::uint64_t totalChanges() const {
        return static_cast<std::uint64_t>(sqlite3_total_changes64(db_));
    }

private:
    static constexpr std::size_t maxKeptStatements = 256;

    sqlite3* db_ = nullptr;
    std::recursive_mutex& mutex_; // the database's, which guards idle_ too
    std::unordered_multimap<std::string, sqlite3_stmt*> idle_;
};

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file)
    : connection_(std::make_unique<Connection>(file, mutex_)) {
    connection_->exec(
        "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;");
    migrate();
}

SqliteDatabase::~SqliteDatabase() = default;

DatabaseConnection& SqliteDatabase::acquire() {
    mutex_.lock();
    return *connection_;
}

void SqliteDatabase::release(DatabaseConnection&) {
    mutex_.unlock();
}

std::uint64_t SqliteDatabase::changeCount() {
    // Transactions hold the connection from BEGIN to COMMIT, so taking it here waits them out.
    Lock held = lock();
    return connection_->totalChanges();
}

int SqliteDatabase::schemaVersion() {
    Lock held = lock();
    Statement version = held.prepare("PRAGMA user_version");
    version.step();
    return static_cast<int>(version.integer(0));
}

// Applies, in order and each in its own transaction, the migrations this file has not seen.
// user_version records how many have been applied.
void SqliteDatabase::migrate() {
    const auto& steps = schemaMigrations();
    refuseNewerSchema(schemaVersion());
    for (int version = schemaVersion(); version < static_cast<int>(steps.size()); ++version) {
        try {
            transaction([&](Lock& held) {
                held.exec(steps[version].sqlite);
                held.exec("PRAGMA user_version=" + std::to_string(version + 1));
            });
        } catch (const DatabaseError& error) {
            throw DatabaseError("schema migration " + std::to_string(version + 1) + ": " +
                                error.what());
        }
    }
}

} // namespace rondevo::server
