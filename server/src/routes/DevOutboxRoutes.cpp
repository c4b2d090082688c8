/*
 * Serves the mails held by the outbox as one JSON object, narrowed to a single recipient when the
 * query names an email. The handler keeps only a reference, so the outbox must outlive the router.
 */
#include "routes/DevOutboxRoutes.h"

#include "auth/EmailAddress.h"
#include "auth/MailOutbox.h"
#include "http/HttpError.h"
#include "http/Router.h"

namespace rondevo::server {

void registerDevOutboxRoutes(Router& router, MailOutbox& outbox) {
    router.add(api::Route::developmentOutbox,
               [&outbox](const Request& request, const RouteParams&) {
                   if (!request.fromLoopback)
                       throw HttpError(404, "Not found");
                   std::optional<std::string> to;
                   if (const auto email = request.queryValue("email"))
                       to = normalizeEmail(*email);
                   std::string body = "{\"messages\":[";
                   bool first = true;
                   // The comma goes in front of every message but the first: two give [a,b], none
                   // gives an empty array.
                   for (const MailMessage& message : outbox.messages(to)) {
                       body += (first ? "" : ",") + MailOutbox::toJson(message);
                       first = false;
                   }
                   return Response::json(200, body + "]}");
               });
}

} // namespace rondevo::server
