#pragma once

#include "http/Response.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rondevo::server {

class Database;

// The first reply to each (caller, Idempotency-Key) pair, kept so that a repeated write is
// answered without being applied again. Replies can hold secrets (a sign-in answers with a
// token), so nothing is stored in the clear: a row is found by a hash of scope and key, and its
// reply is sealed with a key derived from the Idempotency-Key itself, which only the client
// that sent the request knows.
class IdempotencyStore {
public:
    struct Limits {
        std::int64_t keepSeconds = 24 * 60 * 60;
        std::size_t perUser = 10'000;    // rows kept per signed-in user
        std::size_t anonymous = 100'000; // rows kept for requests without a session
        // A claim this old belongs to a server that stopped while applying the write.
        std::int64_t claimSeconds = 120;
    };

    // A stored request: what it was (to tell a true repeat from a reused key) and its reply.
    struct Entry {
        std::string fingerprint;
        Response reply;
    };

    explicit IdempotencyStore(Database& database);
    IdempotencyStore(Database& database, Limits limits);

    // `scope` is the user id, or empty for requests made without a session.
    std::optional<Entry> find(std::string_view scope, std::string_view key, std::int64_t nowEpoch);
    // Keeps the reply, then drops a few of the rows past their time and the scope's oldest rows
    // beyond its share: each write does a small, bounded piece of the clean-up, through indexes
    // and a per-scope row count, so a full store costs a write what an empty one does.
    void remember(std::string_view scope, std::string_view key, const Entry& entry,
                  std::int64_t nowEpoch);

    // Marks the key as being applied, for every server on the database; false while another
    // request holds it.
    bool claim(std::string_view scope, std::string_view key, std::int64_t nowEpoch);
    void release(std::string_view scope, std::string_view key);

private:
    Database& database_;
    Limits limits_;
};

} // namespace rondevo::server
