#pragma once

#include <string_view>
#include <vector>

namespace rondevo::server {

// One step of the schema, written for each engine the server runs on. Both texts make the
// same tables, columns and rules; PostgreSQL names SQLite's implicit rowid where a query
// orders by it.
struct Migration {
    std::string_view sqlite;
    std::string_view postgresql;
};

// The database schema as one append-only list of migrations for both engines: entry n takes a
// database from version n to n + 1. The texts are server/sql/sqlite/*.sql and
// server/sql/postgresql/*.sql, built in (see server/CMakeLists.txt). Never edit a step that has
// shipped; add one.
const std::vector<Migration>& schemaMigrations();

// Throws DatabaseError when a database is at a later step than this server knows: a newer
// server wrote it, and this one would read and write data it does not understand.
void refuseNewerSchema(int databaseVersion);

} // namespace rondevo::server
