#pragma once

#include "geo/PlaceKind.h"

#include <string_view>

namespace rondevo {

// How a place's pin looks, decided by the kind its category names: the symbol in its head and
// its colour.
struct PlaceStyle {
    using Group = PlaceKind;

    Group group = Group::Other;
    std::string_view symbol;
    // sRGB components; absent (the Other group) means the platform's teal.
    double red = 0, green = 0, blue = 0;
    bool platformTeal = true;

    static PlaceStyle forCategory(std::string_view category);
};

} // namespace rondevo
