#pragma once

#include <string>
#include <string_view>

namespace rondevo::server {

// Proof Key for Code Exchange (RFC 7636), the S256 method: the app keeps a random verifier and
// sends only BASE64URL(SHA-256(verifier)) when sign-in starts; the exchange must present the
// verifier itself, so a code intercepted on its way back to the app is useless alone.

// Base64url without padding (RFC 4648 section 5).
std::string base64Url(std::string_view bytes);
// 32 random bytes as base64url: 43 characters, for codes, challenges and nonces.
std::string randomBase64Url();
std::string s256Challenge(std::string_view verifier);
// 43 to 128 characters of A–Z, a–z, 0–9, "-", ".", "_", "~".
bool isValidVerifier(std::string_view verifier);
// An S256 challenge: the base64url form of 32 bytes, exactly 43 characters.
bool isValidS256Challenge(std::string_view challenge);
// The S256 check, in constant time.
bool verifierMatches(std::string_view verifier, std::string_view challenge);

} // namespace rondevo::server
