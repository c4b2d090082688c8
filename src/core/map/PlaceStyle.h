#pragma once

#include <string>
#include <string_view>

namespace rondevo {

// How a place's pin looks, decided by its category: the symbol in its head and its colour.
struct PlaceStyle {
    enum class Group { Cafe, Bakery, Bar, Drinks, Vegetarian, Food, Other };

    Group group = Group::Other;
    std::string_view symbol;
    // sRGB components; absent (the Other group) means the platform's teal.
    double red = 0, green = 0, blue = 0;
    bool platformTeal = true;

    // The category, folded (case, diacritics, đ as d), is tested for the keywords of each group
    // in order; the first group with a hit decides. The order matters: "an" (to eat) would
    // otherwise claim "banh" (cakes) and most other food.
    static PlaceStyle forCategory(std::string_view category);
};

} // namespace rondevo
