#pragma once

#include "records/Meeting.h"
#include "time/Instant.h"

#include <string>
#include <vector>

namespace rondevo::server {

class RondevoStorage;
class SplitMix64;

// The demo account's social life, around `now`: friends, two squads with messages, a bill and
// reactions, meetings in every status (one with a running poll), a public event and
// notifications. `people` are user ids, the demo account first and at least seven others;
// `places` is the catalogue just seeded.
void seedDemoCommunity(RondevoStorage& storage, const std::vector<std::string>& people,
                       const std::vector<Place>& places, Instant now, SplitMix64& random);

} // namespace rondevo::server
