#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rondevo::server {

// Replies smaller than this go out as they are: compressing them saves too little to pay for
// the work and the gzip framing.
inline constexpr std::size_t compressionThreshold = 2048;

// Whether an Accept-Encoding header lets the reply be gzip-compressed: "gzip" (or the old
// "x-gzip") or "*" with a non-zero weight, and gzip not refused by name with "q=0".
bool acceptsGzip(std::optional<std::string_view> acceptEncoding);

// The whole text as one gzip member (RFC 1952).
std::string gzip(std::string_view text);

// A piece of a gzip member compressed on its own, so that a large part that seldom changes is
// compressed once and spliced between parts compressed per request. Every piece but the last
// ends with a sync flush (byte-aligned, no final block) and starts with no back-references, so
// the pieces' deflate data concatenate into one valid stream; the CRCs combine without the
// text. See GzipSplice.
struct DeflatePiece {
    std::string deflated;   // raw deflate data
    std::uint32_t crc = 0;  // CRC-32 of the text
    std::size_t length = 0; // bytes of text
};

// `last`: the piece that ends the stream (its final block is marked).
DeflatePiece deflatePiece(std::string_view text, bool last);

// Builds one gzip member from pieces given in order: the header before the first piece's
// deflate data, the trailer (CRC-32 and length of all the text) after the last.
class GzipSplice {
public:
    // The 10-byte member header.
    static std::string header();
    void add(const DeflatePiece& piece);
    // The 8-byte trailer for everything added so far.
    std::string trailer() const;

private:
    std::uint32_t crc_ = 0;
    std::uint64_t length_ = 0;
    bool empty_ = true;
};

} // namespace rondevo::server
