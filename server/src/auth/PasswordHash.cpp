#include "auth/PasswordHash.h"

#include <sodium.h>
#include <stdexcept>

namespace rondevo::server {

namespace {

// Two passes over 19 MiB: the interactive setting recommended for Argon2id. It keeps a login
// around a few tens of milliseconds and the memory per concurrent login modest.
constexpr unsigned long long operationsLimit = 2;
constexpr std::size_t memoryLimit = 19 * 1024 * 1024;

void requireSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium failed to initialise");
}

} // namespace

std::string hashPassword(std::string_view password) {
    requireSodium();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, password.data(), password.size(), operationsLimit, memoryLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return hash;
}

bool verifyPassword(std::string_view hash, std::string_view password) {
    requireSodium();
    const std::string terminated(hash); // libsodium reads the hash as a C string
    return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

} // namespace rondevo::server
