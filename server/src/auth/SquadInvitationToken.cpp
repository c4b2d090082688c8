/*
 * Makes and reads invitation tokens that carry their own data, an id and an expiry, under an HMAC,
 * so no lookup is needed to tell a genuine one. Reading checks the signature before it interprets
 * the content.
 */
#include "auth/SquadInvitationToken.h"

#include "auth/SecretCompare.h"
#include "base/Random.h"

#include <charconv>

namespace rondevo::server {

namespace {

std::string signedPart(std::string_view id, std::int64_t expires) {
    return std::string(id) + "." + std::to_string(expires);
}

std::string signature(std::string_view secret, std::string_view part) {
    // A purpose of its own, so that no other token made under the secret can pass for one.
    return hmacSha256Hex(secret, "squad-invitation\n" + std::string(part));
}

// Leaves out '.', so the first dot in the signed part always ends the id.
bool isIdText(std::string_view id) {
    if (id.empty() || id.size() > 64)
        return false;
    for (const char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-'))
            return false;
    return true;
}

} // namespace

std::string squadInvitationToken(std::string_view secret, const SquadInvitationClaim& claim) {
    // Rounds down to whole seconds, so an expiry of 10.9 s reads back as 10 s.
    const std::int64_t expires =
        std::chrono::floor<std::chrono::seconds>(claim.expiresAt).time_since_epoch().count();
    const std::string part = signedPart(claim.id, expires);
    return part + "." + signature(secret, part);
}

std::optional<SquadInvitationClaim> readSquadInvitationToken(std::string_view secret,
                                                             std::string_view token) {
    // Bounds the text that has to be hashed.
    if (token.size() > squadInvitationTokenBytes)
        return std::nullopt;
    // The hex signature holds no dot, so the last one starts it.
    const std::size_t last = token.rfind('.');
    if (last == std::string_view::npos)
        return std::nullopt;
    const std::string_view part = token.substr(0, last);
    if (!secretsEqual(signature(secret, part), token.substr(last + 1)))
        return std::nullopt;
    const std::size_t dot = part.find('.');
    if (dot == std::string_view::npos || !isIdText(part.substr(0, dot)))
        return std::nullopt;
    const std::string_view digits = part.substr(dot + 1);
    std::int64_t expires = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), expires);
    // Refuses trailing characters ("12x"), overflow, and the zero or negative numbers from_chars
    // accepts.
    if (error != std::errc() || end != digits.data() + digits.size() || expires <= 0)
        return std::nullopt;
    // The expiry is returned without being compared to a clock; that is left to the caller.
    return SquadInvitationClaim{std::string(part.substr(0, dot)),
                                Instant(std::chrono::seconds(expires))};
}

std::string squadInvitationLink(std::string_view token) {
    return "com.tessiva.rondevo://invite/" + std::string(token);
}

} // namespace rondevo::server
