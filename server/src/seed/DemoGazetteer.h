#pragma once

#include "geocoding/Gazetteer.h"

namespace rondevo::server {

// The demo city's districts and a selection of its wards.
const Gazetteer& demoGazetteer();

} // namespace rondevo::server
