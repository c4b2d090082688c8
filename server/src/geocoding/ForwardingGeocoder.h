#pragma once

#include "auth/HttpsFetch.h"

#include <chrono>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace rondevo::server {

// The server's geocoding routes passed on to a real Nominatim (--geocoder-url), as its usage
// policy asks: one identifying User-Agent, at most one request per second from this server
// (later requests wait their turn), and answers kept for a while so that the same question
// is asked once. Only well-formed Nominatim answers are passed on, re-encoded by our own
// codecs: whatever else the service sends never reaches a client.
class ForwardingGeocoder {
public:
    struct Settings {
        std::string baseUrl; // "https://nominatim.example/" ("search" and "reverse" below it)
        FetchSettings fetch;
        std::chrono::milliseconds spacing = std::chrono::seconds(1);
        std::size_t cacheEntries = 512;
        std::chrono::seconds cacheLifetime = std::chrono::hours(24);
    };

    explicit ForwardingGeocoder(Settings settings);

    // The JSON to answer with. Throws FetchError when the service cannot be reached or
    // answers anything but a Nominatim reply.
    std::string search(std::string_view query, std::size_t limit);
    std::string reverse(double lat, double lng);

    // How many requests reached the service (for the tests).
    std::size_t forwarded() const;

private:
    std::string fetch(const std::string& url, bool isSearch);

    Settings settings_;
    mutable std::mutex mutex_;
    // One request at a time, and the spacing counted from the end of the previous one.
    std::mutex turn_;
    std::chrono::steady_clock::time_point lastRequest_{};
    struct Cached {
        std::string body;
        std::chrono::steady_clock::time_point storedAt;
        std::list<std::string>::iterator age;
    };
    std::unordered_map<std::string, Cached> cache_;
    std::list<std::string> ages_; // oldest first
    std::size_t forwarded_ = 0;
};

} // namespace rondevo::server
