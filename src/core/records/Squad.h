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

// What a reply shows of the message it answers, filled in by the server from the original as
// it is now: an edit shows in the quote, a deletion empties it.
struct MessageQuote {
    std::string id; // the message answered
    std::string userId;
    std::string type;
    std::string excerpt; // the start of its text, on one line; empty once deleted
    bool deleted = false;

    static MessageQuote fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const MessageQuote&, const MessageQuote&) = default;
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
    std::optional<MessageQuote> replyTo;
    std::optional<std::string> editedAt;  // RFC 3339, the last edit
    std::optional<std::string> deletedAt; // RFC 3339; the content is gone

    bool isDeleted() const { return deletedAt.has_value(); }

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

// How far a member has read a squad's conversation: up to and including this message.
struct ReadMarker {
    std::string squadId;
    std::string messageId;

    static ReadMarker fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const ReadMarker&, const ReadMarker&) = default;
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
    // The caller's own markers, one per squad the caller has read; absent from servers that
    // keep none.
    std::optional<std::vector<ReadMarker>> readMarkers;

    // The marker of `squadId`, if the caller has one.
    const ReadMarker* readMarkerOf(std::string_view squadId) const;
    // Messages of `squadId` after the caller's marker that others wrote and did not delete (the
    // payments shown among them are not read like messages and never count);
    // with no marker every such message counts.
    std::size_t unreadCount(std::string_view squadId, std::string_view userId) const;

    // The account `userId` saved, if this snapshot shows one.
    const BankAccount* bankAccountOf(std::string_view userId) const;

    static const SquadData empty;

    static SquadData fromJson(std::string_view json);
    std::string toJson() const;
    friend bool operator==(const SquadData&, const SquadData&) = default;
};

} // namespace rondevo
