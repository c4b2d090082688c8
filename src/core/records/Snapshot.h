#pragma once

#include "records/Account.h"
#include "records/Meeting.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rondevo {

// One scalar JSON value of a notification payload.
struct JSONValue {
    std::variant<std::nullptr_t, std::string, double, bool> value = nullptr;

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(value); }
    const std::string* string() const { return std::get_if<std::string>(&value); }
    const double* number() const { return std::get_if<double>(&value); }
    const bool* boolean() const { return std::get_if<bool>(&value); }

    static JSONValue fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const JSONValue&, const JSONValue&) = default;
};

using Payload = std::map<std::string, JSONValue>;

struct AppNotification {
    std::string id;
    std::string userId;
    std::optional<std::string> actorUserId;
    std::optional<std::string> meetingId;
    std::string type;
    std::optional<std::string> readAt; // RFC 3339; absent or empty while unread
    std::string createdAt;             // RFC 3339
    Payload payload;

    // The payload's "meeting_title" when it is text, empty when it is anything else,
    // and the product name when the key is missing.
    std::string title() const;
    bool isUnread() const;

    static AppNotification fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const AppNotification&, const AppNotification&) = default;
};

struct AppData {
    std::optional<Profile> currentUser;
    std::vector<Profile> users;
    std::vector<Profile> friends;
    std::vector<Place> locations; // empty when the server left the catalogue out
    std::vector<Meeting> meetings;
    std::vector<Meeting> publicMeetings;
    std::vector<AppNotification> notifications;
    std::optional<bool> locationsIncluded;

    static const AppData empty;

    // A reply that left the catalogue out keeps the catalogue we already hold.
    AppData merging(const std::vector<Place>& cachedLocations) const&;
    // The same without copying: the reply and the catalogue move into the result.
    AppData merging(std::vector<Place>&& cachedLocations) &&;

    static AppData fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const AppData&, const AppData&) = default;
};

} // namespace rondevo
