#pragma once

#include "records/Account.h"

#include <string>
#include <string_view>

namespace rondevo {

// Reply of authentication actions and most mutations. The value of `ok` is never examined:
// any 2xx reply carrying the key counts as success.
struct OKResponse {
    bool ok = false;

    static OKResponse fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const OKResponse&, const OKResponse&) = default;
};

struct MeetingResponse {
    std::string meetingId;

    static MeetingResponse fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const MeetingResponse&, const MeetingResponse&) = default;
};

struct SquadResponse {
    std::string squadId;

    static SquadResponse fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const SquadResponse&, const SquadResponse&) = default;
};

// Reply of a new squad invitation: the link to hand on and when it stops working.
struct SquadInvitationResponse {
    std::string link;
    std::string expiresAt; // RFC 3339

    static SquadInvitationResponse fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const SquadInvitationResponse&,
                           const SquadInvitationResponse&) = default;
};

// Reply of the session check: who the token belongs to.
struct CurrentResponse {
    AuthUser user;

    static CurrentResponse fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const CurrentResponse&, const CurrentResponse&) = default;
};

// Reply of an avatar upload: where the new picture is served.
struct AvatarResponse {
    std::string avatarUrl;

    static AvatarResponse fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const AvatarResponse&, const AvatarResponse&) = default;
};

// Reply of the Apple challenge request. The challenge goes to Apple as the request's state and
// back to the server beside the identity token; Apple is given the nonce's SHA-256, never the
// nonce itself.
struct Challenge {
    std::string challenge;
    std::string nonce;

    static Challenge fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const Challenge&, const Challenge&) = default;
};

// The body the server sends with every non-2xx status.
struct Failure {
    std::string error;

    static Failure fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const Failure&, const Failure&) = default;
};

} // namespace rondevo
