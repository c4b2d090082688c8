#pragma once

#include "http/Gzip.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rondevo::server {

// The encoded app-data snapshots, kept per user and variant (with or without the catalogue)
// for as long as the stored data they were read from stays the same (a data version, see
// RondevoStorage::dataVersion), together with their gzip forms, made on first demand. The
// catalogue, the bulk of a full snapshot, is held once and compressed once for everyone: a
// full snapshot is the user's own part with the shared catalogue spliced in.
class SnapshotCache {
public:
    using Pieces = std::vector<std::shared_ptr<const std::string>>;

    // A snapshot's JSON around the place where the catalogue's array goes: `head` ends right
    // before it, `tail` starts right after it. A snapshot without the catalogue is all head.
    struct Parts {
        std::string head;
        std::string tail;
    };

    SnapshotCache();

    // The strong entity tag of a snapshot whose bytes have `digest` (see body()), in its
    // identity or gzip form. It is made of the reply alone, keyed by a secret of this run of
    // the server: it says nothing of anyone's data but the caller's own, stays the same for
    // as long as the reply does (whatever others write), and never matches after a restart.
    static std::string entityTag(std::string_view digest, bool gzipped);
    // Whether an If-None-Match header names the snapshot with `digest` in either encoding (or
    // is "*"). Weak tags compare by their opaque part, as If-None-Match asks.
    static bool matches(std::string_view ifNoneMatch, std::string_view digest);
    // The digest of a reply built anew for every request (the squads), for entityTag() and
    // matches(): keyed like the snapshots' and by the user it is for, so two users' tags never
    // tell that their replies are alike.
    std::string digestOfReply(std::string_view userId, std::string_view body) const;

    // The body at `version`: the kept one, or one built from `encode` (called without any
    // lock held, so that readers do not wait for each other) and `catalogue` (full
    // snapshots only). `gzipped` comes back true when the pieces are gzip-compressed, which
    // happens when `gzipAllowed` and the body is large enough to be worth it; `digest` is
    // the keyed hash of the identity bytes, made once per body built.
    Pieces body(const std::string& userId, bool includeLocations, std::uint64_t version,
                bool gzipAllowed, bool& gzipped, std::string& digest,
                const std::function<Parts()>& encode,
                const std::function<std::shared_ptr<const std::string>()>& catalogue);

    // Bytes kept for users' own parts beyond which everything kept is dropped and built again
    // on demand (the catalogue is not counted: there is one).
    static constexpr std::size_t maxBytes = 64 * 1024 * 1024;

private:
    struct Entry {
        std::uint64_t version = 0;
        Pieces identity;
        std::optional<Pieces> gzip; // made on first demand
        std::string digest;         // of the identity bytes, keyed by epoch_
        std::size_t bytes = 0;
    };
    // The catalogue's deflate data, made once per encoded catalogue.
    struct CompressedCatalogue {
        std::shared_ptr<const std::string> source;
        std::shared_ptr<const DeflatePiece> deflated;
    };

    Pieces gzipOf(const Pieces& identity, bool includeLocations);
    std::shared_ptr<const DeflatePiece>
    compressedCatalogue(const std::shared_ptr<const std::string>& catalogue);
    std::string digestOf(const Pieces& identity, bool includeLocations);
    std::string catalogueDigest(const std::shared_ptr<const std::string>& catalogue);

    std::string epoch_; // random, per run: the key of the entity tags
    std::mutex mutex_;  // guards entries_ and bytes_
    std::map<std::pair<std::string, bool>, std::shared_ptr<Entry>> entries_;
    std::size_t bytes_ = 0;
    std::mutex catalogueMutex_; // one compression of a new catalogue at a time
    CompressedCatalogue catalogue_;
    std::mutex catalogueDigestMutex_; // guards the two below
    std::shared_ptr<const std::string> digestedCatalogue_;
    std::string catalogueDigest_;
};

} // namespace rondevo::server
