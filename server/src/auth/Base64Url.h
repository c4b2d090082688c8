#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rondevo::server {

// Strict base64url without padding (RFC 4648 section 5), as JSON Web Tokens and keys use it:
// none for any other character, for padding or for stray bits.
std::optional<std::string> decodeBase64Url(std::string_view text);

} // namespace rondevo::server
