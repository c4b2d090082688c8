#include "records/Squad.h"

#include "records/Fields.h"

namespace rondevo {

const SquadData SquadData::empty{};

RONDEVO_JSON_RECORD(Squad)
RONDEVO_JSON_RECORD(BillSplit)
RONDEVO_JSON_RECORD(Bill)
RONDEVO_JSON_RECORD(Reaction)
RONDEVO_JSON_RECORD(MessageQuote)
RONDEVO_JSON_RECORD(SquadMessage)
RONDEVO_JSON_RECORD(ReadMarker)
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

const ReadMarker* SquadData::readMarkerOf(std::string_view squadId) const {
    if (!readMarkers)
        return nullptr;
    for (const ReadMarker& marker : *readMarkers)
        if (marker.squadId == squadId)
            return &marker;
    return nullptr;
}

std::size_t SquadData::unreadCount(std::string_view squadId, std::string_view userId) const {
    const ReadMarker* marker = readMarkerOf(squadId);
    // Messages are in order of arrival, so those after the marked one are the unread ones.
    bool past = marker == nullptr;
    std::size_t count = 0;
    for (const SquadMessage& message : messages) {
        // Payments are shown among the messages but are not read like them.
        if (message.squadId != squadId || message.type == "settlement")
            continue;
        if (!past) {
            past = message.id == marker->messageId;
            continue;
        }
        if (message.userId != userId && !message.isDeleted())
            ++count;
    }
    return count;
}

} // namespace rondevo
