/*
 * Reads headers that list choices with optional "q" weights. weightedChoices cuts the text at
 * commas, takes the name before the first semicolon of an entry and leaves the remainder to
 * weightOf. The cutting is done by takeUntil, which shortens the view it is given, so the loops
 * end once that view is empty. No text is copied: the resulting names point into the header, which
 * has to outlive them.
 */
#include "http/WeightedList.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace rondevo::server {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Splits off the part of `rest` before the first `separator` and drops it, with the separator,
// from `rest`.
std::string_view takeUntil(std::string_view& rest, char separator) {
    // Without a separator find returns npos, which min turns into the full length: the whole rest
    // becomes the last part.
    const std::size_t end = std::min(rest.find(separator), rest.size());
    const std::string_view part = rest.substr(0, end);
    // In that case end + 1 would lie past the end, so it is capped before remove_prefix.
    rest.remove_prefix(std::min(end + 1, rest.size()));
    return part;
}

// The weight in an entry's parameters ("q=0.8"). An unreadable weight counts as 0: a choice
// nobody can read is no permission.
double weightOf(std::string_view parameters) {
    while (!parameters.empty()) {
        const std::string_view parameter = takeUntil(parameters, ';');
        const std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos ||
            !equalsIgnoringCase(trimmed(parameter.substr(0, equals)), "q"))
            continue;
        const std::string_view number = trimmed(parameter.substr(equals + 1));
        double weight = 0;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), weight);
        // Trailing characters make a weight unreadable: "0.8x" parses as 0.8 but stops before the
        // x, so it counts as 0.
        const bool readable = error == std::errc() && end == number.data() + number.size();
        return readable && weight >= 0 && weight <= 1 ? weight : 0;
    }
    return 1;
}

} // namespace

std::vector<WeightedChoice> weightedChoices(std::string_view header) {
    std::vector<WeightedChoice> choices;
    while (!header.empty()) {
        // From "gzip;q=0.5, *;q=0" this takes "gzip;q=0.5"; once the name is split off, entry
        // holds "q=0.5".
        std::string_view entry = takeUntil(header, ',');
        const std::string_view name = trimmed(takeUntil(entry, ';'));
        if (!name.empty())
            choices.push_back({name, weightOf(entry)});
    }
    return choices;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, which a plain char above
               // 0x7f can be, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace rondevo::server
