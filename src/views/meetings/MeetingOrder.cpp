/*
 * Sorts pairs of start and index, then moves each meeting once into its final place.
 */
#include "meetings/MeetingOrder.h"

#include <algorithm>
#include <optional>

namespace rondevo {

std::vector<Meeting> inMeetingOrder(std::vector<Meeting> meetings) {
    // Each start is read once, not at every comparison.
    std::vector<std::pair<Instant, std::size_t>> keys;
    keys.reserve(meetings.size());
    for (std::size_t i = 0; i < meetings.size(); ++i)
        keys.emplace_back(meetings[i].start().value_or(Instant::max()), i);
    // Only starts are compared, so ties rely on the stable sort: starts 9:00, none, 9:00 give the
    // indices 0, 2, 1.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Meeting> ordered;
    ordered.reserve(meetings.size());
    for (const auto& key : keys)
        ordered.push_back(std::move(meetings[key.second]));
    return ordered;
}

} // namespace rondevo
