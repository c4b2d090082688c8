#pragma once

#include <string_view>
#include <vector>

namespace rondevo::server {

// The demo city's districts and a selection of its wards, with the point near each one's
// middle: what the server's own geocoder names when a point or a query is not a catalogue
// place. A ward names the district it lies in; a district names none.
struct GazetteerEntry {
    std::string_view name;
    std::string_view district; // empty for a district
    double lat;
    double lng;
};

inline constexpr std::string_view demoCity = "Thành phố Hồ Chí Minh";
inline constexpr std::string_view demoCountry = "Việt Nam";

const std::vector<GazetteerEntry>& demoGazetteer();

} // namespace rondevo::server
