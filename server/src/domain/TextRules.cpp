/*
 * Checks texts, picture links and coordinates before they are accepted. requireText rejects blank
 * input and leaves length and control characters to requireOptionalText, which walks the bytes
 * through controlAt. The require functions throw at the first broken rule, while isHttpsLink only
 * returns its verdict, so its caller has to act on it.
 */
#include "domain/TextRules.h"

#include "domain/InputLimits.h"
#include "http/HttpError.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace rondevo::server {

namespace {

// A control character at `at`: C0 (U+0000–U+001F), DEL, or C1 (U+0080–U+009F, encoded C2 80 to
// C2 9F). The decoder has already checked that the text is UTF-8.
bool controlAt(std::string_view text, std::size_t at, Lines lines) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '\n' || c == '\t' || c == '\r')
        return lines == Lines::One;
    if (c < 0x20 || c == 0x7f)
        return true;
    // A C1 character takes two bytes, so the second is read only where it exists; C2 with a higher
    // second byte, such as C2 A9 for ©, passes.
    return c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

} // namespace

void requireOptionalText(std::string_view text, std::string_view field, std::size_t maxBytes,
                         Lines lines) {
    if (text.size() > maxBytes)
        throw HttpError(400, std::string(field) + " is too long");
    for (std::size_t i = 0; i < text.size(); ++i)
        if (controlAt(text, i, lines))
            throw HttpError(400, std::string(field) + " must not contain control characters");
}

void requireText(std::string_view text, std::string_view field, std::size_t maxBytes, Lines lines) {
    // all_of is true for an empty range, so an empty text counts as blank too.
    const bool blank =
        std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
    if (blank)
        throw HttpError(400, std::string(field) + " is required");
    requireOptionalText(text, field, maxBytes, lines);
}

bool isHttpsLink(std::string_view text) {
    constexpr std::string_view scheme = "https://";
    if (text.size() <= scheme.size() || text.size() > limits::photoLink)
        return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i])
            return false;
    const bool clean = std::none_of(text.begin(), text.end(),
                                    [](unsigned char c) { return c <= ' ' || c == 0x7f; });
    const std::string_view rest = text.substr(scheme.size());
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    const std::string_view hostname = host.substr(host.find('@') + 1);
    return clean && !hostname.empty() && hostname.front() != ':';
}

void requireCoordinate(double lat, double lng) {
    if (lat < -90 || lat > 90 || lng < -180 || lng > 180)
        throw HttpError(400, "lat must be within ±90 and lng within ±180 degrees");
}

} // namespace rondevo::server
