#pragma once

#include "time/Instant.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace rondevo::server {

// How long an invitation link to a squad works: long enough to reach a friend who has still to
// sign up, short enough that a link left in an old chat stops letting people in.
inline constexpr std::chrono::hours squadInvitationLifetime{24 * 7};
// The longest token the server reads; every token it makes is far shorter.
inline constexpr std::size_t squadInvitationTokenBytes = 200;

// What an invitation link says: which invitation (the row holds its squad) and until when,
// under the server's secret, so that nobody can make one up or stretch one, and the database
// alone holds nothing that opens a squad.
struct SquadInvitationClaim {
    std::string id;
    Instant expiresAt;
};

// "<id>.<expiry in seconds since 1970>.<HMAC-SHA256 of both, hexadecimal>".
std::string squadInvitationToken(std::string_view secret, const SquadInvitationClaim& claim);
// The claim of a token the secret signed; none for anything else. Expiry is not checked here.
std::optional<SquadInvitationClaim> readSquadInvitationToken(std::string_view secret,
                                                             std::string_view token);
// The link that opens the app on the invitation.
std::string squadInvitationLink(std::string_view token);

} // namespace rondevo::server
