#include "http/EntityTags.h"

namespace rondevo::server {

namespace {

// The quoted part of an entity tag, W/ left off.
std::string_view opaque(std::string_view tag) {
    if (tag.starts_with("W/"))
        tag.remove_prefix(2);
    return tag;
}

bool blank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

bool ifNoneMatchNames(std::string_view field, std::string_view tag) {
    const std::string_view wanted = opaque(tag);
    std::size_t at = 0;
    while (at < field.size()) {
        if (blank(field[at]) || field[at] == ',') {
            ++at;
            continue;
        }
        if (field[at] == '*') {
            // Only as the whole value: "*" among tags is no list of entity tags.
            std::size_t rest = at + 1;
            while (rest < field.size() && blank(field[rest]))
                ++rest;
            return rest == field.size() &&
                   field.substr(0, at).find_first_not_of(" \t") == std::string_view::npos;
        }
        const std::size_t start = at;
        if (field.substr(at, 2) == "W/")
            at += 2;
        if (at >= field.size() || field[at] != '"')
            return false;
        const std::size_t end = field.find('"', at + 1);
        if (end == std::string_view::npos)
            return false;
        if (opaque(field.substr(start, end + 1 - start)) == wanted)
            return true;
        at = end + 1;
        // Members are separated by a comma, blanks around it allowed.
        while (at < field.size() && blank(field[at]))
            ++at;
        if (at < field.size() && field[at] != ',')
            return false;
    }
    return false;
}

} // namespace rondevo::server
