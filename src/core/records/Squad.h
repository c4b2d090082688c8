#pragma once

#include "records/Settlement.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rondevo {

struct Squad {
    std::string id;
    std::string name;
    std::string emoji;
    std::string description;
    std::string color;
    std::vector<std::string> members;
    std::string createdBy;
    std::string createdAt; // RFC 3339

    static Squad fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const Squad&, const Squad&) = default;
};

struct BillSplit {
    std::string userId;
    double amount = 0;
    bool paid = false;

    static BillSplit fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const BillSplit&, const BillSplit&) = default;
};

struct Bill {
    std::string title;
    double total = 0;
    std::string currency;
    std::string paidBy;
    std::vector<BillSplit> splits;
    std::optional<std::string> meetingTitle;

    // Shares counted in the currency's smallest unit so that they add up to the total exactly;
    // the first members absorb the remainder, one unit each. The payer's share is born paid.
    static std::optional<Bill> equalSplit(std::string_view title, double total,
                                          std::string_view currency, std::string_view payer,
                                          const std::vector<std::string>& members);

    static Bill fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const Bill&, const Bill&) = default;
};

struct Reaction {
    std::string emoji;
    std::vector<std::string> userIds;

    static Reaction fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const Reaction&, const Reaction&) = default;
};

struct SquadMessage {
    std::string id;
    std::string squadId;
    std::string userId;
    std::string type; // "text", "image", "bill" or "settlement" (content: the settlement id)
    std::string content;
    std::optional<Bill> bill;
    std::string timestamp; // RFC 3339
    std::optional<std::vector<Reaction>> reactions;

    static SquadMessage fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const SquadMessage&, const SquadMessage&) = default;
};

// Where a member takes transfers, so that squad-mates can settle a bill with a payment code.
// The server keeps it with its owner's settings and shows it only to members of the owner's
// squads.
struct BankAccount {
    std::string userId;
    std::string bank; // six-digit bank identification number (see VietQr.h)
    std::string accountNumber;
    std::string accountName; // upper-case, without marks, as banks print it

    static BankAccount fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const BankAccount&, const BankAccount&) = default;
};

struct SquadData {
    std::vector<Squad> squads;
    std::vector<SquadMessage> messages; // of all squads together
    // The caller's own account and those of the caller's squad-mates; absent from servers
    // that keep none.
    std::optional<std::vector<BankAccount>> bankAccounts;
    // Payments recorded between members of the caller's squads, oldest first; absent from
    // servers that keep none.
    std::optional<std::vector<Settlement>> settlements;

    // The account `userId` saved, if this snapshot shows one.
    const BankAccount* bankAccountOf(std::string_view userId) const;

    static const SquadData empty;

    static SquadData fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const SquadData&, const SquadData&) = default;
};

} // namespace rondevo
