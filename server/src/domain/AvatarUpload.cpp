/*
 * Picks the uploaded file out of a multipart body, checks that it has the structure of a JPEG and
 * recognises the names avatars are stored under. formFile gets the delimiter from boundaryOf and
 * walks the parts; isJpeg steps from marker to marker without decoding the image. The functions
 * share no state, and formFile returns a view into the body, so the body must stay alive while the
 * bytes are in use.
 */
#include "domain/AvatarUpload.h"

#include "http/HttpError.h"

#include <algorithm>
#include <cctype>

namespace rondevo::server {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 0x7F would be where char is signed.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string boundaryOf(std::string_view contentType) {
    const std::string lower = lowerCase(contentType);
    if (lower.rfind("multipart/form-data", 0) != 0)
        throw HttpError(415, "The avatar must be sent as multipart/form-data");
    const std::size_t at = lower.find("boundary=");
    if (at == std::string::npos)
        throw HttpError(400, "The multipart body names no boundary");
    // The position found in the lower-cased copy also fits the original, as lower-casing keeps the
    // length. The value is cut from the original because boundaries are case-sensitive; 9 is the
    // length of "boundary=".
    std::string_view boundary = contentType.substr(at + 9);
    boundary = boundary.substr(0, boundary.find(';'));
    if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
        boundary = boundary.substr(1, boundary.size() - 2);
    if (boundary.empty() || boundary.size() > 70)
        throw HttpError(400, "The multipart body names no boundary");
    return std::string(boundary);
}

// Goes through unsigned char so that 0xFF reads as 255 and not as -1 where char is signed.
unsigned byteAt(std::string_view bytes, std::size_t index) {
    return static_cast<unsigned char>(bytes[index]);
}

} // namespace

std::string_view formFile(std::string_view contentType, std::string_view body) {
    const std::string delimiter = "--" + boundaryOf(contentType);
    std::size_t at = body.find(delimiter);
    while (at != std::string_view::npos) {
        const std::size_t headersStart = at + delimiter.size() + 2; // past CR LF
        const std::size_t headersEnd = body.find("\r\n\r\n", headersStart);
        if (headersEnd == std::string_view::npos)
            break;
        // The line break before a delimiter belongs to the delimiter, not to the content. Starting
        // right after the blank line lets an empty part match at once, with length 0.
        const std::size_t next = body.find("\r\n" + delimiter, headersEnd + 4);
        if (next == std::string_view::npos)
            break;
        const std::string headers = lowerCase(body.substr(headersStart, headersEnd - headersStart));
        if (headers.find("name=\"file\"") != std::string::npos)
            return body.substr(headersEnd + 4, next - headersEnd - 4);
        // Skips the CR LF, so that `at` stands on the delimiter again, as it did on entering the
        // loop.
        at = next + 2;
    }
    throw HttpError(400, "The multipart body has no part named \"file\"");
}

bool isJpeg(std::string_view bytes) {
    if (bytes.size() < 4 || byteAt(bytes, 0) != 0xFF || byteAt(bytes, 1) != 0xD8)
        return false;
    std::size_t at = 2;
    while (at + 1 < bytes.size()) {
        if (byteAt(bytes, at) != 0xFF)
            return false;
        while (at + 1 < bytes.size() && byteAt(bytes, at + 1) == 0xFF)
            ++at; // fill bytes
        const unsigned marker = byteAt(bytes, at + 1);
        at += 2;
        // The end marker counts only as the last two bytes. FF D8 FF D9 passes, with `at` at 4 of
        // 4; one more byte after it fails.
        if (marker == 0xD9)
            return at == bytes.size();
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a segment
        if (marker == 0x00 || marker == 0xD8 || at + 2 > bytes.size())
            return false;
        // Big-endian, and the length includes its own two bytes: 00 10 is 16, so `at` moves 16
        // bytes from the length field to the next marker. A value below 2 is therefore impossible.
        const std::size_t length = byteAt(bytes, at) << 8 | byteAt(bytes, at + 1);
        if (length < 2 || at + length > bytes.size())
            return false;
        at += length;
        if (marker == 0xDA) {
            // Entropy-coded data runs to the next marker that is neither a stuffed zero nor
            // a restart marker.
            while (at + 1 < bytes.size()) {
                const unsigned next = byteAt(bytes, at + 1);
                // Leaves `at` on the 0xFF, where the outer loop expects a marker. This also lets
                // further scans follow, as in progressive files.
                if (byteAt(bytes, at) == 0xFF && next != 0x00 && !(next >= 0xD0 && next <= 0xD7))
                    break;
                ++at;
            }
        }
    }
    // The data ran out before an end marker, so a truncated upload is refused.
    return false;
}

bool isAvatarFileName(std::string_view name) {
    constexpr std::string_view extension = ".jpg";
    // The length is tested first, because substr(32) throws on a name shorter than 32.
    if (name.size() != 32 + extension.size() || name.substr(32) != extension)
        return false;
    return std::all_of(name.begin(), name.begin() + 32,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace rondevo::server
