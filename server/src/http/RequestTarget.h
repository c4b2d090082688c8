#pragma once

#include <map>
#include <string>
#include <string_view>

namespace rondevo::server {

// An origin-form request target ("/a/b%20c?x=1&y") taken apart and percent-decoded.
struct RequestTarget {
    std::string path;
    std::multimap<std::string, std::string> query;

    // Throws HttpError 400 for a target that is not an absolute path, holds a broken percent
    // escape, a control character, or an encoded '/' inside a path segment (which would let
    // "/a%2Fb" and "/a/b" reach different places while looking alike), and for a query that
    // is not UTF-8 once decoded; HttpError 404 for a path that is not.
    static RequestTarget parse(std::string_view target);
};

} // namespace rondevo::server
