#include "time/DateTools.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace rondevo {

namespace {

using namespace std::chrono;

constexpr const char* formatLocale = "en_US_POSIX";
constexpr std::u16string_view vietnamZone = u"Asia/Ho_Chi_Minh";

static_assert(Instant::period::num == 1, "Instant must count fractions of a second");
constexpr Instant::rep ticksPerSecond = Instant::period::den;

// Builds an Instant from whole seconds since the epoch plus a sub-second tick count in
// [0, ticksPerSecond), or none when the result lies outside what Instant can hold. ICU can
// hand back dates far outside any 64-bit tick count, so the check is done on the parts,
// before anything can overflow.
std::optional<Instant> instantFrom(std::int64_t secs, Instant::rep subTicks) {
    constexpr Instant::rep maxRep = std::numeric_limits<Instant::rep>::max();
    constexpr Instant::rep minRep = std::numeric_limits<Instant::rep>::min();
    constexpr std::int64_t maxSecs = maxRep / ticksPerSecond;
    constexpr Instant::rep maxSub = maxRep % ticksPerSecond;
    // Integer division truncates toward zero; the earliest representable instant in
    // (seconds, sub-second) form is one second further back with a positive remainder.
    constexpr bool minIsWhole = minRep % ticksPerSecond == 0;
    constexpr std::int64_t minSecs = minRep / ticksPerSecond - (minIsWhole ? 0 : 1);
    constexpr Instant::rep minSub = minIsWhole ? 0 : minRep % ticksPerSecond + ticksPerSecond;

    if (secs > maxSecs || (secs == maxSecs && subTicks > maxSub))
        return std::nullopt;
    if (secs < minSecs || (secs == minSecs && subTicks < minSub))
        return std::nullopt;
    // For negative seconds, step from the next whole second downwards so that the
    // intermediate product never passes below the minimum.
    const Instant::rep ticks = secs < 0 && subTicks > 0
                                   ? (secs + 1) * ticksPerSecond - (ticksPerSecond - subTicks)
                                   : secs * ticksPerSecond + subTicks;
    return Instant{Instant::duration{ticks}};
}

// ICU works in milliseconds. Flooring (not the truncation toward zero of duration_cast)
// keeps instants before 1970 from being pushed forward into the next minute or day.
UDate toUDate(Instant instant) {
    return static_cast<UDate>(floor<milliseconds>(instant.time_since_epoch()).count());
}

std::optional<Instant> fromUDate(UDate date) {
    // Far wider than any Instant, yet small enough to convert to int64 exactly.
    constexpr double limit = 1e15 * 1000.0;
    if (!std::isfinite(date) || std::abs(date) > limit)
        return std::nullopt;
    const auto millis = static_cast<std::int64_t>(std::floor(date));
    std::int64_t secs = millis / 1000;
    std::int64_t rest = millis % 1000;
    if (rest < 0) {
        rest += 1000;
        --secs;
    }
    return instantFrom(secs, duration_cast<Instant::duration>(milliseconds{rest}).count());
}

std::optional<std::u16string> toUtf16(std::string_view text) {
    std::u16string out(text.size(), u'\0'); // UTF-16 never needs more units than UTF-8 bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                  static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string toUtf8(std::u16string_view text) {
    std::string out(text.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status))
        return {};
    out.resize(static_cast<std::size_t>(length));
    return out;
}

[[noreturn]] void throwIcu(const char* what, UErrorCode status) {
    throw std::runtime_error(std::string("DateFormatter: ") + what + ": " + u_errorName(status));
}

// ICU does not fail on a zone it lacks: it silently hands back "Etc/Unknown", which behaves
// like UTC. A device with trimmed time zone data is better served by its own zone.
bool icuKnowsVietnamZone() {
    static const bool known = [] {
        std::array<UChar, 64> canonical{};
        UBool isSystemId = false;
        UErrorCode status = U_ZERO_ERROR;
        ucal_getCanonicalTimeZoneID(vietnamZone.data(), static_cast<int32_t>(vietnamZone.size()),
                                    canonical.data(), static_cast<int32_t>(canonical.size()),
                                    &isSystemId, &status);
        return U_SUCCESS(status) && isSystemId;
    }();
    return known;
}

// One position of the text a pattern accepts: an ASCII digit, or exactly this byte.
struct Slot {
    bool digit;
    char byte;
};

// Expands a pattern into the exact text shape it accepts: a run of n numeric field letters
// takes exactly n ASCII digits, anything else must appear byte for byte. ICU alone would
// take "2025-3-1", "02025-03-01", a leading space, or Arabic-Indic and full-width digits.
// Quoting follows ICU: 'text' is literal and '' is one apostrophe. Returns none for
// patterns with other fields (names, eras, ...), whose text cannot be checked this way.
std::optional<std::vector<Slot>> textShape(std::string_view pattern) {
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const std::string_view numericFields = "yMdHm";
    std::vector<Slot> shape;
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                shape.push_back({false, '\''});
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (quoted || !isLetter(c)) {
            shape.push_back({false, c});
        } else if (numericFields.find(c) != std::string_view::npos) {
            shape.push_back({true, c});
        } else {
            return std::nullopt;
        }
    }
    if (quoted)
        return std::nullopt;
    return shape;
}

bool hasShape(std::string_view text, const std::vector<Slot>& shape) {
    if (text.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (shape[i].digit ? (c < '0' || c > '9') : c != shape[i].byte)
            return false;
    }
    return true;
}

} // namespace

struct DateFormatter::Impl {
    struct Close {
        void operator()(UDateFormat* format) const { udat_close(format); }
    };
    std::unique_ptr<UDateFormat, Close> format;
    std::optional<std::vector<Slot>> shape;
};

DateFormatter::DateFormatter(std::string_view pattern)
    : pattern_(pattern)
    , impl_(std::make_unique<Impl>()) {
    const std::optional<std::u16string> pattern16 = toUtf16(pattern);
    if (!pattern16)
        throw std::invalid_argument("DateFormatter: pattern is not valid UTF-8");
    const bool vietnam = icuKnowsVietnamZone();
    // A null zone id means the default (device) zone to both ucal_open and udat_open.
    const UChar* zone = vietnam ? vietnamZone.data() : nullptr;
    const auto zoneLength = vietnam ? static_cast<int32_t>(vietnamZone.size()) : 0;

    UErrorCode status = U_ZERO_ERROR;
    impl_->format.reset(udat_open(UDAT_PATTERN, UDAT_PATTERN, formatLocale, zone, zoneLength,
                                  pattern16->data(), static_cast<int32_t>(pattern16->size()),
                                  &status));
    if (U_FAILURE(status))
        throwIcu("cannot open formatter", status);

    UCalendar* calendar = ucal_open(zone, zoneLength, formatLocale, UCAL_GREGORIAN, &status);
    if (U_FAILURE(status))
        throwIcu("cannot open calendar", status);
    // ICU's Gregorian calendar switches to Julian before October 1582; std::chrono and
    // RFC 3339 use the proleptic Gregorian calendar throughout, so ICU must too.
    ucal_setGregorianChange(calendar, U_DATE_MIN, &status);
    udat_setCalendar(impl_->format.get(), calendar); // copies the calendar
    ucal_close(calendar);
    if (U_FAILURE(status))
        throwIcu("cannot set up calendar", status);

    // Leniency off rejects out-of-range fields (February 30, hour 24); the attributes stop
    // ICU from skipping whitespace, taking numbers for names, matching literals partially
    // or retrying with other patterns.
    UDateFormat* format = impl_->format.get();
    udat_setLenient(format, false);
    for (const auto attribute :
         {UDAT_PARSE_ALLOW_WHITESPACE, UDAT_PARSE_ALLOW_NUMERIC, UDAT_PARSE_PARTIAL_LITERAL_MATCH,
          UDAT_PARSE_MULTIPLE_PATTERNS_FOR_MATCH})
        udat_setBooleanAttribute(format, attribute, false, &status);
    if (U_FAILURE(status))
        throwIcu("cannot turn off lenient parsing", status);

    impl_->shape = textShape(pattern);
}

DateFormatter::~DateFormatter() = default;

std::string DateFormatter::format(Instant instant) const {
    std::array<UChar, 64> buffer{};
    UErrorCode status = U_ZERO_ERROR;
    const UDate date = toUDate(instant);
    int32_t length = udat_format(impl_->format.get(), date, buffer.data(),
                                 static_cast<int32_t>(buffer.size()), nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        std::u16string large(static_cast<std::size_t>(length) + 1, u'\0');
        status = U_ZERO_ERROR;
        length = udat_format(impl_->format.get(), date, large.data(),
                             static_cast<int32_t>(large.size()), nullptr, &status);
        return U_SUCCESS(status) ? toUtf8({large.data(), static_cast<std::size_t>(length)})
                                 : std::string{};
    }
    return U_SUCCESS(status) ? toUtf8({buffer.data(), static_cast<std::size_t>(length)})
                             : std::string{};
}

std::optional<Instant> DateFormatter::parse(std::string_view text) const {
    if (!impl_->shape || !hasShape(text, *impl_->shape))
        return std::nullopt;
    const std::optional<std::u16string> text16 = toUtf16(text);
    if (!text16)
        return std::nullopt;
    const auto length = static_cast<int32_t>(text16->size());
    int32_t position = 0;
    UErrorCode status = U_ZERO_ERROR;
    const UDate date = udat_parse(impl_->format.get(), text16->data(), length, &position, &status);
    // ICU reports success after a matching prefix, so insist that it read everything.
    if (U_FAILURE(status) || position != length)
        return std::nullopt;
    return fromUDate(date);
}

namespace DateTools {

const DateFormatter& formatter(std::string_view pattern) {
    // ICU formatters must not be shared between threads; a per-thread cache also keeps
    // the costly udat_open to once per thread and pattern.
    thread_local std::map<std::string, std::unique_ptr<DateFormatter>, std::less<>> cache;
    auto found = cache.find(pattern);
    if (found == cache.end())
        found = cache.emplace(std::string(pattern), std::make_unique<DateFormatter>(pattern)).first;
    return *found->second;
}

std::string date(Instant instant) {
    return formatter(dayPattern).format(instant);
}

std::string time(Instant instant) {
    return formatter(timePattern).format(instant);
}

std::optional<Instant> meetingDate(std::string_view date, std::string_view time) {
    std::string text;
    text.reserve(date.size() + 1 + time.size());
    text.append(date).append(" ").append(time);
    return formatter(dayTimePattern).parse(text);
}

namespace {

// A cursor over RFC 3339 text; every read either consumes exactly what it asks for or fails.
class IsoReader {
public:
    explicit IsoReader(std::string_view text)
        : text_(text) {}

    bool atEnd() const { return pos_ == text_.size(); }

    bool literal(char c) {
        if (atEnd() || text_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }

    bool number(int digits, int& value) {
        if (text_.size() - pos_ < static_cast<std::size_t>(digits))
            return false;
        value = 0;
        for (int i = 0; i < digits; ++i) {
            const char c = text_[pos_ + static_cast<std::size_t>(i)];
            if (!isDigit(c))
                return false;
            value = value * 10 + (c - '0');
        }
        pos_ += static_cast<std::size_t>(digits);
        return true;
    }

    // One or more digits of a decimal fraction of a second. Digits past nanoseconds are
    // checked but dropped, so an arbitrarily long fraction cannot overflow.
    bool fraction(nanoseconds& value) {
        std::int64_t nanos = 0;
        int kept = 0;
        const std::size_t start = pos_;
        while (!atEnd() && isDigit(text_[pos_])) {
            if (kept < 9) {
                nanos = nanos * 10 + (text_[pos_] - '0');
                ++kept;
            }
            ++pos_;
        }
        for (; kept < 9; ++kept)
            nanos *= 10;
        value = nanoseconds{nanos};
        return pos_ > start;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

std::optional<Instant> isoDate(std::string_view text) {
    IsoReader in(text);
    int yearValue = 0, monthValue = 0, dayValue = 0, hour = 0, minute = 0, second = 0;
    if (!(in.number(4, yearValue) && in.literal('-') && in.number(2, monthValue) &&
          in.literal('-') && in.number(2, dayValue) && in.literal('T') && in.number(2, hour) &&
          in.literal(':') && in.number(2, minute) && in.literal(':') && in.number(2, second)))
        return std::nullopt;

    nanoseconds fraction{0};
    if (in.literal('.') && !in.fraction(fraction))
        return std::nullopt;

    std::int64_t offsetSeconds = 0;
    if (!in.literal('Z')) {
        const bool ahead = in.literal('+');
        if (!ahead && !in.literal('-'))
            return std::nullopt;
        int offsetHours = 0, offsetMinutes = 0;
        if (!(in.number(2, offsetHours) && in.literal(':') && in.number(2, offsetMinutes)))
            return std::nullopt;
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (ahead ? 1 : -1) * (offsetHours * 3600 + offsetMinutes * 60);
    }
    if (!in.atEnd())
        return std::nullopt;

    const year_month_day civil{year{yearValue}, month{static_cast<unsigned>(monthValue)},
                               day{static_cast<unsigned>(dayValue)}};
    if (!civil.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    const std::int64_t localSeconds =
        duration_cast<seconds>(sys_days{civil}.time_since_epoch()).count() + hour * 3600 +
        minute * 60 + second;
    return instantFrom(localSeconds - offsetSeconds,
                       duration_cast<Instant::duration>(fraction).count());
}

} // namespace DateTools
} // namespace rondevo
