#pragma once

#include <cstddef>
#include <string>

namespace rondevo::server {

// Cryptographically strong randomness (libsodium), for ids, tokens and codes.
std::string randomHex(std::size_t bytes);
// A new record id: 128 random bits as 32 lower-case hexadecimal digits.
std::string newId();
// A number of exactly `digits` decimal digits, leading zeros kept ("042917").
std::string randomDigits(std::size_t digits);
// SHA-256 of the text, as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view text);
// HMAC-SHA-256 of the text under `key`, as 64 lower-case hexadecimal digits.
std::string hmacSha256Hex(std::string_view key, std::string_view text);

} // namespace rondevo::server
