/*
 * Generates a catalogue of invented places from a count and a seed. Each place takes its category,
 * name prefix and tag from the fixed cycle of kinds, and its name, address, position, rating and
 * distance from a generator local to the call. The draws form one sequence, so adding, removing or
 * reordering a draw, or changing the length of a list, can alter the places that follow.
 */
#include "seed/DemoPlaces.h"

#include "seed/SplitMix64.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace rondevo::server {

namespace {

// DemoSeed scatters the demo homes around the same point with its own copy of these numbers, so
// move both together.
constexpr double centreLat = 10.7769;
constexpr double centreLng = 106.7009;
constexpr double spreadDegrees = 0.09; // about 10 km either way

struct Kind {
    std::string_view category;
    std::string_view prefix; // how such a place is usually named
    std::string_view tag;
};

// Every pin family the app distinguishes appears among these categories.
constexpr std::array kinds{
    Kind{"Cà phê", "Cà phê", "cà phê"},           Kind{"Coffee", "Coffee", "cà phê"},
    Kind{"Bánh mì", "Bánh mì", "ăn sáng"},        Kind{"Bakery", "Tiệm bánh", "bánh ngọt"},
    Kind{"Dessert", "Chè", "tráng miệng"},        Kind{"Bar", "Bar", "về đêm"},
    Kind{"Quán nhậu", "Quán nhậu", "bạn bè"},     Kind{"Pub", "Pub", "về đêm"},
    Kind{"Trà sữa", "Trà sữa", "đồ uống"},        Kind{"Nước ép", "Nước ép", "đồ uống"},
    Kind{"Quán chay", "Quán chay", "chay"},       Kind{"Quán ăn", "Quán", "món Việt"},
    Kind{"Nhà hàng", "Nhà hàng", "món Việt"},     Kind{"Buffet", "Buffet", "nhóm đông"},
    Kind{"Công viên", "Công viên", "ngoài trời"}, Kind{"Rạp phim", "Rạp", "giải trí"},
    Kind{"Karaoke", "Karaoke", "giải trí"},
};

constexpr std::array names{
    "Hoa Sữa",   "Sài Gòn",   "Mây",       "Phố Cũ",  "Hẻm Xưa",  "Bến Nghé", "Gió",
    "Lá Me",     "Hoàng Hôn", "Bình Minh", "Ông Bầu", "Cô Ba",    "Chú Tư",   "Nắng",
    "Thảo Điền", "Góc Phố",   "Trăng",     "Mộc",     "An Nhiên", "Ngõ Nhỏ",  "Sông Sài",
    "Tre Xanh",  "Bà Năm",    "Phượng",    "Hạt Mưa", "Đêm",      "Lam",      "Sen Hồng",
};

constexpr std::array streets{
    "Nguyễn Huệ",
    "Lê Lợi",
    "Đồng Khởi",
    "Hai Bà Trưng",
    "Pasteur",
    "Nam Kỳ Khởi Nghĩa",
    "Lý Tự Trọng",
    "Nguyễn Thị Minh Khai",
    "Điện Biên Phủ",
    "Võ Văn Tần",
    "Trần Hưng Đạo",
    "Nguyễn Trãi",
    "Cách Mạng Tháng Tám",
    "Phan Xích Long",
    "Xô Viết Nghệ Tĩnh",
    "Nguyễn Đình Chiểu",
    "Lê Văn Sỹ",
    "Bùi Viện",
    "Thảo Điền",
    "Huỳnh Tấn Phát",
};

// Drawn independently of the coordinates, so the district in an address need not be where the pin
// stands.
constexpr std::array districts{"Quận 1",     "Quận 3",    "Quận 4",  "Quận 5", "Quận 7",  "Quận 10",
                               "Bình Thạnh", "Phú Nhuận", "Thủ Đức", "Gò Vấp", "Tân Bình"};

constexpr std::array ratingLabels{"Rất tốt", "Tuyệt vời", "Được yêu thích"};

// Always prints one digit after the point, so 3 becomes 3.0; snprintf would cut text too long for
// the buffer rather than overrun it.
std::string oneDecimal(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

} // namespace

std::vector<Place> demoPlaces(std::size_t count, std::uint64_t seed) {
    SplitMix64 random(seed);
    std::vector<Place> places;
    places.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        // Cycling through the kinds keeps every family present even in a small catalogue.
        const Kind& kind = kinds[index % kinds.size()];
        Place place;
        place.id = "place-" + std::to_string(index + 1);
        place.name = std::string(kind.prefix) + " " + random.pick(names);
        // Adding 1 keeps house number 0 out.
        place.address = std::to_string(1 + random.below(300)) + " " + random.pick(streets) + ", " +
                        random.pick(districts) + ", TP. Hồ Chí Minh";
        place.category = std::string(kind.category);
        // Six decimals are about 11 cm on the ground, and the latitude stays between 10.6869 and
        // 10.8669.
        place.lat =
            std::round((centreLat + random.between(-spreadDegrees, spreadDegrees)) * 1e6) / 1e6;
        place.lng =
            std::round((centreLng + random.between(-spreadDegrees, spreadDegrees)) * 1e6) / 1e6;
        // The picture depends on the running number alone, so a place keeps it even under another
        // seed.
        place.image =
            "https://picsum.photos/seed/rondevo-" + std::to_string(index + 1) + "/480/320";
        place.rating = std::round(random.between(3.5, 5.0) * 10) / 10;
        // A made-up figure, not calculated from the position.
        place.avgDistance = oneDecimal(random.between(0.3, 9.0)) + " km";
        place.tags = std::vector<std::string>{std::string(kind.tag)};
        // Compares the rounded rating: a draw of 4.46 becomes 4.5 and earns a label. The extra
        // draw happens only here, so moving this threshold also shifts later places.
        if (place.rating >= 4.5)
            place.ratingLabel = std::string(random.pick(ratingLabels));
        places.push_back(std::move(place));
    }
    return places;
}

} // namespace rondevo::server
