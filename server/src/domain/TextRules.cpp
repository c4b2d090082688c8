#include "domain/TextRules.h"

#include "http/HttpError.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace rondevo::server {

void requireText(std::string_view text, std::string_view field, std::size_t maxBytes) {
    const bool blank =
        std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
    if (blank)
        throw HttpError(400, std::string(field) + " is required");
    if (text.size() > maxBytes)
        throw HttpError(400, std::string(field) + " is too long");
}

bool isHttpsLink(std::string_view text) {
    constexpr std::string_view scheme = "https://";
    if (text.size() <= scheme.size() || text.size() > 2048)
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
