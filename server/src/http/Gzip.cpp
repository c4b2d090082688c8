#include "http/Gzip.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <zlib.h>

namespace rondevo::server {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The weight of one Accept-Encoding entry ("gzip;q=0.5"): 1 without "q", 0 for a malformed
// one (an entry nobody can read is no permission).
double weightOf(std::string_view parameters) {
    while (!parameters.empty()) {
        const std::size_t end = parameters.find(';');
        std::string_view parameter = trimmed(parameters.substr(0, end));
        parameters = end == std::string_view::npos ? std::string_view() : parameters.substr(end + 1);
        const std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos ||
            !equalsIgnoringCase(trimmed(parameter.substr(0, equals)), "q"))
            continue;
        const std::string value(trimmed(parameter.substr(equals + 1)));
        try {
            std::size_t used = 0;
            const double weight = std::stod(value, &used);
            return used == value.size() && weight >= 0 && weight <= 1 ? weight : 0;
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 1;
}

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
    const bool done = flush == Z_FINISH ? result == Z_STREAM_END
                                        : result == Z_OK && stream.avail_in == 0 &&
                                              stream.avail_out > 0;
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
    std::string_view rest = *acceptEncoding;
    while (!rest.empty()) {
        const std::size_t end = rest.find(',');
        const std::string_view entry = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t semicolon = entry.find(';');
        const std::string_view coding = trimmed(entry.substr(0, semicolon));
        const double weight =
            semicolon == std::string_view::npos ? 1 : weightOf(entry.substr(semicolon + 1));
        if (equalsIgnoringCase(coding, "gzip") || equalsIgnoringCase(coding, "x-gzip"))
            gzipWeight = std::max(gzipWeight.value_or(0), weight);
        else if (coding == "*")
            anyWeight = weight;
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
