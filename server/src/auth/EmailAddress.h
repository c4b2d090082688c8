#pragma once

#include <string>
#include <string_view>

namespace rondevo::server {

// The form an e-mail address is stored and compared in: surrounding white space removed and
// ASCII letters in lower case, so "  Ana@Example.COM " and "ana@example.com" are one account.
std::string normalizeEmail(std::string_view email);
// A plausible address: one '@' with text on both sides, a dot in the domain, no spaces or
// control characters, at most 254 bytes. Whether it exists only a code sent to it can tell.
bool isPlausibleEmail(std::string_view normalized);

} // namespace rondevo::server
