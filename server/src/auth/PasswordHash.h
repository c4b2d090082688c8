#pragma once

#include <string>
#include <string_view>

namespace rondevo::server {

// An Argon2id hash in the self-describing string form (salt and limits included).
std::string hashPassword(std::string_view password);
// True when the password matches the hash; false for a wrong password or a damaged hash.
bool verifyPassword(std::string_view hash, std::string_view password);

} // namespace rondevo::server
