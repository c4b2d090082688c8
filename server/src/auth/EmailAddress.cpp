/*
 * Brings e-mail addresses into one comparable form and checks their rough shape. The check expects
 * text that normalizeEmail has already trimmed, since it refuses any space.
 */
#include "auth/EmailAddress.h"

#include <algorithm>

namespace rondevo::server {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::string normalizeEmail(std::string_view email) {
    while (!email.empty() && isSpace(email.front()))
        email.remove_prefix(1);
    while (!email.empty() && isSpace(email.back()))
        email.remove_suffix(1);
    std::string normalized(email);
    // Only A to Z change, whatever the locale; bytes of other letters stay as they are.
    for (char& c : normalized)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return normalized;
}

bool isPlausibleEmail(std::string_view normalized) {
    if (normalized.size() > 254)
        return false;
    // The cast makes UTF-8 bytes count as 128 and above, so they pass.
    if (std::any_of(normalized.begin(), normalized.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; }))
        return false;
    const auto at = normalized.find('@');
    if (at == std::string_view::npos || at == 0 ||
        normalized.find('@', at + 1) != std::string_view::npos)
        return false;
    const std::string_view domain = normalized.substr(at + 1);
    const auto dot = domain.find('.');
    // An empty domain has no dot, so back() is never called on an empty view.
    return dot != std::string_view::npos && dot > 0 && domain.back() != '.';
}

} // namespace rondevo::server
