#include "map/PlaceStyle.h"

#include "text/TextFold.h"

#include <array>
#include <initializer_list>

namespace rondevo {

namespace {

struct Rule {
    PlaceStyle::Group group;
    std::initializer_list<std::string_view> keywords;
    std::string_view symbol;
    double red, green, blue;
};

const std::array<Rule, 6> rules{{
    {PlaceStyle::Group::Cafe,
     {"cafe", "coffee", "ca phe"},
     "cup.and.saucer.fill",
     0.57,
     0.36,
     0.23},
    {PlaceStyle::Group::Bakery,
     {"banh", "bakery", "dessert"},
     "birthday.cake.fill",
     0.76,
     0.36,
     0.48},
    {PlaceStyle::Group::Bar, {"bar", "pub", "nhau"}, "wineglass.fill", 0.48, 0.35, 0.65},
    {PlaceStyle::Group::Drinks, {"nuoc", "tea", "tra sua"}, "mug.fill", 0.20, 0.51, 0.47},
    {PlaceStyle::Group::Vegetarian, {"chay"}, "leaf.fill", 0.31, 0.52, 0.31},
    {PlaceStyle::Group::Food, {"an", "restaurant", "buffet"}, "fork.knife", 0.88, 0.39, 0.23},
}};

} // namespace

PlaceStyle PlaceStyle::forCategory(std::string_view category) {
    const std::string folded = foldForSearch(category);
    for (const Rule& rule : rules) {
        for (std::string_view keyword : rule.keywords) {
            if (folded.find(keyword) != std::string::npos)
                return {rule.group, rule.symbol, rule.red, rule.green, rule.blue, false};
        }
    }
    return {Group::Other, "mappin", 0, 0, 0, true};
}

} // namespace rondevo
