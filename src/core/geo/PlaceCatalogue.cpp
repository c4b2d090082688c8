/*
 * Builds the shared, immutable data behind a catalogue in two stages. Construction takes over the
 * places and sorts the usable ones by latitude; the folded text index follows on the first call to
 * folded(), using that same latitude order. Two numberings run through the code: a place number
 * indexes the catalogue and its folded fields, while an entry number indexes the latitude arrays
 * and the byte summaries.
 */
#include "geo/PlaceCatalogue.h"

#include "geo/GeoPoint.h"
#include "geo/PlaceCatalogueData.h"
#include "geo/PlaceQuery.h"
#include "text/TextFold.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace rondevo {

PlaceCatalogue::Prepared::Prepared(std::vector<Place> input)
    : places(std::move(input)) {
    // Place numbers are stored in 32 bits, so this must come before the narrowing cast below.
    if (places.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("place catalogue too large");

    std::vector<std::uint32_t> order;
    order.reserve(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        // Dropping unusable points also keeps NaN latitudes out of the sort, whose comparison
        // would not be a valid ordering with them.
        if (GeoPoint{places[i].lat, places[i].lng}.isUsable())
            order.push_back(static_cast<std::uint32_t>(i));
    }
    // std::sort is not stable, so the place number settles equal latitudes: places 7 and 2 at the
    // same latitude come out as 2, 7.
    std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
        return places[a].lat < places[b].lat || (places[a].lat == places[b].lat && a < b);
    });

    byLatitude.lat.reserve(order.size());
    byLatitude.lng.reserve(order.size());
    for (const std::uint32_t i : order) {
        byLatitude.lat.push_back(places[i].lat);
        byLatitude.lng.push_back(places[i].lng);
    }
    byLatitude.place = std::move(order);
}

// Letters take bits 0 to 25, digits 26 to 35 and other bytes 36 to 63, filling the 64 bits
// exactly. For "a1 " the bits are 0, 27 and 40, as a space is 32 and 32 % 28 is 4. Bytes sharing a
// bit can only let a text through needlessly, never rule out a real match.
std::uint64_t PlaceCatalogue::Prepared::FoldedIndex::byteSet(std::string_view text) {
    std::uint64_t set = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        unsigned bit;
        if (byte >= 'a' && byte <= 'z')
            bit = byte - 'a';
        else if (byte >= '0' && byte <= '9')
            bit = 26 + (byte - '0');
        else
            bit = 36 + byte % 28;
        set |= std::uint64_t{1} << bit;
    }
    return set;
}

void PlaceCatalogue::Prepared::FoldedIndex::build(const std::vector<Place>& places,
                                                  const std::vector<std::uint32_t>& order) {
    // Folded in catalogue order: the places and their strings are read front to back, which
    // is several times faster than visiting them in latitude order.
    std::vector<std::uint64_t> placeBytes;
    placeBytes.reserve(places.size());
    std::size_t unfolded = 0;
    for (const Place& place : places)
        unfolded += place.name.size() + place.category.size() + place.address.size();
    text_.reserve(unfolded); // folding rarely lengthens text, and dropped marks shorten it
    bounds_.reserve(places.size() * FieldCount + 1);
    // The leading 0 lets each field end where the next begins: the category of place 1 is slot 4,
    // from bounds_[4] to bounds_[5].
    bounds_.push_back(0);
    kinds_.reserve(places.size());
    std::unordered_map<std::string, PlaceKind> kindOfCategory; // catalogues repeat a few dozen
    const auto append = [this](const std::string& field) {
        text_ += foldForSearch(field);
        bounds_.push_back(text_.size());
    };
    for (const Place& place : places) {
        const std::size_t start = text_.size();
        // Same order as Field.
        append(place.name);
        append(place.category);
        append(place.address);
        auto kind = kindOfCategory.find(place.category);
        if (kind == kindOfCategory.end())
            kind = kindOfCategory.emplace(place.category, placeKindOf(place.category)).first;
        kinds_.push_back(kind->second);
        // Kind words must be included because matches() accepts them too; otherwise a search for
        // "coffee" would be ruled out for a category folded to "ca phe".
        placeBytes.push_back(byteSet(std::string_view(text_).substr(start)) |
                             byteSet(placeKindWords(kind->second)));
    }
    text_.shrink_to_fit();

    entryBytes_.reserve(order.size());
    // Rearranges the summaries from place number to entry number, which is how mayContain() looks
    // them up.
    for (const std::uint32_t place : order)
        entryBytes_.push_back(placeBytes[place]);
}

bool PlaceCatalogue::Prepared::FoldedIndex::matches(std::size_t place,
                                                    const PlaceQuery& query) const {
    return query.matchesFolded(field(place, Name), field(place, Category), field(place, Address),
                               placeKindWords(kinds_[place]));
}

const PlaceCatalogue::Prepared::FoldedIndex& PlaceCatalogue::Prepared::folded() const {
    // Concurrent first callers wait here until the one running build() has finished.
    std::call_once(foldOnce_, [this] { folded_.build(places, byLatitude.place); });
    return folded_;
}

namespace {

// Shared by every default-constructed catalogue, and read through by a moved-from one.
const std::shared_ptr<PlaceCatalogue::Prepared>& emptyPrepared() {
    static const auto empty = std::make_shared<PlaceCatalogue::Prepared>(std::vector<Place>{});
    return empty;
}

} // namespace

PlaceCatalogue::PlaceCatalogue()
    : prepared_(emptyPrepared()) {}

PlaceCatalogue::PlaceCatalogue(std::vector<Place> places)
    : prepared_(std::make_shared<Prepared>(std::move(places))) {}

const std::vector<Place>& PlaceCatalogue::places() const {
    return prepared().places;
}

std::size_t PlaceCatalogue::size() const {
    return prepared().places.size();
}

bool PlaceCatalogue::empty() const {
    return prepared().places.empty();
}

const PlaceCatalogue::Prepared& PlaceCatalogue::prepared() const {
    // A move leaves prepared_ null, so a moved-from catalogue reads as empty.
    return prepared_ ? *prepared_ : *emptyPrepared();
}

} // namespace rondevo
