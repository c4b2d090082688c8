#pragma once

#include <string>
#include <string_view>

namespace rondevo::server {

// Up to two upper-case letters from the first and last words of a name ("Trần Thị Mai" →
// "TM", "an" → "A"); "?" for a name without letters.
std::string initialsOf(std::string_view name);
// A stable "#RRGGBB" from a fixed palette, chosen by the seed (a user id).
std::string colorFor(std::string_view seed);

} // namespace rondevo::server
