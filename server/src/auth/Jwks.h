#pragma once

#include "app/Clock.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <openssl/types.h>
#include <optional>
#include <stdexcept>
#include <string>

namespace rondevo::server {

using PublicKey = std::shared_ptr<EVP_PKEY>;

// The RSA signing keys of a JSON Web Key Set, by key id. Keys of another type or use, with an
// algorithm other than RS256, or shorter than 2048 bits are left out. Throws
// std::invalid_argument for a document that is not a key set.
std::map<std::string, PublicKey> parseJwks(std::string_view document);

// A provider's key set, fetched on first use and kept. Providers rotate keys by publishing the
// new one before signing with it, so an unknown key id means the set is stale: it is fetched
// again, but at most once a minute, so that tokens with invented key ids cannot make this
// server hammer the provider.
class JwksCache {
public:
    static constexpr std::chrono::minutes refetchInterval{1};
    // Returns the document at the URL; throws (FetchError) when it cannot.
    using Fetch = std::function<std::string(const std::string& url)>;

    JwksCache(std::string url, Fetch fetch, Clock now);

    // The key, or null when the provider does not publish it. Throws what the fetch throws,
    // or std::invalid_argument for a malformed document.
    PublicKey key(const std::string& keyId);

private:
    std::string url_;
    Fetch fetch_;
    Clock now_;
    std::mutex mutex_;
    std::map<std::string, PublicKey> keys_;
    std::optional<Instant> lastFetch_;
};

} // namespace rondevo::server
