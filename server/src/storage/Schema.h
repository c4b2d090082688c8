#pragma once

#include <string_view>
#include <vector>

namespace rondevo::server {

// The database schema as an append-only list of migrations: entry n takes a database from
// user_version n to n + 1. Never edit an entry that has shipped; add one.
const std::vector<std::string_view>& schemaMigrations();

} // namespace rondevo::server
