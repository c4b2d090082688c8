/*
 * Opens the engine a URL asks for and passes announced changes on to those who follow the data.
 * announce() offers a change to the engine's relay first. If that declines, the change waits on
 * the connection while a transaction is open, for tellCommitted() to deliver after the commit, or
 * goes out at once when none is open.
 */
#include "storage/Database.h"

#include "storage/PostgresDatabase.h"
#include "storage/SqliteDatabase.h"

namespace rondevo::server {

std::optional<std::string> Statement::optionalText(int column) const {
    return isNull(column) ? std::nullopt : std::optional(text(column));
}

std::optional<double> Statement::optionalReal(int column) const {
    return isNull(column) ? std::nullopt : std::optional(real(column));
}

std::optional<std::int64_t> Statement::optionalInteger(int column) const {
    return isNull(column) ? std::nullopt : std::optional(integer(column));
}

void Database::announce(const Change& change) {
    Lock held = lock();
    DatabaseConnection& connection = held.connection();
    if (connection.relay(change.encode()))
        return;
    if (connection.transactionDepth > 0)
        connection.announced.push_back(change);
    else
        changes_.deliver(change);
}

// A delivery that throws ends the process here, rather than reaching the catch block in
// transaction() after the commit and lowering transactionDepth twice.
void Database::tellCommitted(DatabaseConnection& connection) noexcept {
    std::vector<Change> committed;
    committed.swap(connection.announced);
    for (const Change& change : committed)
        changes_.deliver(change);
}

bool isPostgresUrl(std::string_view url) {
    return url.starts_with("postgresql://") || url.starts_with("postgres://");
}

std::unique_ptr<Database> openDatabase(const std::string& url,
                                       const std::filesystem::path& sqliteFile) {
    if (isPostgresUrl(url))
        return std::make_unique<PostgresDatabase>(url);
    return std::make_unique<SqliteDatabase>(sqliteFile);
}

} // namespace rondevo::server
