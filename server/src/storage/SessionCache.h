#pragma once

#include "storage/AccountStorage.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rondevo::server {

// Sessions found by their token hash, kept while the database's change count stays where it was
// when they were read. Every request with a bearer token looks its session up, and on an engine
// whose count moves with every write (signing out and password resets included) this answers
// from memory without a query until something is written.
class SessionCache {
public:
    // The session read at `version`, if it was kept and that is still the version.
    std::optional<StoredSession> find(std::string_view tokenHash, std::uint64_t version);
    // Keeps a session read after `version` was read, unless a newer version has been seen.
    void keep(std::string_view tokenHash, const StoredSession& session, std::uint64_t version);

private:
    // Moves on to `version` if it is newer, forgetting what was kept; whether it is the current
    // one. Called with mutex_ held.
    bool isCurrent(std::uint64_t version);

    // Tokens are only made by signing in, which is rate-limited; the bound is for a long-lived
    // server with nothing written for a while, where it simply starts over.
    static constexpr std::size_t maxSessions = 10'000;

    // Looked up by the hash as it comes, without a copy.
    struct TokenHashHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view hash) const {
            return std::hash<std::string_view>{}(hash);
        }
    };

    std::mutex mutex_;
    std::uint64_t version_ = 0;
    std::unordered_map<std::string, StoredSession, TokenHashHash, std::equal_to<>> sessions_;
};

} // namespace rondevo::server
