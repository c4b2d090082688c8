#pragma once

namespace rondevo::server {

class AccountStorage;
class Database;
class RondevoStorage;

// All of the server's persistent state, as two interfaces so that another database
// (PostgreSQL) can stand in for SQLite without touching a route.
struct Storage {
    AccountStorage& accounts; // credentials, sessions, e-mail codes, sign-in flows
    RondevoStorage& rondevo;  // profiles, places, meetings, polls, squads, notifications
    Database& database;       // what both use; the rate limits count in it too
};

} // namespace rondevo::server
