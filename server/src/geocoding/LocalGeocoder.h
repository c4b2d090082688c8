#pragma once

#include "geocoding/Gazetteer.h"
#include "records/Geocoding.h"
#include "records/Meeting.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo::server {

// The server's own geocoder, in Nominatim's terms: the place catalogue and a city's gazetteer
// (districts and wards), searched by folded text ("ben thanh" finds "Bến Thành",
// "quan 3" finds "Quận 3") and asked for what lies nearest a point. Built once per catalogue;
// immutable afterwards, so any number of requests may read it at once.
class LocalGeocoder {
public:
    // How near a point must be to what it is named after.
    static constexpr double placeRadiusMetres = 150;
    static constexpr double wardRadiusMetres = 1500;
    static constexpr double districtRadiusMetres = 6000;

    // `gazetteer` must outlive the geocoder.
    LocalGeocoder(const std::vector<Place>& places, const Gazetteer& gazetteer);

    // The best matches first: a name equal to the query, then one equal without its
    // administrative prefix ("Phường", "Quận"), then names whose words start with every word
    // of the query, then names holding the query, then names and addresses holding every
    // word. The city's divisions come before catalogue places that match as well.
    std::vector<GeocodePlace> search(std::string_view query, std::size_t limit) const;
    // The nearest catalogue place within placeRadiusMetres, else the nearest ward within
    // wardRadiusMetres, else the nearest district within districtRadiusMetres; else
    // Nominatim's {"error":"Unable to geocode"}.
    GeocodeReverseReply reverse(double lat, double lng) const;

private:
    enum class Kind { District, Ward, Place };
    struct Entry {
        Kind kind = Kind::Place;
        std::int64_t id = 0;
        std::string name;
        std::string district; // the ward's or the place's district; empty for a district
        std::string address;  // a catalogue place's street address
        std::string category;
        double lat = 0;
        double lng = 0;
        std::string foldedName;
        std::string foldedBareName; // without "phuong ", "quan ", "thanh pho "
        std::vector<std::string> foldedWords;
        std::string foldedEverything; // name, address and district
    };

    GeocodePlace present(const Entry& entry) const;
    const Entry* nearest(Kind kind, double lat, double lng, double radius) const;
    std::string nearestDistrict(double lat, double lng) const;

    const Gazetteer& gazetteer_;
    std::vector<Entry> entries_;
};

} // namespace rondevo::server
