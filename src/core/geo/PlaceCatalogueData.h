#pragma once

// The prepared form of a PlaceCatalogue, shared by the catalogue and the map selection.

#include "geo/PlaceCatalogue.h"
#include "geo/PlaceKind.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo {

class PlaceQuery;

struct PlaceCatalogue::Prepared {
    explicit Prepared(std::vector<Place> places);

    std::vector<Place> places;

    // Every place with a usable position, ordered by latitude (then catalogue order), as
    // parallel arrays: a viewport's latitude band is found by binary search and only the
    // band is scanned. Places without a usable position are never selected, so left out.
    struct ByLatitude {
        std::vector<double> lat;
        std::vector<double> lng;
        std::vector<std::uint32_t> place; // index into places
    } byLatitude;

    // The search-folded name, category and address of every place and the kind its category
    // names, in catalogue order, with a summary of each entry of byLatitude that rules most
    // entries out without their text.
    class FoldedIndex {
    public:
        enum Field : std::size_t { Name, Category, Address, FieldCount };

        void build(const std::vector<Place>& places, const std::vector<std::uint32_t>& order);

        std::string_view field(std::size_t place, Field field) const {
            const std::size_t slot = place * FieldCount + field;
            return std::string_view(text_).substr(bounds_[slot], bounds_[slot + 1] - bounds_[slot]);
        }

        // The bytes of a text as a set: each letter, each digit, or one of 28 classes of any
        // other byte. A needle can only occur in text whose set holds all of the needle's.
        static std::uint64_t byteSet(std::string_view text);

        // False when the fields of entry (of byLatitude) cannot hold a needle of this byteSet.
        bool mayContain(std::size_t entry, std::uint64_t needleBytes) const {
            return (entryBytes_[entry] & needleBytes) == needleBytes;
        }

        // Every word of the query occurs in one of the place's folded fields or its kind's words.
        bool matches(std::size_t place, const PlaceQuery& query) const;

    private:
        std::string text_;
        std::vector<std::size_t> bounds_;       // field slot s spans [bounds_[s], bounds_[s + 1])
        std::vector<PlaceKind> kinds_;          // per place
        std::vector<std::uint64_t> entryBytes_; // byteSet of the fields and kind words, per entry
    };

    // Folded on first use and kept for the life of the catalogue; safe to call concurrently.
    const FoldedIndex& folded() const;

private:
    mutable std::once_flag foldOnce_;
    mutable FoldedIndex folded_;
};

} // namespace rondevo
