#pragma once

// The prepared form of a PlaceCatalogue, shared by the catalogue and the map selection.

#include "geo/PlaceCatalogue.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo {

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

    // The search-folded name, category and address of every entry of byLatitude, in the
    // same order, so the text of one band lies together in memory.
    class FoldedIndex {
    public:
        enum Field : std::size_t { Name, Category, Address, FieldCount };

        void build(const std::vector<Place>& places, const std::vector<std::uint32_t>& order);

        std::string_view field(std::size_t entry, Field field) const {
            const std::size_t slot = entry * FieldCount + field;
            return std::string_view(text_).substr(bounds_[slot], bounds_[slot + 1] - bounds_[slot]);
        }

        // The folded needle occurs in one of the entry's folded fields.
        bool matches(std::size_t entry, std::string_view foldedNeedle) const;

    private:
        std::string text_;
        std::vector<std::size_t> bounds_; // field slot s spans [bounds_[s], bounds_[s + 1])
    };

    // Folded on first use and kept for the life of the catalogue; safe to call concurrently.
    const FoldedIndex& folded() const;

private:
    mutable std::once_flag foldOnce_;
    mutable FoldedIndex folded_;
};

} // namespace rondevo
