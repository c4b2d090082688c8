/*
 * Converts settlements and squad balances to and from JSON and tells which payments count.
 */
#include "records/Settlement.h"

#include "records/Fields.h"

namespace rondevo {

RONDEVO_JSON_RECORD(Settlement)
RONDEVO_JSON_RECORD(SquadBalances)

bool Settlement::counts() const {
    return state == SettlementState::Recorded || state == SettlementState::Confirmed;
}

} // namespace rondevo
