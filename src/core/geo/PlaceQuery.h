#pragma once

#include "records/Meeting.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo {

// A place search as typed, folded once (case, diacritics, đ as d): its words, every one of which
// a place must hold somewhere in its name, category or address, or in the names of its kind in
// either language, so "cafe", "coffee" and "cà phê" all find the cafés. Blanks only separate
// words; a query of none matches every place.
class PlaceQuery {
public:
    PlaceQuery() = default;
    explicit PlaceQuery(std::string_view text);

    bool empty() const { return words_.empty(); }
    const std::vector<std::string>& words() const { return words_; }
    // The byte set (PlaceCatalogue's FoldedIndex::byteSet) of all words together.
    std::uint64_t bytes() const { return bytes_; }

    // Tests one place, folding its texts here: for a place or two, never a catalogue (a
    // catalogue's texts are folded once, in its prepared index).
    bool matches(const Place& place) const;

    // True when every word occurs in one of the folded fields.
    bool matchesFolded(std::string_view name, std::string_view category, std::string_view address,
                       std::string_view kindWords) const;

private:
    std::vector<std::string> words_;
    std::uint64_t bytes_ = 0;
};

} // namespace rondevo
