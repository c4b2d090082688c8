#include "http/Router.h"
#include "routes/RondevoRouteGroups.h"
#include "routes/RondevoRouteSupport.h"
#include "seed/DemoPhotos.h"

namespace rondevo::server {

void registerDemoPhotoRoutes(Router& router, ServerContext&) {
    // Public like avatars: a photo link works in any image view, without a token.
    router.add(api::Route::demoPhoto, [](const Request&, const RouteParams& params) {
        const std::optional<std::string_view> photo = demoPhoto(params["file"]);
        if (!photo)
            notFound();
        Response response;
        response.contentType = "image/jpeg";
        response.body.assign(photo->begin(), photo->end());
        response.headers.emplace_back("Cache-Control", "public, max-age=86400");
        return response;
    });
}

} // namespace rondevo::server
