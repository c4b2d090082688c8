/*
 * Geocodes from memory, with answers in Nominatim's form. The constructor turns the gazetteer's
 * divisions and the catalogue's places into one list of entries with their search forms worked out
 * beforehand; search and reverse then only scan that list. search ranks entries by how well their
 * folded text fits the query, reverse takes the nearest entry of the finest kind within reach, and
 * both pass what they found through present.
 */
#include "geocoding/LocalGeocoder.h"

#include "geo/GeoPoint.h"
#include "text/TextFold.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <sstream>
#include <tuple>

namespace rondevo::server {

namespace {

// Runs of separators give no empty words: "12/3, le loi" becomes "12", "3", "le" and "loi".
std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        // Folded text keeps punctuation; words are what lies between blanks and commas.
        if (c == ' ' || c == ',' || c == '\t' || c == '.' || c == '-' || c == '/') {
            if (!word.empty())
                words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is emptied before the next word.
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// Together with wordsOf this brings names and queries to one form with single blanks, so
// differences in punctuation don't prevent an exact match.
std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// Drops one leading division word, so "quan 1" can be found as "1". The blank in each prefix keeps
// a name such as "quang trung" whole.
std::string withoutDivisionPrefix(const std::string& folded) {
    for (const std::string_view prefix : {"phuong ", "quan ", "thanh pho ", "huyen ", "xa "}) {
        if (folded.starts_with(prefix) && folded.size() > prefix.size())
            return folded.substr(prefix.size());
    }
    return folded;
}

std::string coordinate(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7f", value);
    return text;
}

// A stable number per catalogue place, apart from the gazetteer's small ones, within the
// integers a JSON reader holds exactly.
std::int64_t placeNumber(std::string_view id) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const char c : id)
        hash = (hash ^ std::uint8_t(c)) * 1099511628211ull;
    // 52 bits plus the offset stay below 2^53. The offset keeps these numbers clear of the
    // divisions', which count up from 1.
    return std::int64_t(hash & ((1ull << 52) - 1)) + 1000000;
}

} // namespace

// Works in two passes: the first collects all entries, the second fills in what is derived from
// them, because a place's district is found by searching the finished list.
LocalGeocoder::LocalGeocoder(const std::vector<Place>& places, const Gazetteer& gazetteer)
    : gazetteer_(gazetteer) {
    const auto add = [this](Kind kind, std::int64_t id, std::string name, std::string district,
                            std::string address, std::string category, double lat, double lng) {
        Entry entry;
        entry.kind = kind;
        entry.id = id;
        entry.name = std::move(name);
        entry.district = std::move(district);
        entry.address = std::move(address);
        entry.category = std::move(category);
        entry.lat = lat;
        entry.lng = lng;
        entries_.push_back(std::move(entry));
    };
    // Division ids follow the gazetteer's order, so inserting or moving a division changes the ids
    // after it.
    std::int64_t number = 1;
    for (const GazetteerEntry& division : gazetteer.divisions)
        add(division.district.empty() ? Kind::District : Kind::Ward, number++,
            std::string(division.name), std::string(division.district), "", "", division.lat,
            division.lng);
    for (const Place& place : places) {
        // A place without a usable position is left out altogether, so search does not find it by
        // name either.
        if (GeoPoint{place.lat, place.lng}.isUsable())
            add(Kind::Place, placeNumber(place.id), place.name, "", place.address, place.category,
                place.lat, place.lng);
    }
    for (Entry& entry : entries_) {
        // Must come before foldedEverything is built below, which includes the district. Wards
        // keep the district the gazetteer gave them.
        if (entry.kind == Kind::Place)
            entry.district = nearestDistrict(entry.lat, entry.lng);
        entry.foldedWords = wordsOf(foldForSearch(entry.name));
        entry.foldedName = joined(entry.foldedWords);
        entry.foldedBareName = withoutDivisionPrefix(entry.foldedName);
        entry.foldedEverything =
            joined(wordsOf(foldForSearch(entry.name + " " + entry.address + " " + entry.district)));
    }
}

std::string LocalGeocoder::nearestDistrict(double lat, double lng) const {
    // With no limit on the radius, a place gets a district however far away it is; the text is
    // empty only when the gazetteer has no districts.
    const Entry* district = nearest(Kind::District, lat, lng, std::numeric_limits<double>::max());
    return district ? district->name : std::string();
}

// Scans all entries of one kind, shrinking the radius to the best distance so far. An entry
// exactly on the radius counts, and of equally distant ones the last in the list wins. Returns
// null when none is in reach; otherwise the pointer leads into entries_.
const LocalGeocoder::Entry* LocalGeocoder::nearest(Kind kind, double lat, double lng,
                                                   double radius) const {
    const GeoPoint here{lat, lng};
    const Entry* best = nullptr;
    double bestDistance = radius;
    for (const Entry& entry : entries_) {
        if (entry.kind != kind)
            continue;
        const double distance = here.distance({entry.lat, entry.lng});
        if (distance <= bestDistance) {
            best = &entry;
            bestDistance = distance;
        }
    }
    return best;
}

std::vector<GeocodePlace> LocalGeocoder::search(std::string_view query, std::size_t limit) const {
    const std::vector<std::string> words = wordsOf(foldForSearch(query));
    // A query of separators alone has no words, and all_of over no words would be true for every
    // entry.
    if (words.empty() || limit == 0)
        return {};
    const std::string folded = joined(words);

    struct Hit {
        int rank;
        const Entry* entry;
    };
    std::vector<Hit> hits;
    for (const Entry& entry : entries_) {
        // Order does not matter and beginnings suffice: "hue ng" fits the name "nguyen hue".
        const bool everyWordStartsAWord =
            std::all_of(words.begin(), words.end(), [&](const std::string& word) {
                return std::any_of(entry.foldedWords.begin(), entry.foldedWords.end(),
                                   [&](const std::string& own) { return own.starts_with(word); });
            });
        // Lower is better, and the first test that fits decides. For a folded name "phuong ben
        // nghe", the whole name ranks 0, "ben nghe" 1, "nghe be" 2 and "uong ben" 3. Rank 4 looks
        // for each word by itself in name, address and district together, so a street and a
        // district can match in one query.
        int rank = -1;
        if (entry.foldedName == folded)
            rank = 0;
        else if (entry.foldedBareName == folded)
            rank = 1;
        else if (everyWordStartsAWord)
            rank = 2;
        else if (containsFolded(entry.foldedName, folded))
            rank = 3;
        else if (std::all_of(words.begin(), words.end(), [&](const std::string& word) {
                     return containsFolded(entry.foldedEverything, word);
                 }))
            rank = 4;
        if (rank >= 0)
            hits.push_back({rank, &entry});
    }
    // Within a rank the order of Kind decides, then the shorter name, as the query covers more of
    // it, then the name itself, which keeps the order of differently named hits repeatable.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return std::tuple(a.rank, int(a.entry->kind), a.entry->name.size(), a.entry->name) <
               std::tuple(b.rank, int(b.entry->kind), b.entry->name.size(), b.entry->name);
    });
    std::vector<GeocodePlace> found;
    // The limit is applied after sorting, so it cuts off the weakest hits.
    for (const Hit& hit : hits) {
        if (found.size() >= limit)
            break;
        found.push_back(present(*hit.entry));
    }
    return found;
}

// Goes from fine to coarse: a place within its radius wins even when the middle of a ward is
// closer. Outside all three radii the reply carries only an error, which callers have to check
// before using the other fields.
GeocodeReverseReply LocalGeocoder::reverse(double lat, double lng) const {
    const Entry* entry = nearest(Kind::Place, lat, lng, placeRadiusMetres);
    if (!entry)
        entry = nearest(Kind::Ward, lat, lng, wardRadiusMetres);
    if (!entry)
        entry = nearest(Kind::District, lat, lng, districtRadiusMetres);
    GeocodeReverseReply reply;
    if (!entry) {
        reply.error = "Unable to geocode";
        return reply;
    }
    const GeocodePlace place = present(*entry);
    reply.place_id = place.place_id;
    reply.lat = place.lat;
    reply.lon = place.lon;
    reply.name = place.name;
    reply.display_name = place.display_name;
    reply.address = place.address;
    return reply;
}

// Builds two views of an entry side by side: address holds the parts under Nominatim's keys, line
// holds those that make up display_name, in order. A ward reads "ward, district, city, country".
GeocodePlace LocalGeocoder::present(const Entry& entry) const {
    GeocodePlace place;
    place.place_id = entry.id;
    place.lat = coordinate(entry.lat);
    place.lon = coordinate(entry.lng);
    place.name = entry.name;
    std::map<std::string, std::string> address;
    std::vector<std::string> line{entry.name};
    switch (entry.kind) {
    case Kind::District:
        address["city_district"] = entry.name;
        break;
    case Kind::Ward:
        address["suburb"] = entry.name;
        address["city_district"] = entry.district;
        line.push_back(entry.district);
        break;
    case Kind::Place:
        address["amenity"] = entry.name;
        if (!entry.address.empty()) {
            address["road"] = entry.address;
            line.push_back(entry.address);
        }
        // The district goes into the address parts only; a place's display name does not show it.
        if (!entry.district.empty())
            address["city_district"] = entry.district;
        break;
    }
    address["city"] = std::string(gazetteer_.city);
    address["country"] = std::string(gazetteer_.country);
    address["country_code"] = std::string(gazetteer_.countryCode);
    // The catalogue's addresses already end with the city.
    if (entry.kind != Kind::Place || entry.address.empty())
        line.push_back(std::string(gazetteer_.city));
    // A place with an address thus reads "name, address, country", and one without reads "name,
    // city, country".
    line.push_back(std::string(gazetteer_.country));
    std::string display;
    for (const std::string& part : line)
        display += (display.empty() ? "" : ", ") + part;
    place.display_name = display;
    place.address = std::move(address);
    return place;
}

} // namespace rondevo::server
