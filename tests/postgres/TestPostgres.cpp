/*
 * Gives a test its own PostgreSQL schema when an environment variable asks for one. The cluster's
 * URL is the first line of the file that variable names. The constructor creates a randomly named
 * schema there and derives a URL that points at it; the destructor drops the schema over a new
 * connection and swallows any failure.
 */
#include "TestPostgres.h"

#include <cstdlib>
#include <fstream>
#include <pqxx/pqxx>
#include <random>
#include <stdexcept>

namespace rondevo::testdb {

namespace {

std::string clusterUrl() {
    const char* file = std::getenv("RONDEVO_TEST_POSTGRES_FILE");
    std::ifstream in(file ? file : "");
    std::string url;
    if (!std::getline(in, url) || url.empty())
        throw std::runtime_error(std::string("no test PostgreSQL: ") + (file ? file : "(unset)") +
                                 " holds no URL; scripts/test-postgres.sh start writes it");
    return url;
}

std::string randomName() {
    std::random_device device;
    std::uniform_int_distribution<unsigned long long> digits;
    char name[32];
    std::snprintf(name, sizeof name, "test_%016llx", digits(device));
    return name;
}

} // namespace

bool runsOnPostgres() {
    return std::getenv("RONDEVO_TEST_POSTGRES_FILE") != nullptr;
}

PostgresSchema::PostgresSchema()
    : server_(clusterUrl())
    , name_(randomName()) {
    pqxx::connection connection(server_);
    pqxx::nontransaction(connection).exec("CREATE SCHEMA " + name_);
    // %3D is an encoded equals sign, so the server receives -csearch_path=test_… as each
    // connection opens. A URL that already has a query is extended with & rather than a second ?.
    url_ = server_ + (server_.find('?') == std::string::npos ? "?" : "&") +
           "options=-csearch_path%3D" + name_;
}

PostgresSchema::~PostgresSchema() {
    try {
        pqxx::connection connection(server_);
        pqxx::nontransaction(connection).exec("DROP SCHEMA " + name_ + " CASCADE");
    } catch (const std::exception&) {
        // The cluster is stopped with its folder after the tests anyway.
    }
}

std::unique_ptr<PostgresSchema> postgresSchemaIfAsked() {
    return runsOnPostgres() ? std::make_unique<PostgresSchema>() : nullptr;
}

} // namespace rondevo::testdb
