/*
 * Scans the options once, keeping a pointer to the leader, which only a strictly higher vote count
 * replaces.
 */
#include "domain/PollOutcome.h"

namespace rondevo::server {

std::optional<std::string> winningPlace(const Poll& poll) {
    const PollOption* best = nullptr;
    for (const PollOption& option : poll.options)
        if (!best || option.voteIDs().size() > best->voteIDs().size())
            best = &option;
    if (!best)
        return std::nullopt;
    return best->locationId;
}

} // namespace rondevo::server
