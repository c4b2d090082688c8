/*
 * Produces and checks PKCE values with libsodium. verifierMatches recomputes the challenge from
 * the verifier and compares it with the one given. Random values and challenges both pass 32 bytes
 * through base64Url, which yields the 43 characters that the validity checks expect.
 */
#include "auth/Pkce.h"

#include "auth/SecretCompare.h"

#include <algorithm>
#include <sodium.h>
#include <stdexcept>

namespace rondevo::server {

namespace {

bool isBase64UrlCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

} // namespace

std::string base64Url(std::string_view bytes) {
    constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The macro's length includes the terminating NUL: for 32 bytes the buffer is 44 long and
    // shrinks to 43 below.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
    sodium_bin2base64(text.data(), text.size(),
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), variant);
    text.resize(text.size() - 1); // the terminating NUL
    return text;
}

std::string randomBase64Url() {
    // Calling this again is harmless: it returns 1 once initialised, and only a negative value
    // means failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium failed to initialise");
    std::string bytes(32, '\0');
    randombytes_buf(bytes.data(), bytes.size());
    return base64Url(bytes);
}

// Hashes the verifier's characters as sent, not the bytes they might decode to.
std::string s256Challenge(std::string_view verifier) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(verifier.data()),
                       verifier.size());
    return base64Url(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

bool isValidVerifier(std::string_view verifier) {
    return verifier.size() >= 43 && verifier.size() <= 128 &&
           std::all_of(verifier.begin(), verifier.end(),
                       [](char c) { return isBase64UrlCharacter(c) || c == '.' || c == '~'; });
}

bool isValidS256Challenge(std::string_view challenge) {
    return challenge.size() == 43 &&
           std::all_of(challenge.begin(), challenge.end(), isBase64UrlCharacter);
}

// The format check comes first, so a malformed verifier is refused without being hashed.
bool verifierMatches(std::string_view verifier, std::string_view challenge) {
    return isValidVerifier(verifier) && secretsEqual(s256Challenge(verifier), challenge);
}

} // namespace rondevo::server
