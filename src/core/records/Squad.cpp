/*
 * Supplies the squad records' JSON conversions and the lookup of a member's bank account.
 */
#include "records/Squad.h"

#include "records/Fields.h"

namespace rondevo {

const SquadData SquadData::empty{};

RONDEVO_JSON_RECORD(Squad)
RONDEVO_JSON_RECORD(BillSplit)
RONDEVO_JSON_RECORD(Bill)
RONDEVO_JSON_RECORD(Reaction)
RONDEVO_JSON_RECORD(SquadMessage)
RONDEVO_JSON_RECORD(BankAccount)
RONDEVO_JSON_RECORD(SquadData)

const BankAccount* SquadData::bankAccountOf(std::string_view userId) const {
    if (!bankAccounts)
        return nullptr;
    // The first match wins. The pointer refers into `bankAccounts` and is valid only while that
    // list is unchanged.
    for (const BankAccount& account : *bankAccounts)
        if (account.userId == userId)
            return &account;
    return nullptr;
}

} // namespace rondevo
