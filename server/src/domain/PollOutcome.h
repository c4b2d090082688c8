#pragma once

#include "records/Meeting.h"

#include <optional>
#include <string>

namespace rondevo::server {

// The place a closed poll confirms: the option with the most votes; of options with equally
// many votes (no votes at all included) the one added first. None only for a poll without
// options.
std::optional<std::string> winningPlace(const Poll& poll);

} // namespace rondevo::server
