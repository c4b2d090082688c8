#include "notifications/RelativeAge.h"

#include <array>
#include <chrono>

namespace rondevo {

RelativeAge RelativeAge::between(Instant then, Instant now) {
    using std::chrono::seconds;
    const bool future = then > now;
    const qint64 elapsed =
        std::chrono::duration_cast<seconds>(future ? then - now : now - then).count();
    if (elapsed < 60)
        return {QStringLiteral("now"), 0, false};

    struct Unit {
        const char* name;
        qint64 seconds;
        qint64 below; // the next unit takes over from here
    };
    constexpr qint64 minute = 60, hour = 60 * minute, day = 24 * hour;
    // Months and years as calendars count them on average; a phrase needs no more precision.
    static constexpr std::array<Unit, 6> units{{
        {"minute", minute, hour},
        {"hour", hour, day},
        {"day", day, 7 * day},
        {"week", 7 * day, 30 * day},
        {"month", 30 * day, 365 * day},
        {"year", 365 * day, 0},
    }};
    for (const Unit& unit : units)
        if (unit.below == 0 || elapsed < unit.below)
            return {QString::fromLatin1(unit.name), elapsed / unit.seconds, future};
    Q_UNREACHABLE();
}

} // namespace rondevo
