#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace rondevo::server {

// Everything the server can be told on its command line; see `rondevo-server --help`.
struct Options {
    std::filesystem::path dataDirectory = "rondevo-data";
    std::string listenAddress = "127.0.0.1";
    std::uint16_t listenPort = 8443;
    std::string publicBaseUrl; // e.g. "https://127.0.0.1:8443"; empty: derived from the listen address
    std::chrono::seconds sessionLifetime = std::chrono::hours(24 * 30);

    // Demo city: seeded into an empty database when set. The demo account's password comes
    // from here only: the server has none built in.
    bool seedDemo = false;
    std::optional<std::string> demoPassword;
    std::size_t demoPlaces = 2000; // --demo-places 100000 for benchmarks

    // Development conveniences, off unless asked for.
    bool developmentIdentityProvider = false; // completes social sign-in flows on loopback
    bool failMail = false;                    // the mail sink refuses every message (tests the 503 path)

    // Limits.
    std::size_t maxHeaderBytes = 16 * 1024;
    std::size_t maxJsonBodyBytes = 1024 * 1024;
    std::size_t maxAvatarBytes = 5 * 1024 * 1024;
    std::chrono::seconds idleTimeout{30};
    std::chrono::seconds requestTimeout{30};
    std::size_t maxConnections = 512;
    unsigned threads = 0; // 0: one per core

    // The base URL clients reach this server at (public base URL, or https://address:port).
    std::string baseUrl() const;
};

} // namespace rondevo::server
