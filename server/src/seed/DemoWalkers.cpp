/*
 * Moves the demo members' shared positions toward their confirmed meeting places on a background
 * thread. The thread waits on wake_, then calls step() without holding mutex_, so the destructor
 * can set stopping_ during a step and then join. step() keeps nothing between calls: it reads
 * meetings and shares from storage and writes the new positions back, so the walk goes on from
 * whatever is stored.
 */
#include "seed/DemoWalkers.h"

#include "base/Clock.h"
#include "geo/GeoPoint.h"
#include "json/Codec.h"
#include "rules/Arrival.h"
#include "seed/DemoSeed.h"
#include "storage/RondevoStorage.h"

#include <simdjson.h>

#include <map>

namespace rondevo::server {

namespace {

// The first place wins if an id comes twice, as emplace leaves an existing entry alone.
std::map<std::string, GeoPoint> placePositions(RondevoStorage& storage) {
    const std::shared_ptr<const std::string> json = storage.placesJson();
    simdjson::dom::parser parser;
    std::map<std::string, GeoPoint> positions;
    for (const simdjson::dom::element item : parser.parse(*json).get_array()) {
        const Place place = Place::fromJson(simdjson::minify(item));
        positions.emplace(place.id, GeoPoint{place.lat, place.lng});
    }
    return positions;
}

} // namespace

// The thread starts in the initializer; thread_ is the last member, so the mutex, the condition
// variable and the flag exist before it uses them.
DemoWalkers::DemoWalkers(RondevoStorage& storage, Clock now,
                         std::function<void(std::string_view)> log, std::chrono::milliseconds every)
    : thread_([this, &storage, now = std::move(now), log = std::move(log), every] {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, every, [this] { return stopping_; })) {
            lock.unlock();
            try {
                // An exception leaving the thread function would terminate the process, so it is
                // caught here.
                step(storage, now);
            } catch (const std::exception& error) {
                log(std::string("demo walkers: ") + error.what());
            }
            lock.lock();
        }
    }) {}

DemoWalkers::~DemoWalkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

int DemoWalkers::step(RondevoStorage& storage, const Clock& clock) {
    std::optional<std::map<std::string, GeoPoint>> places; // read once, when first needed
    const std::string now = formatTimestamp(clock());
    int moved = 0;
    for (const std::string_view email : demoWalkerEmails) {
        const std::optional<std::string> walker = storage.userIdByEmail(email);
        if (!walker)
            continue;
        for (const Meeting& meeting : storage.meetingsOf(*walker)) {
            if (meeting.status != MeetingStatus::Confirmed || !meeting.confirmedLocationId)
                continue;
            for (const MeetingMember& member : meeting.participants()) {
                if (member.userId != *walker || !member.locationShare ||
                    member.status != MemberStatus::Accepted)
                    continue;
                if (!places)
                    places = placePositions(storage);
                const auto place = places->find(*meeting.confirmedLocationId);
                if (place == places->end())
                    continue;
                const GeoPoint from{member.locationShare->lat, member.locationShare->lng};
                const double distance = from.distance(place->second);
                if (distance < 1)
                    continue; // arrived
                // The cap makes the last step end on the place: from 200 m away t is 80 / 200 =
                // 0.4, then about 80 / 120, and at 40 m it is 1.
                const double t = std::min(1.0, stepMetres / distance);
                const GeoPoint to{from.lat + (place->second.lat - from.lat) * t,
                                  from.lng + (place->second.lng - from.lng) * t};
                // Marked as the app marks its own once within reach of the place.
                const bool arrived = isWithinArrival(to.distance(place->second));
                storage.setLocationShare(
                    meeting.id, *walker,
                    LocationShare{to.lat, to.lng, member.locationShare->label, now,
                                  arrived ? std::optional(true) : std::nullopt});
                // Counts shares written, so a walker on the way to two meetings adds two.
                ++moved;
            }
        }
    }
    return moved;
}

} // namespace rondevo::server
