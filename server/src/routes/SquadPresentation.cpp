#include "routes/SquadPresentation.h"

#include "routes/ServerContext.h"
#include "seed/DemoPhotos.h"
#include "storage/RondevoStorage.h"

namespace rondevo::server {

SquadData presentSquads(ServerContext& context, std::string_view userId) {
    RondevoStorage& storage = context.storage.rondevo;
    SquadData data = storage.squadsOf(userId);
    for (SquadMessage& message : data.messages)
        if (message.type == "image" && message.content.starts_with(demoPhotoPrefix))
            message.content = context.settings.baseUrl + message.content;
    data.bankAccounts = storage.bankAccountsVisibleTo(userId);
    return data;
}

} // namespace rondevo::server
