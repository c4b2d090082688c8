/*
 * Records each call's arguments before answering without suspending, so failed calls are logged
 * too; the prepared places come back as a copy and can serve again.
 */
#include "geocoding/ScriptedGeocoder.h"

namespace rondevo {

QCoro::Task<std::vector<GeocodedPlace>> ScriptedGeocoder::search(QString query, int limit) {
    queries.append(query);
    limits.push_back(limit);
    // A set error wins over the answer and reaches whoever awaits the task.
    if (searchError)
        std::rethrow_exception(searchError);
    co_return searchAnswer;
}

QCoro::Task<std::vector<GeocodedPlace>> ScriptedGeocoder::reverse(double latitude,
                                                                  double longitude) {
    reversed.emplace_back(latitude, longitude);
    if (reverseError)
        std::rethrow_exception(reverseError);
    co_return reverseAnswer;
}

} // namespace rondevo
