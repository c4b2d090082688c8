/*
 * Draws random hex and digits from libsodium, and hashes text with OpenSSL's SHA-256 or
 * libsodium's HMAC-SHA-256. Bytes become text through one helper, so ids, digests and signatures
 * share the same lower-case form. A library that cannot do its part shows up as a
 * std::runtime_error, never as an empty result.
 */
#include "base/Random.h"

#include <openssl/evp.h>
#include <sodium.h>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace rondevo::server {

namespace {

void requireSodium() {
    // The static runs sodium_init once, even when threads race to get here; it returns 1 if the
    // library was already set up, hence >= 0. A failure is remembered, so later calls throw too.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium failed to initialise");
}

std::string hex(const unsigned char* bytes, std::size_t count) {
    // sodium_bin2hex also writes a terminating zero: 16 bytes need room for 33 characters, and the
    // last is dropped again.
    std::string text(count * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, count);
    text.pop_back();
    return text;
}

} // namespace

std::string randomHex(std::size_t bytes) {
    requireSodium();
    std::vector<unsigned char> buffer(bytes);
    randombytes_buf(buffer.data(), buffer.size());
    return hex(buffer.data(), buffer.size());
}

std::string newId() {
    return randomHex(16);
}

std::string randomDigits(std::size_t digits) {
    requireSodium();
    std::string text;
    text.reserve(digits);
    // randombytes_uniform avoids the bias of a plain remainder, so all ten digits are equally
    // likely.
    for (std::size_t i = 0; i < digits; ++i)
        text.push_back(static_cast<char>('0' + randombytes_uniform(10)));
    return text;
}

std::string sha256Hex(std::string_view text) {
    // Every request's token is hashed to find its session: OpenSSL's SHA-256 uses the
    // processor's SHA instructions, and the algorithm is looked up by name only once.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!sha256 || EVP_Digest(text.data(), text.size(), digest, &size, sha256, nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    return hex(digest, size);
}

std::string hmacSha256Hex(std::string_view key, std::string_view text) {
    requireSodium();
    crypto_auth_hmacsha256_state state;
    // The init, update and final calls take a key of any length, where the one-shot function
    // expects exactly 32 bytes.
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                                key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(text.data()),
                                  text.size());
    unsigned char digest[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_final(&state, digest);
    return hex(digest, sizeof digest);
}

} // namespace rondevo::server
