#pragma once

#include "records/Meeting.h"
#include "records/Snapshot.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rondevo::bench {

// splitmix64: tiny, fast and the same on every platform, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : state_(seed) {}
    std::uint64_t next();
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
    double between(double low, double high); // [low, high)
    bool chance(double probability) { return between(0, 1) < probability; }
    template <class T>
    const T& pick(const std::vector<T>& items) {
        return items[below(items.size())];
    }

private:
    std::uint64_t state_;
};

struct SnapshotShape {
    std::size_t places = 10000;
    std::size_t users = 500;
    std::size_t meetings = 200;
    std::size_t publicMeetings = 40;
    std::size_t notifications = 300;
};

// Places scattered within about ±0.25° of central Saigon, with Vietnamese and English names;
// about one in seven matches the query "cafe" (by name or category).
std::vector<Place> generatePlaces(std::size_t count, std::uint64_t seed);

// A complete snapshot as the server would send it: every meeting with members and a poll.
AppData generateSnapshot(const SnapshotShape& shape, std::uint64_t seed);

} // namespace rondevo::bench
