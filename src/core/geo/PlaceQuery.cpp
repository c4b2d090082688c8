/*
 * Splits a folded search text into words and tests them against a place's folded fields, with a
 * combined byte set for ruling places out early.
 */
#include "geo/PlaceQuery.h"

#include "geo/PlaceCatalogueData.h"
#include "geo/PlaceKind.h"
#include "text/TextFold.h"

namespace rondevo {

PlaceQuery::PlaceQuery(std::string_view text) {
    const std::string folded = foldForSearch(text);
    std::size_t at = 0;
    while (at < folded.size()) {
        const std::size_t begin = folded.find_first_not_of(" \t\n\r", at);
        if (begin == std::string::npos)
            break;
        // The last word has no blank after it, so npos is cut to the size: "ca phe" gives 0 to 2,
        // then 3 to 6.
        const std::size_t end = std::min(folded.find_first_of(" \t\n\r", begin), folded.size());
        words_.push_back(folded.substr(begin, end - begin));
        at = end;
    }
    // A union suffices because a match needs every word; with no words it stays 0, which rules
    // nothing out.
    for (const std::string& word : words_)
        bytes_ |= PlaceCatalogue::Prepared::FoldedIndex::byteSet(word);
}

bool PlaceQuery::matchesFolded(std::string_view name, std::string_view category,
                               std::string_view address, std::string_view kindWords) const {
    // Different words may match in different fields, but one word must lie within a single field.
    for (const std::string& word : words_)
        if (!containsFolded(name, word) && !containsFolded(category, word) &&
            !containsFolded(address, word) && !containsFolded(kindWords, word))
            return false;
    return true;
}

bool PlaceQuery::matches(const Place& place) const {
    if (empty())
        return true;
    return matchesFolded(foldForSearch(place.name), foldForSearch(place.category),
                         foldForSearch(place.address), placeKindWords(placeKindOf(place.category)));
}

} // namespace rondevo
