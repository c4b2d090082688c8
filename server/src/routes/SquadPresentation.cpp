#include "routes/SquadPresentation.h"

#include "routes/ServerContext.h"
#include "rules/MessageRules.h"
#include "seed/DemoPhotos.h"
#include "storage/RondevoStorage.h"

#include <algorithm>
#include <map>

namespace rondevo::server {

SquadData presentSquads(ServerContext& context, std::string_view userId) {
    RondevoStorage& storage = context.storage.rondevo;
    SquadData data = storage.squadsOf(userId);
    for (SquadMessage& message : data.messages)
        if (message.type == "image" && message.content.starts_with(demoPhotoPrefix))
            message.content = context.settings.baseUrl + message.content;
    data.bankAccounts = storage.bankAccountsVisibleTo(userId);
    // A reply and its original are in the same squad, so the original is in this snapshot.
    std::map<std::string_view, const SquadMessage*> byId;
    for (const SquadMessage& message : data.messages)
        byId.emplace(message.id, &message);
    for (SquadMessage& message : data.messages) {
        if (!message.replyTo)
            continue;
        const auto original = byId.find(message.replyTo->id);
        if (original == byId.end())
            continue;
        const SquadMessage& quoted = *original->second;
        message.replyTo->userId = quoted.userId;
        message.replyTo->type = quoted.type;
        message.replyTo->deleted = quoted.isDeleted();
        // A photo is quoted as a photo, not by its address.
        if (quoted.type != "image")
            message.replyTo->excerpt = quoteExcerpt(quoted.content);
    }
    data.settlements = storage.settlementsVisibleTo(userId);
    // Each payment shows in its squad's conversation where it happened among the messages
    // (stored times are all of one width, so they sort as text).
    for (const Settlement& settlement : *data.settlements) {
        const auto after = std::find_if(
            data.messages.begin(), data.messages.end(),
            [&](const SquadMessage& message) { return message.timestamp > settlement.createdAt; });
        data.messages.insert(after, SquadMessage{settlement.id, settlement.squadId, settlement.from,
                                                 "settlement", settlement.id, std::nullopt,
                                                 settlement.createdAt, std::nullopt});
    }
    return data;
}

} // namespace rondevo::server
