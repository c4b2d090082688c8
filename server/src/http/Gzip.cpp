#include "http/Gzip.h"

#include "http/WeightedList.h"

#include <algorithm>
#include <stdexcept>
#include <zlib.h>

namespace rondevo::server {

namespace {

// Deflates `text` into `out`: `flush` Z_SYNC_FLUSH for a piece others follow, Z_FINISH for
// the one that ends the stream.
void deflateInto(std::string& out, std::string_view text, int windowBits, int flush) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    // A sync flush adds at most a few bytes per block beyond deflateBound.
    out.resize(deflateBound(&stream, static_cast<uLong>(text.size())) + 16);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, flush);
    const bool done = flush == Z_FINISH
                          ? result == Z_STREAM_END
                          : result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
    out.resize(out.size() - stream.avail_out);
    // An unfinished stream ends with Z_DATA_ERROR here; its output is complete all the same.
    deflateEnd(&stream);
    if (!done)
        throw std::runtime_error("deflate failed");
}

void appendLittleEndian(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
}

} // namespace

bool acceptsGzip(std::optional<std::string_view> acceptEncoding) {
    if (!acceptEncoding)
        return false;
    std::optional<double> gzipWeight;
    std::optional<double> anyWeight;
    for (const WeightedChoice& choice : weightedChoices(*acceptEncoding)) {
        if (equalsIgnoringCase(choice.name, "gzip") || equalsIgnoringCase(choice.name, "x-gzip"))
            gzipWeight = std::max(gzipWeight.value_or(0), choice.weight);
        else if (choice.name == "*")
            anyWeight = choice.weight;
    }
    return gzipWeight ? *gzipWeight > 0 : anyWeight.value_or(0) > 0;
}

std::string gzip(std::string_view text) {
    std::string out;
    deflateInto(out, text, 15 + 16, Z_FINISH); // windowBits + 16: gzip header and trailer
    return out;
}

DeflatePiece deflatePiece(std::string_view text, bool last) {
    DeflatePiece piece;
    deflateInto(piece.deflated, text, -15, last ? Z_FINISH : Z_SYNC_FLUSH);
    piece.crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    piece.length = text.size();
    return piece;
}

std::string GzipSplice::header() {
    // Magic, deflate, no flags, no time, no extra flags, unknown system (RFC 1952, 2.3).
    return std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
}

void GzipSplice::add(const DeflatePiece& piece) {
    crc_ = empty_ ? piece.crc
                  : static_cast<std::uint32_t>(
                        crc32_combine(crc_, piece.crc, static_cast<z_off_t>(piece.length)));
    length_ += piece.length;
    empty_ = false;
}

std::string GzipSplice::trailer() const {
    std::string out;
    appendLittleEndian(out, crc_);
    appendLittleEndian(out, static_cast<std::uint32_t>(length_)); // ISIZE is the size mod 2^32
    return out;
}

} // namespace rondevo::server
