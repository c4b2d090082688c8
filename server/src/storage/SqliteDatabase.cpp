#include "storage/SqliteDatabase.h"

#include "storage/Schema.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <sqlite3.h>
#include <unordered_map>

namespace rondevo::server {

namespace {

// The low byte of an extended result code is its primary code, so each kind of constraint failure
// becomes a ConstraintError: 2067 (a unique constraint) & 0xff is 19, SQLITE_CONSTRAINT. Without a
// handle, only the general text for the code is available.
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

    // Takes over the compiled statement. The destructor gives it to the recycle function, or
    // finalizes it when that function is empty.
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
    // A copy would hand back or finalize the same compiled statement twice.
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters are numbered from 1, while the columns read below are numbered from 0.
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go as soon as this
    // returns.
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
        // Neither a row nor the end: this includes SQLITE_BUSY, once the connection's busy timeout
        // has run out.
        fail(db_, code, "step");
    }

    void reset() override {
        // The result is ignored because sqlite3_reset repeats the error of the last step, which
        // step() has already thrown. A reset keeps the bindings, so they are cleared separately.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

    bool isNull(int column) const override {
        return sqlite3_column_type(statement_, column) == SQLITE_NULL;
    }
    // A NULL column reads as 0 here and in real(), and as an empty string in text(). Where the
    // difference matters, ask isNull first.
    std::int64_t integer(int column) const override {
        return sqlite3_column_int64(statement_, column);
    }
    double real(int column) const override { return sqlite3_column_double(statement_, column); }
    std::string text(int column) const override {
        // The text is fetched before its length: sqlite3_column_text may convert the value, and
        // sqlite3_column_bytes then counts the converted form. Using that length keeps any NUL
        // bytes inside the text.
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
    // With no recycle function the statement is finalized when destroyed. The handle stays the
    // caller's and must remain open until then.
    return Statement(std::make_unique<SqliteStatement>(db, compiled(db, sql), nullptr));
}

// One handle on the file and the statements compiled on it. Whoever holds it holds its mutex.
class SqliteDatabase::Connection {
public:
    explicit Connection(const std::filesystem::path& file) {
        const int code = sqlite3_open_v2(
            file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
            nullptr);
        if (code != SQLITE_OK) {
            const std::string message =
                "cannot open " + file.string() + ": " + sqlite3_errstr(code);
            // SQLite usually supplies a handle even when opening fails, and it has to be closed.
            // The destructor will not do it, since it does not run for a constructor that throws.
            sqlite3_close(db_);
            throw DatabaseError(message);
        }
        // Waits up to 5000 ms for a lock held by another connection or process before reporting
        // busy.
        sqlite3_busy_timeout(db_, 5000);
    }
    ~Connection() {
        // sqlite3_close refuses a connection that still has statements, so the idle ones are
        // finalized first. Lent statements must be back by now, as their recycle function uses
        // this object.
        for (const auto& [sql, statement] : idle_)
            sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    std::recursive_mutex& mutex() { return mutex_; }

    // Statements are compiled once and kept for the next use of the same text: the server
    // runs the same few dozen again and again.
    std::unique_ptr<StatementBackend> prepare(std::string_view sql) {
        return lend(sql, compiledOrKept(sql));
    }
    // The statement if it only reads, else nothing (and it is not kept here).
    std::unique_ptr<StatementBackend> prepareReading(std::string_view sql) {
        sqlite3_stmt* statement = compiledOrKept(sql);
        if (!sqlite3_stmt_readonly(statement)) {
            // Compiling has run nothing, so the data is untouched; the session compiles the same
            // text again on the writer.
            sqlite3_finalize(statement);
            return nullptr;
        }
        return lend(sql, statement);
    }
    void exec(std::string_view sql) {
        // sqlite3_exec needs a terminating NUL, which a string_view does not promise. It runs
        // every statement in the text, stopping at the first error.
        const std::string text(sql);
        char* message = nullptr;
        const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
        if (code != SQLITE_OK) {
            const std::string what = message ? message : sqlite3_errstr(code);
            // The message was allocated by SQLite and is freed here, after being copied and before
            // the throw.
            sqlite3_free(message);
            if ((code & 0xff) == SQLITE_CONSTRAINT)
                throw ConstraintError(what);
            throw DatabaseError(what);
        }
    }
    std::int64_t changes() const { return sqlite3_changes64(db_); }
    // Ends the read of any statement still stepping, so that the next holder's queries see the
    // latest commit rather than the snapshot such a read keeps open.
    void endReads() {
        for (sqlite3_stmt* statement = sqlite3_next_stmt(db_, nullptr); statement;
             statement = sqlite3_next_stmt(db_, statement))
            if (sqlite3_stmt_busy(statement))
                sqlite3_reset(statement);
    }
    std::uint64_t totalChanges() const {
        return static_cast<std::uint64_t>(sqlite3_total_changes64(db_));
    }

private:
    sqlite3_stmt* compiledOrKept(std::string_view sql) {
        // A kept statement leaves the idle list while lent, so two users of the same text never
        // share one cursor. A nested use compiles a second statement, and the multimap can hold
        // both afterwards.
        if (const auto kept = idle_.find(std::string(sql)); kept != idle_.end()) {
            sqlite3_stmt* statement = kept->second;
            idle_.erase(kept);
            return statement;
        }
        return compiled(db_, sql);
    }
    std::unique_ptr<StatementBackend> lend(std::string_view sql, sqlite3_stmt* statement) {
        // The recycle function owns a copy of the text, because the caller's view may be gone by
        // the time the statement returns. It also holds this connection, which must outlive the
        // statement.
        return std::make_unique<SqliteStatement>(
            db_, statement, [this, text = std::string(sql)](sqlite3_stmt* done) {
                // Held already, unless the statement outlived its Lock.
                std::lock_guard held(mutex_);
                // Reset ends any read still open, and clearing the bindings keeps one user's
                // values from reaching the next.
                sqlite3_reset(done);
                sqlite3_clear_bindings(done);
                if (idle_.size() < maxKeptStatements)
                    idle_.emplace(text, done);
                else
                    sqlite3_finalize(done);
            });
    }

    // Bounds the idle statements, not those in use: with 256 already idle, the next one returned
    // is finalized.
    static constexpr std::size_t maxKeptStatements = 256;
    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;
    std::unordered_multimap<std::string, sqlite3_stmt*> idle_;
};

namespace {

// A query, as opposed to a write, a pragma or a transaction's statement; a query that turns
// out to write (WITH … INSERT) is told apart once compiled.
bool looksLikeQuery(std::string_view sql) {
    const auto start = sql.find_first_not_of(" \t\r\n(");
    if (start == std::string_view::npos)
        return false;
    const auto word = sql.substr(start, 6);
    const auto is = [word](std::string_view keyword) {
        return word.size() >= keyword.size() &&
               std::equal(keyword.begin(), keyword.end(), word.begin(), [](char a, char b) {
                   return a == std::toupper(static_cast<unsigned char>(b));
               });
    };
    return is("SELECT") || is("WITH");
}

} // namespace

// What one thread holds from its outermost lock to its end: the writing connection once it
// writes or begins a transaction, and a reading connection for queries before that.
class SqliteDatabase::Session : public DatabaseConnection {
public:
    explicit Session(SqliteDatabase& database)
        : database_(database) {}

    int depth = 0; // nested locks of the owning thread

    std::unique_ptr<StatementBackend> prepare(std::string_view sql) override {
        // Once this thread has the writer, its queries go there too, so that they see its own
        // uncommitted changes. A reading connection would show just the last commit.
        if (!writer_ && transactionDepth == 0 && looksLikeQuery(sql))
            if (auto reading = reader().prepareReading(sql))
                return reading;
        return writer().prepare(sql);
    }
    void exec(std::string_view sql) override { writer().exec(sql); }
    // Without the writer this session has written nothing, so the count is 0.
    std::int64_t changes() const override { return writer_ ? writer_->changes() : 0; }
    // IMMEDIATE takes the write lock at the start. A plain BEGIN would take it at the first write,
    // which can fail when another connection has written since this one's first read.
    void begin() override { writer().exec("BEGIN IMMEDIATE"); }

    // The pointers are cleared as the connections are returned, so neither can be returned twice.
    void finish() {
        if (reader_)
            database_.returnReader(*std::exchange(reader_, nullptr));
        if (std::exchange(writer_, nullptr))
            database_.returnWriter();
    }

private:
    Connection& writer() {
        // The first use may wait for another thread's session to end. The connection is then kept
        // until finish(), not just for one statement.
        if (!writer_)
            writer_ = &database_.takeWriter();
        return *writer_;
    }
    Connection& reader() {
        if (!reader_)
            reader_ = &database_.takeReader();
        return *reader_;
    }

    SqliteDatabase& database_;
    Connection* writer_ = nullptr;
    Connection* reader_ = nullptr;
};

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file)
    : file_(file)
    , writer_(std::make_unique<Connection>(file)) {
    writer_->exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;");
    migrate();
    committedChanges_ = writer_->totalChanges();
}

SqliteDatabase::~SqliteDatabase() = default;

DatabaseConnection& SqliteDatabase::acquire() {
    std::lock_guard held(sessionsMutex_);
    // Sessions are keyed by thread, so a nested lock finds the same one and just raises its depth.
    // The Session lives on the heap, so the returned reference stays valid when the map grows.
    auto& session = sessions_[std::this_thread::get_id()];
    if (!session)
        session = std::make_unique<Session>(*this);
    ++session->depth;
    return *session;
}

void SqliteDatabase::release(DatabaseConnection& connection) {
    auto& session = static_cast<Session&>(connection);
    // An inner lock ends here and keeps the connections. The outermost must be released on the
    // thread that acquired it: both the map key and the connection mutexes belong to that thread.
    // The session is destroyed below, so the reference is dead afterwards.
    if (--session.depth > 0)
        return;
    session.finish();
    std::lock_guard held(sessionsMutex_);
    sessions_.erase(std::this_thread::get_id());
}

SqliteDatabase::Connection& SqliteDatabase::takeWriter() {
    writer_->mutex().lock();
    return *writer_;
}

void SqliteDatabase::returnWriter() {
    // Whatever the writer did is committed or rolled back by now.
    committedChanges_.store(writer_->totalChanges(), std::memory_order_release);
    writer_->mutex().unlock();
}

SqliteDatabase::Connection& SqliteDatabase::takeReader() {
    Connection* reader = nullptr;
    {
        std::lock_guard held(readersMutex_);
        if (idleReaders_.empty()) {
            // As many as threads read at once; a reader never writes, even by mistake.
            readers_.push_back(std::make_unique<Connection>(file_));
            readers_.back()->exec("PRAGMA query_only=ON");
            reader = readers_.back().get();
        } else {
            reader = idleReaders_.back();
            idleReaders_.pop_back();
        }
    }
    // Locked outside readersMutex_, so that waiting for a late statement to return to this
    // connection does not stop other threads from finding theirs.
    reader->mutex().lock();
    return *reader;
}

void SqliteDatabase::returnReader(Connection& reader) {
    // Ends open reads while the mutex is still held. The connection joins the idle list after the
    // unlock, so a thread that picks it up need not wait for this one.
    reader.endReads();
    reader.mutex().unlock();
    std::lock_guard held(readersMutex_);
    idleReaders_.push_back(&reader);
}

std::uint64_t SqliteDatabase::changeCount() {
    return committedChanges_.load(std::memory_order_acquire);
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
    // With user_version 3 and five steps, this runs steps[3] and steps[4] and leaves 5.
    for (int version = schemaVersion(); version < static_cast<int>(steps.size()); ++version) {
        try {
            transaction([&](Lock& held) {
                held.exec(steps[version].sqlite);
                // Set in the same transaction as the step: if the step fails, the number rolls
                // back with it and the next start tries that step again.
                held.exec("PRAGMA user_version=" + std::to_string(version + 1));
            });
        } catch (const DatabaseError& error) {
            throw DatabaseError("schema migration " + std::to_string(version + 1) + ": " +
                                error.what());
        }
    }
}

} // namespace rondevo::server
