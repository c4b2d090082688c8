#include "records/Squad.h"

#include "records/Fields.h"

namespace rondevo {

const SquadData SquadData::empty{};

RONDEVO_JSON_RECORD(Squad)
RONDEVO_JSON_RECORD(BillSplit)
RONDEVO_JSON_RECORD(Bill)
RONDEVO_JSON_RECORD(Reaction)
RONDEVO_JSON_RECORD(SquadMessage)
RONDEVO_JSON_RECORD(SquadData)

} // namespace rondevo
