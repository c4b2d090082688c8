/*
 * Turns a member's shared positions into a time to arrival. Each add() trims the track and updates
 * the smoothed speed; speed() withholds that value when it is too slow or too few positions
 * remain, and estimate() divides the remaining distance by it.
 */
#include "rules/Arrival.h"

#include <cmath>

namespace rondevo {

namespace {

double seconds(Instant::duration span) {
    return std::chrono::duration<double>(span).count();
}

} // namespace

void ArrivalEstimator::add(Instant at, GeoPoint point) {
    if (!point.isUsable() || (!track_.empty() && at <= track_.back().at))
        return;
    track_.push_back({at, point});
    while (track_.size() > window || (track_.size() > 1 && at - track_.front().at > longestSpan))
        track_.pop_front();
    if (track_.size() < fewestPositions)
        return;
    const Fix& first = track_.front();
    const Instant::duration span = at - first.at;
    if (span < shortestSpan)
        return;
    const double displacement = first.point.distance(point);
    // Before any movement was seen, a displacement within the jitter tells nothing yet: the
    // first fixes of a slow walk look the same as a still receiver.
    if (displacement <= jitterMetres && !smoothed_)
        return;
    const double measured = displacement <= jitterMetres ? 0 : displacement / seconds(span);
    // A still receiver measures 0, which halves the speed each time: 1 m/s falls to 0.5, then to
    // 0.25, below the slowest accepted.
    smoothed_ = smoothed_ ? smoothing * measured + (1 - smoothing) * *smoothed_ : measured;
}

std::optional<double> ArrivalEstimator::speed() const {
    // The size is checked again because a long gap can cut the track to one position while
    // smoothed_ keeps its value.
    if (!smoothed_ || track_.size() < fewestPositions || *smoothed_ < slowestMetresPerSecond)
        return std::nullopt;
    return smoothed_;
}

std::optional<std::chrono::seconds> ArrivalEstimator::estimate(GeoPoint destination,
                                                               Instant now) const {
    const std::optional<double> metresPerSecond = speed();
    if (!metresPerSecond || now - track_.back().at > staleAfter)
        return std::nullopt;
    const double metres = track_.back().point.distance(destination);
    if (isWithinArrival(metres))
        return std::nullopt;
    return std::chrono::seconds(std::llround(metres / *metresPerSecond));
}

} // namespace rondevo
