/*
 * Works out who owes whom in a squad, counting in whole minor units. squadLedgers turns unpaid
 * bill shares and counted settlements into a net per member and currency, then has
 * simplifyTransfers plan the payments for each currency. toSquadBalances converts finished ledgers
 * back to major units, and plannedAmount looks up one payment in them. No state is kept between
 * calls.
 */
#include "money/Balances.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace rondevo {

std::int64_t minorUnitsPerMajor(std::string_view currency) {
    return currency == "VND" || currency == "JPY" || currency == "¥" ? 1 : 100;
}

std::int64_t toMinorUnits(double amount, std::string_view currency) {
    // Truncating would lose a unit: 0.29 times 100 comes out just under 29 as a double and must
    // still give 29.
    return std::llround(amount * static_cast<double>(minorUnitsPerMajor(currency)));
}

double fromMinorUnits(std::int64_t units, std::string_view currency) {
    return static_cast<double>(units) / static_cast<double>(minorUnitsPerMajor(currency));
}

std::vector<Transfer> simplifyTransfers(const std::vector<MemberNet>& nets) {
    std::vector<MemberNet> open;
    for (const MemberNet& member : nets)
        if (member.net != 0)
            open.push_back(member);
    // Largest amount first, equal amounts by id: the first creditor and the first debtor in
    // this order are the next pair matched.
    const auto before = [](const MemberNet& a, const MemberNet& b) {
        const std::int64_t sizeA = a.net < 0 ? -a.net : a.net;
        const std::int64_t sizeB = b.net < 0 ? -b.net : b.net;
        return sizeA != sizeB ? sizeA > sizeB : a.userId < b.userId;
    };
    std::sort(open.begin(), open.end(), before);
    std::vector<Transfer> plan;
    for (;;) {
        const auto creditor = std::find_if(open.begin(), open.end(),
                                           [](const MemberNet& member) { return member.net > 0; });
        const auto debtor = std::find_if(open.begin(), open.end(),
                                         [](const MemberNet& member) { return member.net < 0; });
        // Nets that add up to zero run out on both sides together; with others, whatever is left
        // on one side stays out of the plan.
        if (creditor == open.end() || debtor == open.end())
            break;
        // With nets A +50, B −30 and C −20, B pays A 30, which leaves A at +20, and then C pays A
        // 20.
        const std::int64_t amount = std::min(creditor->net, -debtor->net);
        plan.push_back({debtor->userId, creditor->userId, amount});
        creditor->net -= amount;
        debtor->net += amount;
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [](const MemberNet& member) { return member.net == 0; }),
                   open.end());
        // A reduced net may now rank below others, so the order is restored. The erase also
        // invalidates creditor and debtor, which is why each round finds them again.
        std::sort(open.begin(), open.end(), before);
    }
    return plan;
}

std::vector<CurrencyLedger> squadLedgers(const Squad& squad,
                                         const std::vector<SquadMessage>& messages,
                                         const std::vector<Settlement>& settlements) {
    // currency -> member -> net
    std::map<std::string, std::map<std::string, std::int64_t>> nets;
    // Each move takes from one member what it gives another, so a currency's nets keep adding up
    // to zero, as simplifyTransfers needs. Currencies and members not met before start at zero.
    const auto move = [&](const std::string& currency, const std::string& debtor,
                          const std::string& creditor, std::int64_t units) {
        auto& ledger = nets[currency];
        ledger[debtor] -= units;
        ledger[creditor] += units;
    };
    for (const SquadMessage& message : messages) {
        if (message.squadId != squad.id || !message.bill)
            continue;
        const Bill& bill = *message.bill;
        // Creates the currency's entry even if no share moves anything, so a fully paid bill still
        // yields a ledger.
        nets[bill.currency];
        for (const BillSplit& split : bill.splits)
            if (!split.paid && split.userId != bill.paidBy)
                move(bill.currency, split.userId, bill.paidBy,
                     toMinorUnits(split.amount, bill.currency));
    }
    // The payee takes the debtor's place here: if A owes B 500 (A −500, B +500), A's payment of
    // 500 adds to A and takes from B, and both end at zero.
    for (const Settlement& settlement : settlements)
        if (settlement.squadId == squad.id && settlement.counts())
            move(settlement.currency, settlement.to, settlement.from,
                 toMinorUnits(settlement.amount, settlement.currency));

    std::vector<CurrencyLedger> ledgers;
    for (auto& [currency, byMember] : nets) {
        CurrencyLedger ledger{currency, {}, {}};
        for (const std::string& member : squad.members) {
            const auto found = byMember.find(member);
            ledger.members.push_back({member, found == byMember.end() ? 0 : found->second});
        }
        // Without these members the nets given to simplifyTransfers might no longer add up to
        // zero.
        for (const auto& [member, net] : byMember) // in ascending id
            if (std::find(squad.members.begin(), squad.members.end(), member) ==
                squad.members.end())
                ledger.members.push_back({member, net});
        ledger.plan = simplifyTransfers(ledger.members);
        ledgers.push_back(std::move(ledger));
    }
    return ledgers;
}

SquadBalances toSquadBalances(std::string_view squadId,
                              const std::vector<CurrencyLedger>& ledgers) {
    SquadBalances balances{std::string(squadId), {}};
    for (const CurrencyLedger& ledger : ledgers) {
        CurrencyBalances section{ledger.currency, {}, {}};
        for (const MemberNet& member : ledger.members)
            section.balances.push_back(
                {member.userId, fromMinorUnits(member.net, ledger.currency)});
        for (const Transfer& transfer : ledger.plan)
            section.transfers.push_back(
                {transfer.from, transfer.to, fromMinorUnits(transfer.amount, ledger.currency)});
        balances.currencies.push_back(std::move(section));
    }
    return balances;
}

// The direction counts: asking for the reverse of a planned payment gives 0. The currency must
// match the ledger's text exactly.
std::int64_t plannedAmount(const std::vector<CurrencyLedger>& ledgers, std::string_view currency,
                           std::string_view from, std::string_view to) {
    for (const CurrencyLedger& ledger : ledgers)
        if (ledger.currency == currency)
            for (const Transfer& transfer : ledger.plan)
                if (transfer.from == from && transfer.to == to)
                    return transfer.amount;
    return 0;
}

} // namespace rondevo
