/*
 * Serves map tiles over HTTP: it turns the path into numbers, asks the tile set for the picture
 * and answers with its bytes, a 304 or a 404. Malformed addresses and absent tiles get the same
 * 404. The entity tag is computed from the bytes, so the tile is read even when the answer is a
 * 304.
 */
#include "tiles/TileRoutes.h"

#include "http/EntityTags.h"
#include "http/Router.h"
#include "tiles/MbTiles.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace rondevo::server {

namespace {

// At most 12 characters, so the value fits a long long. The whole text must be digits: "12a" stops
// early and is refused, and "-3" is refused as negative.
std::optional<long long> wholeNumber(std::string_view text) {
    if (text.empty() || text.size() > 12)
        return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// FNV-1a over the picture: the same bytes give the same tag across restarts.
std::string entityTag(std::string_view data) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : data) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    // Two quotes, 16 hex digits and the NUL take 19 bytes.
    char text[24];
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace

void registerTileRoutes(Router& router, MbTiles& tiles) {
    router.add(api::Route::tile, [&tiles](const Request& request, const RouteParams& params) {
        const std::string& file = params["file"];
        const std::string extension = "." + tiles.format();
        // With format "png", "5.png" gives row 5; ".png" alone has no number and fails.
        const bool named =
            file.size() > extension.size() &&
            file.compare(file.size() - extension.size(), extension.size(), extension) == 0;
        const auto z = wholeNumber(params["z"]);
        const auto x = wholeNumber(params["x"]);
        const auto y =
            named ? wholeNumber(std::string_view(file).substr(0, file.size() - extension.size()))
                  : std::nullopt;
        std::optional<std::string> data;
        // The zoom is bounded before it is narrowed to int.
        if (z && x && y && *z <= 30)
            data = tiles.tile(int(*z), *x, *y);
        if (!data)
            return Response::error(404, "No such tile");

        Response response;
        const std::string tag = entityTag(*data);
        response.headers = {{"Cache-Control", "public, max-age=86400"}, {"ETag", tag}};
        response.contentType = tiles.contentType();
        const auto ifNoneMatch = request.header("if-none-match");
        // The 304 carries the same caching headers but no body.
        if (ifNoneMatch && ifNoneMatchNames(*ifNoneMatch, tag)) {
            response.status = 304;
            return response;
        }
        response.body = std::move(*data);
        return response;
    });
}

} // namespace rondevo::server
