/*
 * Answers session lookups from a map that belongs to one database version, with a mutex around
 * each call: a newer version empties the map first, and an older one neither reads from it nor
 * adds to it.
 */
#include "storage/SessionCache.h"

namespace rondevo::server {

bool SessionCache::isCurrent(std::uint64_t version) {
    if (version > version_) {
        sessions_.clear();
        version_ = version;
    }
    return version == version_;
}

std::optional<StoredSession> SessionCache::find(std::string_view tokenHash, std::uint64_t version) {
    std::lock_guard guard(mutex_);
    if (!isCurrent(version))
        return std::nullopt;
    const auto found = sessions_.find(tokenHash);
    if (found == sessions_.end())
        return std::nullopt;
    return found->second;
}

void SessionCache::keep(std::string_view tokenHash, const StoredSession& session,
                        std::uint64_t version) {
    std::lock_guard guard(mutex_);
    if (!isCurrent(version))
        return; // read before a change this cache has already seen
    // The size is checked before the insert, so replacing an entry in a full map clears it too.
    if (sessions_.size() >= maxSessions)
        sessions_.clear();
    sessions_.insert_or_assign(std::string(tokenHash), session);
}

} // namespace rondevo::server
