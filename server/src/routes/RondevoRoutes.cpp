/*
 * Puts the rondevo routes together by handing the same router and context to each feature's
 * registration function. A new feature group takes a declaration in RondevoRouteGroups.h and a
 * call here.
 */
#include "routes/RondevoRoutes.h"

#include "routes/RondevoRouteGroups.h"

namespace rondevo::server {

void registerRondevoRoutes(Router& router, ServerContext& context) {
    registerSnapshotRoutes(router, context);
    registerMeetingRoutes(router, context);
    registerPollRoutes(router, context);
    registerProfileRoutes(router, context);
    registerAvatarRoutes(router, context);
    registerNotificationRoutes(router, context);
    registerSquadRoutes(router, context);
    registerBankAccountRoutes(router, context);
    registerDemoPhotoRoutes(router, context);
    registerCalendarRoutes(router, context);
    registerGeocodeRoutes(router, context);
}

} // namespace rondevo::server
