#include "geo/PlaceKind.h"

#include "text/TextFold.h"

#include <array>
#include <initializer_list>

namespace rondevo {

namespace {

struct Kind {
    PlaceKind kind;
    // A category holding one of these (folded) is of this kind.
    std::initializer_list<std::string_view> keywords;
    // What a search may call it: the keywords and the plain names in both languages.
    std::string_view words;
};

const std::array<Kind, 6> kinds{{
    {PlaceKind::Cafe, {"cafe", "coffee", "ca phe"}, "cafe coffee ca phe"},
    {PlaceKind::Bakery, {"banh", "bakery", "dessert"}, "banh bakery dessert cake"},
    {PlaceKind::Bar, {"bar", "pub", "nhau"}, "bar pub nhau beer bia"},
    {PlaceKind::Drinks, {"nuoc", "tea", "tra sua"}, "nuoc tea tra sua drinks do uong"},
    {PlaceKind::Vegetarian, {"chay"}, "chay vegetarian vegan"},
    {PlaceKind::Food, {"an", "restaurant", "buffet"}, "an restaurant buffet food nha hang"},
}};

} // namespace

PlaceKind placeKindOf(std::string_view category) {
    const std::string folded = foldForSearch(category);
    for (const Kind& kind : kinds)
        for (std::string_view keyword : kind.keywords)
            if (folded.find(keyword) != std::string::npos)
                return kind.kind;
    return PlaceKind::Other;
}

std::string_view placeKindWords(PlaceKind kind) {
    for (const Kind& entry : kinds)
        if (entry.kind == kind)
            return entry.words;
    return {};
}

} // namespace rondevo
