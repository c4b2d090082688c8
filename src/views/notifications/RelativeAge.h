#pragma once

#include "time/Instant.h"

#include <QString>

namespace rondevo {

// How long ago (or, for a clock running behind the server's, in how long) something happened,
// in the largest whole unit: "3 hours ago" rather than "200 minutes ago". The screen turns
// unit and count into its translated phrase.
struct RelativeAge {
    // "now" (under a minute either way), "minute", "hour", "day", "week", "month" or "year".
    QString unit;
    qint64 count = 0;
    bool future = false;

    static RelativeAge between(Instant then, Instant now);
    friend bool operator==(const RelativeAge&, const RelativeAge&) = default;
};

} // namespace rondevo
