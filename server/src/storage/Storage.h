#pragma once

namespace rondevo::server {

class AccountStorage;
class RondevoStorage;

// All of the server's persistent state, behind one interface so that another database
// (PostgreSQL) can stand in for SQLite. Each part is an interface of its own.
class Storage {
public:
    virtual ~Storage() = default;
    virtual AccountStorage& accounts() = 0; // users' credentials, sessions, e-mail codes, sign-in flows
    virtual RondevoStorage& rondevo() = 0;  // profiles, places, meetings, polls, squads, notifications
};

} // namespace rondevo::server
