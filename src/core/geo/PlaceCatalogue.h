#pragma once

#include "records/Meeting.h"

#include <memory>
#include <string>
#include <vector>

namespace rondevo {

// An immutable place catalogue prepared for repeated map selections: coordinates packed for
// the bounding-box pass, and the search-folded name, category and address of every place,
// folded once per catalogue (on the first text query) instead of on every selection.
// Copies share the same prepared data.
class PlaceCatalogue {
public:
    PlaceCatalogue();
    explicit PlaceCatalogue(std::vector<Place> places);

    const std::vector<Place>& places() const;
    std::size_t size() const;
    bool empty() const;

    struct Prepared;
    const Prepared& prepared() const;

private:
    std::shared_ptr<Prepared> prepared_;
};

} // namespace rondevo
