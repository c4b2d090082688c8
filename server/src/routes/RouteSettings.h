#pragma once

#include "auth/AuthSettings.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace rondevo::server {

// What the routes are told.
struct RouteSettings {
    // Where clients reach this server: absolute avatar, feed and picture URLs start with it.
    std::string baseUrl;
    // The key of the calendar feeds' tokens (see serverSecret).
    std::string serverSecret;
    std::filesystem::path avatarFolder;
    std::size_t maxAvatarBytes = 5 * 1024 * 1024;
    // How long a new place poll stays open (unless its meeting starts sooner).
    std::chrono::seconds pollDuration = std::chrono::hours(24);
    // The development outbox is readable on loopback.
    bool devOutbox = false;
    // Address searches go on to this Nominatim when set; its connections trust providerCaFile.
    std::string geocoderUrl;
    std::optional<std::filesystem::path> providerCaFile;
    std::chrono::milliseconds providerTimeout = std::chrono::seconds(10);
    SocialSignInSettings social;
};

} // namespace rondevo::server
