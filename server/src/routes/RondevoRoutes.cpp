#include "routes/RondevoRoutes.h"

#include "auth/Authenticator.h"
#include "http/Router.h"
#include "routes/RondevoRouteGroups.h"
#include "routes/ServerContext.h"

namespace rondevo::server {

void registerRondevoRoutes(Router& router, ServerContext& context) {
    // Every route here acts for a signed-in user: one without a valid token is refused on its
    // header, before the server reads (and holds) a body it sent along.
    router.checkHeadersUnder(std::string(api::signedInPrefix), [&context](const Request& request) {
        context.authenticator.requireUser(request);
    });
    registerSnapshotRoutes(router, context);
    registerMeetingRoutes(router, context);
    registerPollRoutes(router, context);
    registerProfileRoutes(router, context);
    registerAvatarRoutes(router, context);
    registerNotificationRoutes(router, context);
    registerSquadRoutes(router, context);
    registerBankAccountRoutes(router, context);
    registerSettlementRoutes(router, context);
    registerDemoPhotoRoutes(router, context);
    registerCalendarRoutes(router, context);
    registerGeocodeRoutes(router, context);
}

} // namespace rondevo::server
