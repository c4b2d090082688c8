#pragma once

#include <string_view>
#include <vector>

namespace rondevo::server {

// A district or a ward with the point near its middle: what the server's own geocoder names
// when a point or a query is not a catalogue place. A ward names the district it lies in; a
// district names none.
struct GazetteerEntry {
    std::string_view name;
    std::string_view district; // empty for a district
    double lat;
    double lng;
};

// The city the server's own geocoder serves: its name, its country and its divisions.
struct Gazetteer {
    std::string_view city;
    std::string_view country;
    std::string_view countryCode; // ISO 3166-1 alpha-2, lower case
    std::vector<GazetteerEntry> divisions;
};

} // namespace rondevo::server
