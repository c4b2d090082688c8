#include "http/RequestTarget.h"

#include "http/HttpError.h"

#include <simdjson.h>

#include <optional>

namespace rondevo::server {

namespace {

const char* const malformedTarget = "Malformed request target";

std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

// Query strings follow the form encoding, where '+' stands for a space; paths do not.
// In a path, an encoded '/' or control character is refused; a query value may hold anything.
std::string percentDecode(std::string_view text, bool isPath) {
    std::string decoded;
    // Decoding never lengthens the text: an escape turns three characters into one.
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Two digits must follow the '%': "%41" passes, "%4" at the end is refused.
            if (i + 2 >= text.size())
                throw HttpError(400, malformedTarget);
            const auto high = hexDigit(text[i + 1]);
            const auto low = hexDigit(text[i + 2]);
            if (!high || !low)
                throw HttpError(400, malformedTarget);
            // For "%2F" this is 2 * 16 + 15 = 47, the code of '/'.
            c = static_cast<char>(*high * 16 + *low);
            if (isPath && c == '/')
                throw HttpError(400, malformedTarget);
            i += 2;
        } else if (c == '+' && !isPath) {
            c = ' ';
        }
        // Runs after decoding, so it catches raw and encoded control characters alike. The cast
        // matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and be
        // refused as control characters.
        if (isPath && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f))
            throw HttpError(400, malformedTarget);
        decoded.push_back(c);
    }
    return decoded;
}

} // namespace

RequestTarget RequestTarget::parse(std::string_view target) {
    if (target.empty() || target.front() != '/')
        throw HttpError(400, malformedTarget);
    const std::size_t mark = target.find('?');
    RequestTarget result;
    result.path = percentDecode(target.substr(0, mark), true);
    // Every route and every stored id is UTF-8 text: a path that is not names nothing here,
    // and goes no further (a database could take it for an error of its own).
    if (!simdjson::validate_utf8(result.path.data(), result.path.size()))
        throw HttpError(404, "Not found");
    if (mark == std::string_view::npos)
        return result;

    std::string_view rest = target.substr(mark + 1);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('&'), rest.size());
        const std::string_view pair = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (pair.empty())
            continue;
        const std::size_t equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        std::string name = percentDecode(key, false);
        std::string decoded = percentDecode(value, false);
        if (!simdjson::validate_utf8(name.data(), name.size()) ||
            !simdjson::validate_utf8(decoded.data(), decoded.size()))
            throw HttpError(400, malformedTarget);
        result.query.emplace(std::move(name), std::move(decoded));
    }
    return result;
}

} // namespace rondevo::server
