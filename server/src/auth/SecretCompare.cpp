/*
 * Equality test for two secrets; sizes are compared first, because sodium_memcmp reads a.size()
 * bytes from both.
 */
#include "auth/SecretCompare.h"

#include <sodium.h>

namespace rondevo::server {

bool secretsEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace rondevo::server
