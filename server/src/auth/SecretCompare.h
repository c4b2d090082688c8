#pragma once

#include <string_view>

namespace rondevo::server {

// Compares two secrets (or their hashes) in time that depends only on their length.
bool secretsEqual(std::string_view a, std::string_view b);

} // namespace rondevo::server
