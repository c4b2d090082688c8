#pragma once

#include <string_view>
#include <vector>

namespace rondevo::server {

// One choice of a header that lists weighted choices, such as Accept-Encoding
// ("gzip;q=0.5, *;q=0") or Accept-Language ("vi-VN, en;q=0.8").
struct WeightedChoice {
    std::string_view name; // trimmed, as the client wrote it
    double weight = 1;     // 1 without "q"; 0 when the weight is unreadable or out of range
};

// The choices in the order written; empty entries are left out. The views point into `header`.
std::vector<WeightedChoice> weightedChoices(std::string_view header);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace rondevo::server
