#pragma once

#include "TestPostgres.h"
#include "storage/Database.h"

#include <filesystem>
#include <memory>

namespace rondevo::server::testing {

// A fresh database for tests that use the storage without a server: the SQLite file
// `sqliteFile`, or, when the test runs on PostgreSQL, an empty schema of its own there.
class TestDatabase {
public:
    explicit TestDatabase(const std::filesystem::path& sqliteFile)
        : schema_(rondevo::testdb::postgresSchemaIfAsked())
        , database_(openDatabase(schema_ ? schema_->url() : std::string(), sqliteFile)) {}

    Database& operator*() { return *database_; }
    Database* operator->() { return database_.get(); }

private:
    std::unique_ptr<rondevo::testdb::PostgresSchema> schema_; // outlives the connections
    std::unique_ptr<Database> database_;
};

} // namespace rondevo::server::testing
