#pragma once

#include "time/Instant.h"

#include <functional>
#include <string>

namespace rondevo::server {

// Where the server reads "now". Tests hand in a clock they move by hand.
using Clock = std::function<Instant()>;

// RFC 3339 in UTC with milliseconds: "2025-03-01T12:30:00.000Z".
std::string formatTimestamp(Instant instant);
// Whole seconds since the epoch.
std::int64_t epochSeconds(Instant instant);

} // namespace rondevo::server
