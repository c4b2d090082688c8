/*
 * Hands out a user's encoded snapshot, from memory while its data version holds, and makes the
 * entity tags that let a client skip the body. A body is looked up under mutex_, encoded with no
 * lock held when missing, then kept under mutex_ again; its gzip form follows the same pattern.
 * Bodies travel as shared pieces, so one catalogue serves many users without copies, and its
 * compressed form and its hash each have a mutex of their own. epoch_ is set once in the
 * constructor and only read afterwards.
 */
#include "routes/SnapshotCache.h"

#include "base/Random.h"
#include "http/EntityTags.h"

namespace rondevo::server {

namespace {

std::shared_ptr<const std::string> shared(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

} // namespace

SnapshotCache::SnapshotCache()
    : epoch_(randomHex(32)) {}

// The quotes belong to the tag: digest ab12 gives "ab12", or "ab12-gzip" for the compressed bytes,
// which a strong tag must tell apart.
std::string SnapshotCache::entityTag(std::string_view digest, bool gzipped) {
    return "\"" + std::string(digest) + (gzipped ? "-gzip" : "") + "\"";
}

bool SnapshotCache::matches(std::string_view ifNoneMatch, std::string_view digest) {
    return ifNoneMatchNames(ifNoneMatch, entityTag(digest, false)) ||
           ifNoneMatchNames(ifNoneMatch, entityTag(digest, true));
}

std::string SnapshotCache::digestOfReply(std::string_view userId, std::string_view body) const {
    // The leading word keeps these inputs apart from those of digestOf(), which start with "full"
    // or "partial" under the same key.
    std::string keyed = "reply ";
    keyed.append(userId).append(" ").append(sha256Hex(body));
    return hmacSha256Hex(epoch_, keyed).substr(0, 32);
}

SnapshotCache::Pieces
SnapshotCache::body(const std::string& userId, bool includeLocations, std::uint64_t version,
                    bool gzipAllowed, bool& gzipped, std::string& digest,
                    const std::function<Parts()>& encode,
                    const std::function<std::shared_ptr<const std::string>()>& catalogue) {
    const auto key = std::make_pair(userId, includeLocations);
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard guard(mutex_);
        const auto found = entries_.find(key);
        // An entry of another version counts as missing; it stays in the map until a build
        // replaces it or everything is dropped.
        if (found != entries_.end() && found->second->version == version)
            entry = found->second;
    }
    if (!entry) {
        auto built = std::make_shared<Entry>();
        built->version = version;
        Parts parts = encode();
        built->bytes = parts.head.size() + parts.tail.size();
        built->identity.push_back(shared(std::move(parts.head)));
        if (includeLocations) {
            built->identity.push_back(catalogue());
            built->identity.push_back(shared(std::move(parts.tail)));
        }
        built->digest = digestOf(built->identity, includeLocations);
        entry = built;
        std::lock_guard guard(mutex_);
        // Dropping the map's entries does not disturb requests still using one: they hold it
        // through their own shared_ptr.
        if (bytes_ + entry->bytes > maxBytes) {
            entries_.clear();
            bytes_ = 0;
        }
        // With version 7 kept, a late build of 6 still answers its own request but is not kept. A
        // second build of 7 replaces the first, whose bytes are taken off the total before the new
        // ones are added.
        auto& slot = entries_[key];
        // A slower request may have read an older version: the newest one stays.
        if (!slot || slot->version <= version) {
            if (slot)
                bytes_ -= slot->bytes;
            slot = entry;
            bytes_ += entry->bytes;
        }
    }

    digest = entry->digest;
    std::size_t size = 0;
    // The catalogue counts here, unlike in bytes_: what matters is the size of the whole reply.
    for (const auto& piece : entry->identity)
        size += piece->size();
    gzipped = gzipAllowed && size >= compressionThreshold;
    if (!gzipped)
        return entry->identity;
    {
        std::lock_guard guard(mutex_);
        if (entry->gzip)
            return *entry->gzip;
    }
    Pieces compressed = gzipOf(entry->identity, includeLocations);
    std::lock_guard guard(mutex_);
    // Another request may have compressed the same entry while no lock was held; the first result
    // stays, so its bytes are added once.
    if (!entry->gzip) {
        std::size_t added = 0;
        for (std::size_t i = 0; i < compressed.size(); ++i)
            if (!includeLocations || i != 1) // the catalogue is counted nowhere
                added += compressed[i]->size();
        entry->gzip = compressed;
        entry->bytes += added;
        bytes_ += added; // may pass the bound by one entry until the next one is kept
    }
    return *entry->gzip;
}

SnapshotCache::Pieces SnapshotCache::gzipOf(const Pieces& identity, bool includeLocations) {
    if (!includeLocations)
        return {shared(gzip(*identity.front()))};
    // One gzip member: header, the head's deflate data, the shared catalogue's, the tail's
    // (which ends the stream), and the trailer over all three.
    const DeflatePiece head = deflatePiece(*identity[0], false);
    const std::shared_ptr<const DeflatePiece> catalogue = compressedCatalogue(identity[1]);
    const DeflatePiece tail = deflatePiece(*identity[2], true);
    GzipSplice splice;
    splice.add(head);
    splice.add(*catalogue);
    splice.add(tail);
    // The middle pointer shares ownership of the whole DeflatePiece but points at its deflated
    // string, so the catalogue's compressed bytes are not copied.
    return {shared(GzipSplice::header() + head.deflated),
            std::shared_ptr<const std::string>(catalogue, &catalogue->deflated),
            shared(tail.deflated + splice.trailer())};
}

std::shared_ptr<const DeflatePiece>
SnapshotCache::compressedCatalogue(const std::shared_ptr<const std::string>& catalogue) {
    std::lock_guard guard(catalogueMutex_);
    // Compared by address, not by content. Holding source keeps the old catalogue alive, so a new
    // one can't turn up at the same address and pass for it.
    if (catalogue_.source != catalogue) {
        catalogue_.deflated = std::make_shared<const DeflatePiece>(deflatePiece(*catalogue, false));
        catalogue_.source = catalogue;
    }
    return catalogue_.deflated;
}

std::string SnapshotCache::digestOf(const Pieces& identity, bool includeLocations) {
    // Each piece hashed on its own (the shared catalogue once for everyone), the hashes then
    // keyed together with the variant.
    std::string hashes = includeLocations ? "full" : "partial";
    // Only a full snapshot has the catalogue at index 1. Hashing piece by piece avoids reading its
    // bytes again for each user.
    for (std::size_t i = 0; i < identity.size(); ++i)
        hashes += ' ' + (includeLocations && i == 1 ? catalogueDigest(identity[i])
                                                    : sha256Hex(*identity[i]));
    return hmacSha256Hex(epoch_, hashes).substr(0, 32);
}

std::string SnapshotCache::catalogueDigest(const std::shared_ptr<const std::string>& catalogue) {
    std::lock_guard guard(catalogueDigestMutex_);
    if (digestedCatalogue_ != catalogue) {
        catalogueDigest_ = sha256Hex(*catalogue);
        digestedCatalogue_ = catalogue;
    }
    return catalogueDigest_;
}

} // namespace rondevo::server
