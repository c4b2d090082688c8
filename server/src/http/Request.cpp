/*
 * Looks up headers and query parameters by exact name and returns views into the request's own
 * maps, valid only while the request lives and those entries stay unchanged.
 */
#include "http/Request.h"

namespace rondevo::server {

std::optional<std::string_view> Request::header(std::string_view name) const {
    const auto found = headers.find(std::string(name));
    if (found == headers.end())
        return std::nullopt;
    return std::string_view(found->second);
}

std::optional<std::string_view> Request::queryValue(std::string_view name) const {
    const auto found = query.find(std::string(name));
    if (found == query.end())
        return std::nullopt;
    return std::string_view(found->second);
}

} // namespace rondevo::server
