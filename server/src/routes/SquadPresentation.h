#pragma once

#include "records/Squad.h"

#include <string_view>

namespace rondevo::server {

struct ServerContext;

// The squads snapshot of a user as the app gets it: demo photo links made absolute, and the
// bank accounts the user may see (their own and their squad-mates').
SquadData presentSquads(ServerContext& context, std::string_view userId);

} // namespace rondevo::server
