#pragma once

#include <memory>
#include <string>

namespace rondevo::testdb {

// Whether this test process runs on PostgreSQL: CTest registers each test that stores data a
// second time, "…_on_postgresql", with RONDEVO_TEST_POSTGRES_FILE naming the file where the
// cluster's URL is written.
bool runsOnPostgres();

// An empty schema of its own on the test cluster, dropped with everything in it when this
// goes, so that tests and the servers they start never see each other's rows.
class PostgresSchema {
public:
    // Throws when the cluster cannot be reached.
    PostgresSchema();
    ~PostgresSchema();
    PostgresSchema(const PostgresSchema&) = delete;
    PostgresSchema& operator=(const PostgresSchema&) = delete;

    // A URL whose connections work in this schema, for --database.
    const std::string& url() const { return url_; }

private:
    std::string server_;
    std::string name_;
    std::string url_;
};

// A fresh schema when this test runs on PostgreSQL, none otherwise.
std::unique_ptr<PostgresSchema> postgresSchemaIfAsked();

} // namespace rondevo::testdb
