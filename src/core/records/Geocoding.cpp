/*
 * Gives the geocoder's records their JSON form. The key tables sit in this source file, ahead of
 * the code that converts the records, and are not visible to other sources. Single places go
 * through a table, while a search reply is handled by hand.
 */
#include "records/Geocoding.h"

#include "json/Codec.h"

namespace rondevo::json {

template <>
struct Fields<GeocodePlace> {
    static constexpr std::tuple list{field("place_id", &GeocodePlace::place_id),
                                     field("lat", &GeocodePlace::lat),
                                     field("lon", &GeocodePlace::lon),
                                     field("name", &GeocodePlace::name),
                                     field("display_name", &GeocodePlace::display_name),
                                     field("address", &GeocodePlace::address)};
};

// Separate from GeocodePlace because a failed lookup has no coordinates: lat and lon are optional
// here, and error shares the same level.
template <>
struct Fields<GeocodeReverseReply> {
    static constexpr std::tuple list{field("error", &GeocodeReverseReply::error),
                                     field("place_id", &GeocodeReverseReply::place_id),
                                     field("lat", &GeocodeReverseReply::lat),
                                     field("lon", &GeocodeReverseReply::lon),
                                     field("name", &GeocodeReverseReply::name),
                                     field("display_name", &GeocodeReverseReply::display_name),
                                     field("address", &GeocodeReverseReply::address)};
};

} // namespace rondevo::json

namespace rondevo {

RONDEVO_JSON_RECORD(GeocodePlace)
RONDEVO_JSON_RECORD(GeocodeReverseReply)

GeocodeSearchReply GeocodeSearchReply::fromJson(std::string_view json) {
    // The reply is a bare array with no enclosing key, so the vector is decoded directly and then
    // wrapped.
    return {json::decode<std::vector<GeocodePlace>>(json)};
}

std::string GeocodeSearchReply::toJson() const {
    return json::encode(places);
}

} // namespace rondevo
