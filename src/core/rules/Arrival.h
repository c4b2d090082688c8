#pragma once

#include "geo/GeoPoint.h"
#include "time/Instant.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

namespace rondevo {

// Within this distance of the meeting's place (inclusive) a member has arrived: live sharing
// posts the position once more marked as arrived, and stops posting while it stays within.
inline constexpr double arrivalMetres = 200;

inline bool isWithinArrival(double metresToPlace) {
    return metresToPlace <= arrivalMetres;
}

// A member's estimated time to the place, from the positions they shared lately: the
// straight-line distance divided by their smoothed speed. It is an estimate and says nothing
// when the member stands still, has shared too few positions, or stopped sharing a while ago.
//
// Speed is measured as the straight-line displacement across the recent positions over the
// time they span, not as the sum of the steps between them: a phone lying on a table wanders
// by some metres from fix to fix, and summing that wander reads as walking. A displacement
// within the jitter allowance counts as standing still. Successive measurements are smoothed
// so that a red light or a bend does not make the estimate jump.
class ArrivalEstimator {
public:
    static constexpr std::size_t window = 6;                // positions measured across
    static constexpr std::size_t fewestPositions = 3;       // before any estimate
    static constexpr std::chrono::seconds shortestSpan{20}; // time the window must cover
    static constexpr std::chrono::seconds longestSpan{180}; // older positions are dropped
    static constexpr std::chrono::seconds staleAfter{120};  // no new position: no estimate
    static constexpr double jitterMetres = 30;              // wander of a still receiver
    static constexpr double slowestMetresPerSecond = 0.3;   // below: standing still
    static constexpr double smoothing = 0.5;                // weight of the newest speed

    // A shared position; one not newer than the last is ignored (the same share read again
    // from the next snapshot).
    void add(Instant at, GeoPoint point);
    // Metres per second, smoothed; none while standing still or with too few positions.
    std::optional<double> speed() const;
    // Time to `destination` at the smoothed speed, as of `now`.
    std::optional<std::chrono::seconds> estimate(GeoPoint destination, Instant now) const;
    std::size_t positions() const { return track_.size(); }

private:
    struct Fix {
        Instant at;
        GeoPoint point;
    };
    std::deque<Fix> track_;
    std::optional<double> smoothed_;
};

} // namespace rondevo
