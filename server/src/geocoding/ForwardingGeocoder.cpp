/*
 * Answers geocoding questions from a cache or through a paced queue to one upstream service.
 * search and reverse turn a question into a URL, which is also its identity: answer looks it up in
 * the cache, joins a job with the same URL or admits a new one, then sleeps until that job is
 * done. pump drops jobs that waited too long and starts ask for the front one when the spacing
 * allows; ask fetches, caches, wakes the waiters through finish and wakes the pump again. The
 * shared state has no lock, so all of this must run on the outbound executor.
 */
#include "geocoding/ForwardingGeocoder.h"

#include "json/DecodeError.h"
#include "records/Geocoding.h"

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstdio>

namespace rondevo::server {

namespace asio = boost::asio;
using std::chrono::steady_clock;

namespace {

std::string withSlash(std::string url) {
    if (url.empty() || url.back() != '/')
        url += '/';
    return url;
}

// A fixed number of decimals gives equal points equal URLs, and so one cache entry: 10.5 becomes
// "10.5000000".
std::string coordinate(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7f", value);
    return text;
}

} // namespace

// One question and its outcome, shared by everyone who asked it. The queue, asking_ and the
// waiting coroutines hold it by shared_ptr, so it outlives its removal from the queue.
struct ForwardingGeocoder::Job {
    std::string url;
    bool isSearch = true;
    // The user who opened the job and whose count in perCaller_ it takes; those who join it later
    // are not counted.
    std::string caller;
    // The turn must come before either: the server's clock paces, the steady one holds when
    // that clock stands still or jumps back.
    Instant deadline;
    steady_clock::time_point backstop;
    // Set by finish, after body or failure has been filled in, since waiters read those as soon as
    // they see it.
    bool done = false;
    std::string body;
    std::exception_ptr failure;
    // The timers of the searches waiting for this answer; cancelled when it is there.
    std::set<asio::steady_timer*> waiters;
};

ForwardingGeocoder::ForwardingGeocoder(Settings settings, OutboundCalls& outbound)
    : settings_(std::move(settings))
    , outbound_(outbound) {
    settings_.baseUrl = withSlash(settings_.baseUrl);
}

asio::awaitable<std::string> ForwardingGeocoder::search(std::string query, std::size_t limit,
                                                        std::string caller) {
    std::string url = settings_.baseUrl + "search?q=" + formEncode(query) +
                      "&format=jsonv2&addressdetails=1&limit=" + std::to_string(limit);
    // The caller may be on another executor; spawning there keeps the queue and the cache on one
    // thread, and use_awaitable carries the result or exception back.
    co_return co_await asio::co_spawn(
        outbound_.executor(), answer(std::move(url), true, std::move(caller)), asio::use_awaitable);
}

asio::awaitable<std::string> ForwardingGeocoder::reverse(double lat, double lng,
                                                         std::string caller) {
    std::string url = settings_.baseUrl + "reverse?lat=" + coordinate(lat) +
                      "&lon=" + coordinate(lng) + "&format=jsonv2";
    co_return co_await asio::co_spawn(outbound_.executor(),
                                      answer(std::move(url), false, std::move(caller)),
                                      asio::use_awaitable);
}

asio::awaitable<std::string> ForwardingGeocoder::answer(std::string url, bool isSearch,
                                                        std::string caller) {
    const Instant now = outbound_.now();
    if (const std::string* body = cached(url, now))
        co_return *body;

    // Joining comes before admit, so a question already under way is accepted even when the queue
    // is full or the caller has used up their share.
    std::shared_ptr<Job> job;
    if (asking_ && asking_->url == url)
        job = asking_;
    for (const auto& waiting : waiting_) {
        if (!job && waiting->url == url)
            job = waiting;
    }
    // Nothing suspends between the lookup above and the push, so two equal questions cannot both
    // open a job. If admit throws, nothing has been queued or counted.
    if (!job) {
        job = admit(std::move(url), isSearch, std::move(caller), now);
        waiting_.push_back(job);
        wakePump();
    }

    asio::steady_timer timer(co_await asio::this_coro::executor);
    job->waiters.insert(&timer);
    // The job holds a bare pointer to a timer in this coroutine's frame. Declared after the timer,
    // this guard is destroyed first and removes the pointer however the coroutine ends.
    struct Leave {
        Job& job;
        asio::steady_timer* timer;
        ~Leave() { job.waiters.erase(timer); }
    } leave{*job, &timer};
    // The timer never expires by itself and serves as a signal: finish cancels it, redirect_error
    // turns the cancellation into an error code, and the loop checks done again.
    while (!job->done) {
        timer.expires_at(steady_clock::time_point::max());
        boost::system::error_code woken;
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, woken));
    }
    if (job->failure)
        std::rethrow_exception(job->failure);
    co_return job->body;
}

// Refuses a search that could not get its turn in time. With a spacing of 2 s, a maxWait of 10 s
// and one search being asked, four waiting give 2 + 4 * 2 = 10 s, which is still admitted; five
// give 12 s and are refused.
std::shared_ptr<ForwardingGeocoder::Job>
ForwardingGeocoder::admit(std::string url, bool isSearch, std::string caller, Instant now) {
    const bool full = waiting_.size() >= settings_.queueLength;
    const auto held = perCaller_.find(caller);
    const bool tooMany = held != perCaller_.end() && held->second >= settings_.perCaller;
    const bool tooLate = nextStart(now, waiting_.size()) - now > settings_.maxWait;
    if (full || tooMany || tooLate)
        throw GeocoderBusy(retryAfter(now));
    auto job = std::make_shared<Job>();
    job->url = std::move(url);
    job->isSearch = isSearch;
    job->caller = std::move(caller);
    job->deadline = now + settings_.maxWait;
    job->backstop = steady_clock::now() + settings_.maxWait;
    // Paired with the decrement in finish, which has to run once for each admitted job, or the
    // caller's places would stay taken.
    ++perCaller_[job->caller];
    return job;
}

// When the search after `waitingBefore` others would be asked, were the service to answer
// at once; the one being asked is taken to end now.
Instant ForwardingGeocoder::nextStart(Instant now, std::size_t waitingBefore) const {
    Instant start = now;
    if (asking_)
        start = now + settings_.spacing;
    else if (lastEnd_)
        start = std::max(now, std::min(*lastEnd_, now) + settings_.spacing);
    return start + settings_.spacing * static_cast<int>(waitingBefore);
}

std::chrono::seconds ForwardingGeocoder::retryAfter(Instant now) const {
    const auto wait = nextStart(now, std::min(waiting_.size(), settings_.queueLength)) - now;
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(wait);
    // The upper bound is raised to at least 1 s because clamp is undefined when it lies below the
    // lower one.
    return std::clamp<std::chrono::seconds>(seconds, std::chrono::seconds(1),
                                            std::max(std::chrono::seconds(1), settings_.maxWait));
}

// A napping pump is woken through its timer and a missing one is started. One that is spawned but
// not napping needs nothing, as it reads the queue before it next sleeps.
void ForwardingGeocoder::wakePump() {
    if (pumpTimer_) {
        pumpTimer_->cancel();
    } else if (!pumping_) {
        pumping_ = true;
        asio::co_spawn(outbound_.executor(), pump(), asio::detached);
    }
}

// Hands the waiting searches to the service one after the other, spaced, and answers those
// whose turn has not come by their deadline.
asio::awaitable<void> ForwardingGeocoder::pump() {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    // Clears both marks when the pump ends, so that the next wakePump starts a new one and
    // pumpTimer_ never points to a dead timer.
    struct Stopped {
        ForwardingGeocoder& geocoder;
        ~Stopped() {
            geocoder.pumpTimer_ = nullptr;
            geocoder.pumping_ = false;
        }
    } stopped{*this};
    for (;;) {
        const Instant now = outbound_.now();
        const auto steadyNow = steady_clock::now();
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            Job& job = **it;
            if (job.deadline > now && job.backstop > steadyNow) {
                ++it;
                continue;
            }
            // Keeps the job alive after the erase, until its waiters have been told.
            std::shared_ptr<Job> late = *it;
            it = waiting_.erase(it);
            late->failure = std::make_exception_ptr(GeocoderBusy(retryAfter(now)));
            finish(*late);
        }
        if (waiting_.empty())
            co_return;

        // Jobs queue in order of arrival with the same maxWait, so while the clock runs forward
        // the front one expires first.
        Instant until = waiting_.front()->deadline;
        if (!asking_) {
            const Instant earliest = lastEnd_ ? std::min(*lastEnd_, now) + settings_.spacing : now;
            if (earliest <= now) {
                // Set before ask is spawned, so that the next round sees the service as busy and
                // an equal question joins this job.
                asking_ = waiting_.front();
                waiting_.pop_front();
                asio::co_spawn(outbound_.executor(), ask(asking_), asio::detached);
                continue;
            }
            until = std::min(until, earliest);
        }
        pumpTimer_ = &timer;
        co_await outbound_.nap(timer, until, waiting_.front()->backstop);
        pumpTimer_ = nullptr;
    }
}

// Failures are stored in the job instead of leaving the coroutine: it runs detached, and the steps
// after the catch must happen either way.
asio::awaitable<void> ForwardingGeocoder::ask(std::shared_ptr<Job> job) {
    try {
        const FetchedResponse response =
            co_await fetchHttps(job->url, std::nullopt, settings_.fetch);
        ++forwarded_;
        if (response.status != 200)
            throw FetchError("the geocoder answered " + std::to_string(response.status));
        try {
            job->body = job->isSearch ? GeocodeSearchReply::fromJson(response.body).toJson()
                                      : GeocodeReverseReply::fromJson(response.body).toJson();
        } catch (const DecodeError& error) {
            throw FetchError(std::string("the geocoder's answer is not Nominatim's: ") +
                             error.what());
        }
        // Only good answers are kept; after a failure the same question goes to the service again.
        remember(job->url, job->body, outbound_.now());
    } catch (...) {
        job->failure = std::current_exception();
    }
    // Taken after failures too, so the spacing also holds then. This and the reset come before
    // wakePump, as the pump decides by both.
    lastEnd_ = outbound_.now();
    asking_.reset();
    finish(*job);
    wakePump();
}

void ForwardingGeocoder::finish(Job& job) {
    // Cancelling only schedules the waiters to resume, so none of them erases itself from the set
    // during this loop.
    job.done = true;
    for (asio::steady_timer* waiter : job.waiters)
        waiter->cancel();
    if (const auto count = perCaller_.find(job.caller); count != perCaller_.end()) {
        if (--count->second == 0)
            perCaller_.erase(count);
    }
}

// An expired entry counts as absent but stays stored until remember replaces or evicts it. The
// pointer leads into the cache, so it must be used before the next remember.
const std::string* ForwardingGeocoder::cached(const std::string& url, Instant now) const {
    const auto found = cache_.find(url);
    if (found == cache_.end() || now - found->second.storedAt >= settings_.cacheLifetime)
        return nullptr;
    return &found->second.body;
}

// Entries age from when they were stored, not last read. An old entry for the URL goes first, so
// that the new one joins the back of ages_; then the oldest make room, leaving at most 511 before
// the insert when the limit is 512.
void ForwardingGeocoder::remember(const std::string& url, std::string body, Instant now) {
    if (auto found = cache_.find(url); found != cache_.end()) {
        ages_.erase(found->second.age);
        cache_.erase(found);
    }
    while (!ages_.empty() && cache_.size() >= settings_.cacheEntries) {
        cache_.erase(ages_.front());
        ages_.pop_front();
    }
    ages_.push_back(url);
    cache_.emplace(url, Cached{std::move(body), now, std::prev(ages_.end())});
}

} // namespace rondevo::server
