#pragma once

#include <string>
#include <string_view>

namespace rondevo {

// What sort of place a category names. Categories are free text in either language ("Cà phê",
// "Coffee", "Quán ăn"), so a kind is recognised by folded keywords, tried kind by kind in the
// order of the enum: the order matters, since "an" (to eat) would otherwise claim "banh"
// (cakes) and most other food.
enum class PlaceKind { Cafe, Bakery, Bar, Drinks, Vegetarian, Food, Other };

PlaceKind placeKindOf(std::string_view category);

// The words, folded and separated by spaces, that a search may use for a kind in English and
// Vietnamese: a search for "cafe", "coffee" or "cà phê" finds every café, whatever its category
// says. Other has none.
std::string_view placeKindWords(PlaceKind kind);

} // namespace rondevo
