#pragma once

#include "time/Instant.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rondevo {

// A strict date formatter with the app's fixed settings: locale en_US_POSIX, the Gregorian
// calendar, the zone "Asia/Ho_Chi_Minh" and leniency off. Not thread-safe: share one only
// within a thread (DateTools::formatter hands out one per thread and pattern).
class DateFormatter {
public:
    explicit DateFormatter(std::string_view pattern);
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    const std::string& pattern() const { return pattern_; }
    std::string format(Instant instant) const;
    // None unless the whole text matches the pattern field for field and names a real date.
    std::optional<Instant> parse(std::string_view text) const;

private:
    struct Impl;
    std::string pattern_;
    std::unique_ptr<Impl> impl_;
};

// Meeting dates ("yyyy-MM-dd") and times ("HH:mm") always mean wall-clock time in Vietnam,
// whatever zone the device is in; timestamps travel as RFC 3339 text.
namespace DateTools {

inline constexpr std::string_view dayPattern = "yyyy-MM-dd";
inline constexpr std::string_view timePattern = "HH:mm";
inline constexpr std::string_view dayTimePattern = "yyyy-MM-dd HH:mm";

// The calling thread's formatter for the pattern, built on first use.
const DateFormatter& formatter(std::string_view pattern);

std::string date(Instant instant);
std::string time(Instant instant);
std::optional<Instant> meetingDate(std::string_view date, std::string_view time);
std::optional<Instant> isoDate(std::string_view text);

} // namespace DateTools
} // namespace rondevo
