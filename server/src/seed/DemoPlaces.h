#pragma once

#include "records/Meeting.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rondevo::server {

// `count` places scattered around the centre of Ho Chi Minh City with Vietnamese names and
// addresses, spread over every kind of place the app draws a pin for. The same count and seed
// always give the same places; ids are "place-" and a running number.
std::vector<Place> demoPlaces(std::size_t count, std::uint64_t seed);

} // namespace rondevo::server
