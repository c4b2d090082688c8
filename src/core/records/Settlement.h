#pragma once

#include "rules/Wire.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo {

// Where a payment between squad-mates stands. The debtor records it; until the creditor
// confirms it, it already counts, so that nobody is asked twice for money on its way. The
// creditor undoes one that never arrived, and an undone payment counts for nothing.
enum class SettlementState { Recorded, Confirmed, Undone, Other };

template <>
struct WireNames<SettlementState> {
    static constexpr std::array<std::pair<SettlementState, std::string_view>, 3> list{{
        {SettlementState::Recorded, "recorded"},
        {SettlementState::Confirmed, "confirmed"},
        {SettlementState::Undone, "undone"},
    }};
};

// A payment `from` made to `to` inside a squad, in the currency's major unit like a bill.
struct Settlement {
    std::string id;
    std::string squadId;
    std::string from;
    std::string to;
    std::string currency;
    double amount = 0;
    Wire<SettlementState> state;
    std::string createdAt; // RFC 3339

    // Whether it moves the balances: recorded or confirmed.
    bool counts() const;

    static Settlement fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const Settlement&, const Settlement&) = default;
};

// The balances the server derives, in the form the client's own computation is written to
// (see money/Balances.h), amounts in the currency's major unit.
struct BalanceLine {
    std::string userId;
    double net = 0; // above zero: the squad owes this member

    friend bool operator==(const BalanceLine&, const BalanceLine&) = default;
};

struct TransferLine {
    std::string from;
    std::string to;
    double amount = 0;

    friend bool operator==(const TransferLine&, const TransferLine&) = default;
};

struct CurrencyBalances {
    std::string currency;
    std::vector<BalanceLine> balances;
    std::vector<TransferLine> transfers;

    friend bool operator==(const CurrencyBalances&, const CurrencyBalances&) = default;
};

struct SquadBalances {
    std::string squadId;
    std::vector<CurrencyBalances> currencies;

    static SquadBalances fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const SquadBalances&, const SquadBalances&) = default;
};

} // namespace rondevo
