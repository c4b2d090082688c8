/*
 * Declares one registration function per feature, each given the router to add its routes to and
 * the server context its handlers work with.
 */
#pragma once

namespace rondevo::server {

// Forward declarations are enough because both are only passed by reference, which spares the
// files including this header the full definitions.
class Router;
struct ServerContext;

// The rondevo routes by feature; registerRondevoRoutes adds them all.
void registerSnapshotRoutes(Router& router, ServerContext& context);
void registerMeetingRoutes(Router& router, ServerContext& context);
void registerPollRoutes(Router& router, ServerContext& context);
void registerProfileRoutes(Router& router, ServerContext& context);
void registerAvatarRoutes(Router& router, ServerContext& context);
void registerNotificationRoutes(Router& router, ServerContext& context);
void registerSquadRoutes(Router& router, ServerContext& context);
void registerBankAccountRoutes(Router& router, ServerContext& context);
void registerSettlementRoutes(Router& router, ServerContext& context);
void registerDemoPhotoRoutes(Router& router, ServerContext& context);
void registerCalendarRoutes(Router& router, ServerContext& context);
void registerGeocodeRoutes(Router& router, ServerContext& context);

} // namespace rondevo::server
