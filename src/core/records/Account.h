#pragma once

#include "time/Instant.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rondevo {

// A JSON object whose values are all strings.
using TextMap = std::map<std::string, std::string>;

struct AuthUser {
    std::string id;
    std::string email;
    TextMap user_metadata; // kept and stored with the session, never interpreted

    static AuthUser fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const AuthUser&, const AuthUser&) = default;
};

struct AuthSession {
    AuthUser user;
    std::string access_token;
    std::int64_t expires_at = 0; // whole seconds since the Unix epoch
    std::string token_type;      // carried, not interpreted: requests always use "Bearer "

    // Expired from the very second named by expires_at on.
    bool isExpired(Instant now = currentInstant()) const;

    static AuthSession fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const AuthSession&, const AuthSession&) = default;
};

struct UserLocation {
    double lat = 0;
    double lng = 0;
    std::string area;

    static UserLocation fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const UserLocation&, const UserLocation&) = default;
};

struct ProfileSettings {
    bool shareMyLocation = false;
    bool meetingInvites = false;
    bool pollReminders = false;
    bool privateAccount = false;

    // What a profile without settings of its own is shown with.
    static const ProfileSettings defaults;

    static ProfileSettings fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const ProfileSettings&, const ProfileSettings&) = default;
};

struct Profile {
    std::string id;
    std::string name;
    std::string initials;
    std::string color; // as the server assigns it; avatars draw with the theme instead
    UserLocation location;
    std::string email;
    std::optional<std::string> avatar; // absolute URL
    std::optional<ProfileSettings> settings;

    static Profile fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const Profile&, const Profile&) = default;
};

} // namespace rondevo
