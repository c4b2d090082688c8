/*
 * Turns an instant into UTC text with milliseconds or into whole epoch seconds, rounding down in
 * both, so that neither names a later moment than the one given.
 */
#include "base/Clock.h"

#include <chrono>
#include <cstdio>

namespace rondevo::server {

std::string formatTimestamp(Instant instant) {
    using namespace std::chrono;
    const auto millis = floor<milliseconds>(instant);
    // Floor rather than a cast: before 1970 a cast would round towards zero and leave a negative
    // time of day.
    const auto day = floor<days>(millis);
    const year_month_day date{day};
    const hh_mm_ss time{millis - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()),
                  int(time.subseconds().count()));
    return text;
}

std::int64_t epochSeconds(Instant instant) {
    return std::chrono::floor<std::chrono::seconds>(instant.time_since_epoch()).count();
}

} // namespace rondevo::server
