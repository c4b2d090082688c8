#pragma once

// The prepared form of a PlaceCatalogue, shared by the catalogue and the map selection.

#include "geo/PlaceCatalogue.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo {

struct PlaceCatalogue::Prepared {
    explicit Prepared(std::vector<Place> places);

    // Coordinates of place i, packed for the bounding-box pass. An unusable position is
    // stored with a NaN latitude, so it fails the latitude comparison with no test of its own.
    struct Position {
        double lat;
        double lng;
    };

    // The search-folded name, category and address of every place, back to back.
    class FoldedIndex {
    public:
        enum Field : std::size_t { Name, Category, Address, FieldCount };

        void build(const std::vector<Place>& places);

        std::string_view field(std::size_t place, Field field) const {
            const std::size_t slot = place * FieldCount + field;
            return std::string_view(text_).substr(bounds_[slot], bounds_[slot + 1] - bounds_[slot]);
        }

        // The folded needle occurs in one of the place's folded fields.
        bool matches(std::size_t place, std::string_view foldedNeedle) const;

    private:
        std::string text_;
        std::vector<std::size_t> bounds_; // field slot s spans [bounds_[s], bounds_[s + 1])
    };

    // Folded on first use and kept for the life of the catalogue; safe to call concurrently.
    const FoldedIndex& folded() const;

    std::vector<Place> places;
    std::vector<Position> positions;

private:
    mutable std::once_flag foldOnce_;
    mutable FoldedIndex folded_;
};

} // namespace rondevo
