#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rondevo::server {

// A small, fast generator whose sequence is fixed by its seed on every platform (unlike the
// standard distributions), so that the demo city comes out the same everywhere.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed)
        : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Uniform in [low, high).
    double between(double low, double high) { return low + (high - low) * unit(); }
    // Uniform in [0, count); count > 0.
    std::size_t below(std::size_t count) { return static_cast<std::size_t>(next() % count); }

    // 32 lower-case hex digits, shaped like the server's own record ids.
    std::string hexId() {
        static constexpr char digits[] = "0123456789abcdef";
        std::string id;
        for (int half = 0; half < 2; ++half) {
            std::uint64_t bits = next();
            for (int i = 0; i < 16; ++i, bits >>= 4)
                id += digits[bits & 0xF];
        }
        return id;
    }

    template <class Container>
    const auto& pick(const Container& items) {
        return items[below(std::size(items))];
    }

private:
    std::uint64_t state_;
};

} // namespace rondevo::server
