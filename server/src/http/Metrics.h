#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace rondevo::server {

// What the server counts for its operator, rendered in Prometheus' text format: requests by
// route and status, their latency, open connections, and the counters of the server's guards
// (database errors, repeated writes answered from their kept reply, rate-limit refusals).
// Routes are counted by their pattern ("GET /api/rondevo/meetings/{id}"), never by the ids in
// a path, so that the series stay few and name nobody.
class Metrics {
public:
    enum class Counter { databaseErrors, idempotentReplays, rateLimited };

    // How many connections are open, asked for when the metrics are read.
    void setOpenConnections(std::function<std::size_t()> openConnections);

    void countRequest(const std::string& route, int status, std::chrono::nanoseconds duration);
    void count(Counter counter);
    // A counter kept elsewhere (by the database layer, say), added to this one's own count
    // when the metrics are read.
    void countFrom(Counter counter, std::function<std::uint64_t()> source);

    // The text of GET /metrics (Content-Type text/plain; version=0.0.4).
    std::string render() const;

    // Upper bounds of the latency buckets, in seconds.
    static constexpr std::array<double, 11> latencyBuckets{0.005, 0.01, 0.025, 0.05, 0.1, 0.25,
                                                           0.5,   1.0,  2.5,   5.0,  10.0};

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, std::uint64_t> requests_;
    std::array<std::uint64_t, latencyBuckets.size()> latencyCounts_{};
    std::uint64_t latencyTotal_ = 0;
    double latencySum_ = 0;
    std::map<Counter, std::uint64_t> counters_;
    std::map<Counter, std::function<std::uint64_t()>> sources_;
    std::function<std::size_t()> openConnections_;
};

} // namespace rondevo::server
