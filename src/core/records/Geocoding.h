#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo {

// One place as a Nominatim geocoder describes it (format "jsonv2"), in search results and as
// the answer of a reverse lookup. Coordinates travel as decimal texts, as Nominatim sends them.
// `address` names the parts of the place's address ("road", "suburb", "city_district",
// "city", "state", "country", ...); which parts appear depends on the place.
struct GeocodePlace {
    std::optional<std::int64_t> place_id;
    std::string lat;
    std::string lon;
    std::optional<std::string> name;
    std::optional<std::string> display_name;
    std::optional<std::map<std::string, std::string>> address;

    static GeocodePlace fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const GeocodePlace&, const GeocodePlace&) = default;
};

// The reply of a search: the matches, best first (a JSON array).
struct GeocodeSearchReply {
    std::vector<GeocodePlace> places;

    static GeocodeSearchReply fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const GeocodeSearchReply&, const GeocodeSearchReply&) = default;
};

// The reply of a reverse lookup: one place, or {"error": "..."} when nothing lies near the
// point. Every field is optional so that both shapes decode.
struct GeocodeReverseReply {
    std::optional<std::string> error;
    std::optional<std::int64_t> place_id;
    std::optional<std::string> lat;
    std::optional<std::string> lon;
    std::optional<std::string> name;
    std::optional<std::string> display_name;
    std::optional<std::map<std::string, std::string>> address;

    static GeocodeReverseReply fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const GeocodeReverseReply&, const GeocodeReverseReply&) = default;
};

} // namespace rondevo
