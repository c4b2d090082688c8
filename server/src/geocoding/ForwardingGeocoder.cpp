/*
 * Builds a Nominatim URL for a search or a reverse lookup and answers it from the cache or,
 * failing that, from the service. The full URL is the cache key. fetch holds turn_ for the whole
 * outgoing request but mutex_ only briefly, so cached answers are still served while a request is
 * under way. Replies are decoded and encoded again before they are stored, and failures are not
 * stored.
 */
#include "geocoding/ForwardingGeocoder.h"

#include "json/DecodeError.h"
#include "records/Geocoding.h"

#include <cstdio>
#include <thread>

namespace rondevo::server {

namespace {

std::string withSlash(std::string url) {
    if (url.empty() || url.back() != '/')
        url += '/';
    return url;
}

// 10.7769 becomes "10.7769000", so points that agree to seven decimals share one URL and with it
// one cache entry.
std::string coordinate(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7f", value);
    return text;
}

} // namespace

ForwardingGeocoder::ForwardingGeocoder(Settings settings)
    : settings_(std::move(settings)) {
    settings_.baseUrl = withSlash(settings_.baseUrl);
}

std::string ForwardingGeocoder::search(std::string_view query, std::size_t limit) {
    return fetch(settings_.baseUrl + "search?q=" + formEncode(query) +
                     "&format=jsonv2&addressdetails=1&limit=" + std::to_string(limit),
                 true);
}

std::string ForwardingGeocoder::reverse(double lat, double lng) {
    return fetch(settings_.baseUrl + "reverse?lat=" + coordinate(lat) + "&lon=" + coordinate(lng) +
                     "&format=jsonv2",
                 false);
}

std::size_t ForwardingGeocoder::forwarded() const {
    const std::lock_guard lock(mutex_);
    return forwarded_;
}

std::string ForwardingGeocoder::fetch(const std::string& url, bool isSearch) {
    const auto now = std::chrono::steady_clock::now;
    {
        const std::lock_guard lock(mutex_);
        const auto found = cache_.find(url);
        if (found != cache_.end() && now() - found->second.storedAt < settings_.cacheLifetime)
            return found->second.body;
    }

    // The lock order is turn_ first, then mutex_; lastRequest_ is touched only while turn_ is
    // held.
    const std::lock_guard turn(turn_);
    {
        // Another request may have brought the answer while this one waited its turn.
        const std::lock_guard lock(mutex_);
        const auto found = cache_.find(url);
        if (found != cache_.end() && now() - found->second.storedAt < settings_.cacheLifetime)
            return found->second.body;
    }
    const auto earliest = lastRequest_ + settings_.spacing;
    if (now() < earliest)
        std::this_thread::sleep_until(earliest);
    FetchedResponse response;
    try {
        response = httpsGet(url, settings_.fetch);
    } catch (...) {
        // A failed request counts for the spacing as well, so the next one still waits.
        lastRequest_ = now();
        throw;
    }
    lastRequest_ = now();
    {
        const std::lock_guard lock(mutex_);
        ++forwarded_;
    }
    if (response.status != 200)
        throw FetchError("the geocoder answered " + std::to_string(response.status));

    std::string body;
    try {
        body = isSearch ? GeocodeSearchReply::fromJson(response.body).toJson()
                        : GeocodeReverseReply::fromJson(response.body).toJson();
    } catch (const DecodeError& error) {
        throw FetchError(std::string("the geocoder's answer is not Nominatim's: ") + error.what());
    }

    const std::lock_guard lock(mutex_);
    // An expired entry may still sit under this URL; it must leave both containers, since emplace
    // would not replace it.
    if (auto found = cache_.find(url); found != cache_.end()) {
        ages_.erase(found->second.age);
        cache_.erase(found);
    }
    // ages_ holds the same URLs as cache_, so its front is the answer stored longest ago; reading
    // an answer does not renew its age.
    while (!ages_.empty() && cache_.size() >= settings_.cacheEntries) {
        cache_.erase(ages_.front());
        ages_.pop_front();
    }
    ages_.push_back(url);
    cache_.emplace(url, Cached{body, now(), std::prev(ages_.end())});
    return body;
}

} // namespace rondevo::server
