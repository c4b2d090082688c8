#pragma once

#include "records/Settlement.h"
#include "records/Squad.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo {

// How many of its smallest units a currency's major unit holds, as bills are split: whole
// units for VND and JPY (and the yen sign), hundredths for every other code.
std::int64_t minorUnitsPerMajor(std::string_view currency);
// An amount as it travels (major units) in the currency's smallest unit, rounded half away
// from zero; and back.
std::int64_t toMinorUnits(double amount, std::string_view currency);
double fromMinorUnits(std::int64_t units, std::string_view currency);

// A member's standing in one currency, in its smallest unit: above zero the others owe them,
// below zero they owe the others.
struct MemberNet {
    std::string userId;
    std::int64_t net = 0;

    friend bool operator==(const MemberNet&, const MemberNet&) = default;
};

struct Transfer {
    std::string from;
    std::string to;
    std::int64_t amount = 0; // smallest units, above zero

    friend bool operator==(const Transfer&, const Transfer&) = default;
};

struct CurrencyLedger {
    std::string currency;
    std::vector<MemberNet> members;
    std::vector<Transfer> plan;

    friend bool operator==(const CurrencyLedger&, const CurrencyLedger&) = default;
};

// Transfers that bring every net to zero (the nets must add up to zero). Greedy: the member
// owed most is paid by the member who owes most, as much as the smaller of the two, until
// nothing is owed. Each payment settles at least one of the two in full, so there are at most
// (members with a non-zero net) − 1 of them. Equal amounts are taken in ascending member id,
// so the plan depends only on the nets, never on the order they are listed in.
std::vector<Transfer> simplifyTransfers(const std::vector<MemberNet>& nets);

// The squad's balances, one ledger per currency used in its bills or counted payments (by
// code, never converted), in ascending code. Each lists the squad's members in squad order,
// then anyone else a bill or payment names (someone who has left), in ascending id.
//
// A bill's unpaid share is owed by its member to the payer. A share marked paid counts as
// settled between the two, so it moves nothing, as if the member had paid the payer that
// share. A recorded or confirmed payment moves its amount from the payer's debt to the
// payee's credit; an undone one counts for nothing.
std::vector<CurrencyLedger> squadLedgers(const Squad& squad,
                                         const std::vector<SquadMessage>& messages,
                                         const std::vector<Settlement>& settlements);

// The ledgers in the form the server answers them.
SquadBalances toSquadBalances(std::string_view squadId, const std::vector<CurrencyLedger>& ledgers);

// What `from` owes `to` in `currency` by the plan, in smallest units (0 when nothing).
std::int64_t plannedAmount(const std::vector<CurrencyLedger>& ledgers, std::string_view currency,
                           std::string_view from, std::string_view to);

} // namespace rondevo
