/*
 * Marks a user's notifications as read, all at once or one by its id. Both handlers authenticate
 * first and hand storage the caller's own id, so whose notifications are touched never depends on
 * the route parameters.
 */
#include "http/Router.h"
#include "routes/RondevoRouteGroups.h"
#include "routes/RondevoRouteSupport.h"
#include "storage/RondevoStorage.h"

namespace rondevo::server {

void registerNotificationRoutes(Router& router, ServerContext& context) {
    router.add(api::Route::markAllNotificationsRead, [&context](const Request& request,
                                                                const RouteParams&) {
        const Caller caller = authenticate(context, request);
        context.storage.rondevo.markAllNotificationsRead(caller.userId, caller.timestamp);
        return Response::ok();
    });
    router.add(api::Route::markNotificationRead,
               [&context](const Request& request, const RouteParams& params) {
                   const Caller caller = authenticate(context, request);
                   // A false result becomes the usual 404, while marking all of them answers 200
                   // without looking at a result.
                   if (!context.storage.rondevo.markNotificationRead(caller.userId, params["id"],
                                                                     caller.timestamp))
                       notFound();
                   return Response::ok();
               });
}

} // namespace rondevo::server
