/*
 * Turns a category's text into a pin's look by finding its kind and searching a small fixed table
 * for that kind's symbol and colour.
 */
#include "map/PlaceStyle.h"

#include <array>

namespace rondevo {

namespace {

struct Look {
    PlaceKind kind;
    std::string_view symbol;
    double red, green, blue;
};

const std::array<Look, 6> looks{{
    {PlaceKind::Cafe, "cup.and.saucer.fill", 0.57, 0.36, 0.23},
    {PlaceKind::Bakery, "birthday.cake.fill", 0.76, 0.36, 0.48},
    {PlaceKind::Bar, "wineglass.fill", 0.48, 0.35, 0.65},
    {PlaceKind::Drinks, "mug.fill", 0.20, 0.51, 0.47},
    {PlaceKind::Vegetarian, "leaf.fill", 0.31, 0.52, 0.31},
    {PlaceKind::Food, "fork.knife", 0.88, 0.39, 0.23},
}};

} // namespace

PlaceStyle PlaceStyle::forCategory(std::string_view category) {
    const PlaceKind kind = placeKindOf(category);
    for (const Look& look : looks)
        if (look.kind == kind)
            return {kind, look.symbol, look.red, look.green, look.blue, false};
    // Any kind without a row above ends here as Other; the zero colour is only a filler, since the
    // final flag selects the platform's teal.
    return {Group::Other, "mappin", 0, 0, 0, true};
}

} // namespace rondevo
