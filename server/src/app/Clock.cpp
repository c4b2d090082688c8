/*
 * Turns an instant into log text or whole epoch seconds; neither function keeps state, and both
 * round toward the past, so instants before 1970 stay in order.
 */
#include "app/Clock.h"

#include <chrono>
#include <cstdio>

namespace rondevo::server {

namespace {

// Writes `value` as exactly `width` decimal digits, zero-padded, and returns the end.
char* putDigits(char* out, long long value, int width) {
    // Fills from the right, because the remainder yields the last digit first: 7 at width 3
    // becomes 007. Digits beyond the width are dropped, so callers pass non-negative values that
    // fit.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

} // namespace

std::string formatTimestamp(Instant instant) {
    using namespace std::chrono;
    // Cut to milliseconds first, so that what remains after the day fits the three-digit fraction.
    // One millisecond before 1970 gives the day 1969-12-31 and the time 23:59:59.999.
    const auto millis = floor<milliseconds>(instant);
    const auto day = floor<days>(millis);
    const year_month_day date{day};
    const hh_mm_ss time{millis - day};
    const int year = int(date.year());
    if (year < 0 || year > 9999) { // more than four digits, or a sign
        char text[40];
        std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", year,
                      unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                      int(time.minutes().count()), int(time.seconds().count()),
                      int(time.subseconds().count()));
        return text;
    }
    // Every request's log line carries one: written by hand, without printf's machinery.
    std::string text(24, ' ');
    char* out = text.data();
    out = putDigits(out, year, 4);
    *out++ = '-';
    out = putDigits(out, unsigned(date.month()), 2);
    *out++ = '-';
    out = putDigits(out, unsigned(date.day()), 2);
    *out++ = 'T';
    out = putDigits(out, time.hours().count(), 2);
    *out++ = ':';
    out = putDigits(out, time.minutes().count(), 2);
    *out++ = ':';
    out = putDigits(out, time.seconds().count(), 2);
    *out++ = '.';
    out = putDigits(out, time.subseconds().count(), 3);
    *out = 'Z';
    return text;
}

std::int64_t epochSeconds(Instant instant) {
    // A plain cast would truncate toward zero; floor turns half a second before the epoch into -1.
    return std::chrono::floor<std::chrono::seconds>(instant.time_since_epoch()).count();
}

} // namespace rondevo::server
