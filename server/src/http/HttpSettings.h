#pragma once

#include "http/TrustedProxies.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace rondevo::server {

// What the HTTPS listener and its connections are told: where to listen and every limit a
// client is held to (see server/README.md, Limits).
struct HttpSettings {
    std::string listenAddress = "127.0.0.1";
    std::uint16_t listenPort = 8443; // 0: the system picks one
    std::size_t maxHeaderBytes = 16 * 1024;
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(30);
    // A request's header must arrive within this from its first byte; its body within this
    // plus its length at minBodyBytesPerSecond from the header's end; a reply must be taken
    // within it.
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(30);
    std::size_t minBodyBytesPerSecond = 64 * 1024;
    std::size_t maxConnections = 512;
    // Per client network: an IPv4 address, or an IPv6 /64.
    std::size_t maxConnectionsPerAddress = 64;
    // Percentage of maxConnections that connections without a completed request may hold
    // before the oldest of them gives way to a newcomer (see ConnectionRegistry).
    std::size_t newConnectionShare = 50;
    // A request still being read after this long may give way to a newcomer when every slot
    // is taken.
    std::chrono::milliseconds slowRequestAfter = std::chrono::seconds(2);
    // Request bodies of 256 KiB or more read at once; beyond: 503 with Retry-After.
    std::size_t maxLargeBodies = 32;
    std::chrono::milliseconds handshakeTimeout = std::chrono::seconds(5);
    // A push-channel stream whose reader has not taken one write within this is dropped.
    std::chrono::milliseconds eventWriteTimeout = std::chrono::seconds(30);
    unsigned threads = 0; // 0: one per core
    // Reverse proxies whose Forwarded / X-Forwarded-For headers name the client.
    TrustedProxies trustedProxies;
    // Plain HTTP for a TLS-terminating proxy on this host, with the same routes and limits: on
    // a loopback address and port, or on a Unix socket (mode 0660); neither when empty.
    std::string plainAddress;
    std::uint16_t plainPort = 0; // 0: the system picks one
    std::filesystem::path plainSocket;
};

} // namespace rondevo::server
