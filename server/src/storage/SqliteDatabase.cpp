#include "storage/SqliteDatabase.h"

#include "storage/Schema.h"

#include <sqlite3.h>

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

} // namespace

Statement::Statement(sqlite3* db, std::string_view sql)
    : db_(db) {
    check(db_,
          sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr),
          "prepare");
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement& Statement::bind(int index, std::nullptr_t) {
    check(db_, sqlite3_bind_null(statement_, index), "bind");
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    check(db_, sqlite3_bind_int64(statement_, index, value), "bind");
    return *this;
}

Statement& Statement::bind(int index, double value) {
    check(db_, sqlite3_bind_double(statement_, index, value), "bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
    check(db_,
          sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8),
          "bind");
    return *this;
}

bool Statement::step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    fail(db_, code, "step");
}

void Statement::run() {
    while (step()) {
    }
}

Statement& Statement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    return *this;
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(statement_, column);
}

std::string Statement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return data ? std::string(data,
                              static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
}

std::optional<std::string> Statement::optionalText(int column) const {
    return isNull(column) ? std::nullopt : std::optional(text(column));
}

std::optional<double> Statement::optionalReal(int column) const {
    return isNull(column) ? std::nullopt : std::optional(real(column));
}

std::optional<std::int64_t> Statement::optionalInteger(int column) const {
    return isNull(column) ? std::nullopt : std::optional(integer(column));
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file) {
    const int code = sqlite3_open_v2(
        file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    if (code != SQLITE_OK) {
        const std::string message = "cannot open " + file.string() + ": " + sqlite3_errstr(code);
        sqlite3_close(db_);
        throw DatabaseError(message);
    }
    sqlite3_busy_timeout(db_, 5000);
    Lock held = lock();
    held.exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;");
    migrate();
}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close(db_);
}

SqliteDatabase::Lock::Lock(SqliteDatabase& database)
    : lock_(database.mutex_, std::defer_lock)
    , db_(database.db_) {
    lock_.lock();
}

void SqliteDatabase::Lock::exec(std::string_view sql) {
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

std::int64_t SqliteDatabase::Lock::changes() const {
    return sqlite3_changes64(db_);
}

std::uint64_t SqliteDatabase::changeCount() {
    // Transactions hold the lock from BEGIN to COMMIT, so holding it here waits them out.
    Lock held = lock();
    return static_cast<std::uint64_t>(sqlite3_total_changes64(db_));
}

int SqliteDatabase::schemaVersion() {
    Statement version(db_, "PRAGMA user_version");
    version.step();
    return static_cast<int>(version.integer(0));
}

// Applies, in order and each in its own transaction, the migrations this file has not seen.
// user_version records how many have been applied.
void SqliteDatabase::migrate() {
    const auto& steps = schemaMigrations();
    for (int version = schemaVersion(); version < static_cast<int>(steps.size()); ++version) {
        char* message = nullptr;
        const std::string script = "BEGIN IMMEDIATE;" + std::string(steps[version]) +
                                   ";PRAGMA user_version=" + std::to_string(version + 1) +
                                   ";COMMIT;";
        if (sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string what = message ? message : "unknown error";
            sqlite3_free(message);
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw DatabaseError("schema migration " + std::to_string(version + 1) + ": " + what);
        }
    }
}

} // namespace rondevo::server
