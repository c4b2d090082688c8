/*
 * Tallies requests, latencies and guard events in memory and writes them out as Prometheus text on
 * demand. countRequest and count add to totals held in the object, while setOpenConnections and
 * countFrom store callbacks that render asks for current values. Threads may record while another
 * renders, since each method locks mutex_ before it touches a member. Only the open-connections
 * callback runs after the lock is released.
 */
#include "http/Metrics.h"

#include <cstdio>

namespace rondevo::server {

namespace {

// A label value with backslashes, quotes and line breaks escaped, as the format asks.
std::string labelValue(const std::string& text) {
    // A quote or backslash gets a backslash before it; a line break is replaced whole, hence the
    // continue. Left raw, a quote would end the label early and a line break would split the
    // sample.
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

std::string number(double value) {
    char text[32];
    // Nine significant digits without trailing zeros: 0.005 prints as 0.005 and 10.0 as 10.
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

const char* counterName(Metrics::Counter counter) {
    switch (counter) {
    case Metrics::Counter::databaseErrors:
        return "rondevo_database_errors_total";
    case Metrics::Counter::idempotentReplays:
        return "rondevo_idempotent_replays_total";
    case Metrics::Counter::rateLimited:
        return "rondevo_rate_limited_total";
    }
    return "";
}

const char* counterHelp(Metrics::Counter counter) {
    switch (counter) {
    case Metrics::Counter::databaseErrors:
        return "Database calls that failed.";
    case Metrics::Counter::idempotentReplays:
        return "Repeated writes answered with the reply kept from their first try.";
    case Metrics::Counter::rateLimited:
        return "Requests refused by a rate limit.";
    }
    return "";
}

} // namespace

void Metrics::setOpenConnections(std::function<std::size_t()> openConnections) {
    const std::lock_guard lock(mutex_);
    openConnections_ = std::move(openConnections);
}

void Metrics::countRequest(const std::string& route, int status,
                           std::chrono::nanoseconds duration) {
    const double seconds = std::chrono::duration<double>(duration).count();
    const std::lock_guard lock(mutex_);
    ++requests_[{route, status}];
    // Buckets are cumulative: a request counts in each one whose bound it does not exceed. One of
    // 0.03 s adds to the eight from 0.05 to 10; one of 12 s adds to none and shows only in
    // latencyTotal_, which render prints as the +Inf bucket.
    for (std::size_t i = 0; i < latencyBuckets.size(); ++i)
        if (seconds <= latencyBuckets[i])
            ++latencyCounts_[i];
    ++latencyTotal_;
    latencySum_ += seconds;
}

void Metrics::count(Counter counter) {
    const std::lock_guard lock(mutex_);
    ++counters_[counter];
}

// A second source for the same counter replaces the first. render calls it with mutex_ held, so it
// must not call back into this object, and it must not be empty, as calling an empty std::function
// throws.
void Metrics::countFrom(Counter counter, std::function<std::uint64_t()> source) {
    const std::lock_guard lock(mutex_);
    sources_[counter] = std::move(source);
}

std::string Metrics::render() const {
    std::function<std::size_t()> openConnections;
    std::string text;
    {
        const std::lock_guard lock(mutex_);
        // Copied so that it can be called after the lock is gone, even if setOpenConnections
        // replaces the member meanwhile.
        openConnections = openConnections_;
        text += "# HELP rondevo_http_requests_total Requests answered, by route and status.\n"
                "# TYPE rondevo_http_requests_total counter\n";
        for (const auto& [key, count] : requests_)
            text += "rondevo_http_requests_total{route=\"" + labelValue(key.first) +
                    "\",status=\"" + std::to_string(key.second) + "\"} " + std::to_string(count) +
                    "\n";
        text += "# HELP rondevo_http_request_duration_seconds Time from a request's first byte "
                "to its reply.\n"
                "# TYPE rondevo_http_request_duration_seconds histogram\n";
        for (std::size_t i = 0; i < latencyBuckets.size(); ++i)
            text += "rondevo_http_request_duration_seconds_bucket{le=\"" +
                    number(latencyBuckets[i]) + "\"} " + std::to_string(latencyCounts_[i]) + "\n";
        text += "rondevo_http_request_duration_seconds_bucket{le=\"+Inf\"} " +
                std::to_string(latencyTotal_) + "\n" +
                "rondevo_http_request_duration_seconds_sum " + number(latencySum_) + "\n" +
                "rondevo_http_request_duration_seconds_count " + std::to_string(latencyTotal_) +
                "\n";
        // This list decides which counters appear, so a new enumerator needs an entry here besides
        // its name and help text. A counter never touched still prints, as 0.
        for (const Counter counter :
             {Counter::databaseErrors, Counter::idempotentReplays, Counter::rateLimited}) {
            const auto found = counters_.find(counter);
            const auto source = sources_.find(counter);
            const std::uint64_t value = (found == counters_.end() ? 0 : found->second) +
                                        (source == sources_.end() ? 0 : source->second());
            text += std::string("# HELP ") + counterName(counter) + " " + counterHelp(counter) +
                    "\n# TYPE " + counterName(counter) + " counter\n" + counterName(counter) + " " +
                    std::to_string(value) + "\n";
        }
    }
    // Asked outside the lock: the connection registry has a lock of its own.
    text += "# HELP rondevo_http_open_connections Connections open now.\n"
            "# TYPE rondevo_http_open_connections gauge\n"
            "rondevo_http_open_connections " +
            std::to_string(openConnections ? openConnections() : 0) + "\n";
    return text;
}

} // namespace rondevo::server
