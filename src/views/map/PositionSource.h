#pragma once

#include "geo/GeoPoint.h"

#include <QCoroTask>

namespace rondevo {

// Where a map screen gets the device's position, once per request: a coordinate, or a thrown
// failure of any kind (refused, timed out, no positioning on this machine). Screens own theirs.
class PositionSource {
public:
    virtual ~PositionSource() = default;
    virtual QCoro::Task<GeoPoint> current() = 0;
};

} // namespace rondevo
