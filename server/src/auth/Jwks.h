#pragma once

#include "base/Clock.h"

// clang-format off
// Boost 1.74's awaitable.hpp uses std::exchange without including <utility> itself.
#include <utility>
// clang-format on

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <map>
#include <memory>
#include <openssl/types.h>
#include <optional>
#include <set>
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
// server hammer the provider. Requests that need the set while it is being fetched wait for
// that one fetch.
class JwksCache {
public:
    static constexpr std::chrono::minutes refetchInterval{1};
    // Returns the document at the URL; throws (FetchError) when it cannot. Awaited on the
    // cache's executor.
    using Fetch = std::function<boost::asio::awaitable<std::string>(std::string url)>;

    // The cache's state is reached on `executor` only, which must run one thing at a time
    // (the outbound thread).
    JwksCache(std::string url, Fetch fetch, Clock now, boost::asio::any_io_executor executor);

    // The key, or null when the provider does not publish it; awaited from any executor.
    // Throws what the fetch throws, or std::invalid_argument for a malformed document.
    boost::asio::awaitable<PublicKey> key(std::string keyId);

private:
    struct Fetching;

    boost::asio::awaitable<PublicKey> keyHere(std::string keyId);
    PublicKey known(const std::string& keyId) const;

    std::string url_;
    Fetch fetch_;
    Clock now_;
    boost::asio::any_io_executor executor_;
    std::map<std::string, PublicKey> keys_;
    std::optional<Instant> lastFetch_;
    std::shared_ptr<Fetching> fetching_; // the fetch in progress, if any
};

} // namespace rondevo::server
